import QtQuick
import QtQuick.Controls
import Mivel.Ui

// A menu drawn dark as the dashboard's pages it opens on, whatever the desktop's light or dark:
// the pages' ink on a near-black fill, the hovered entry a little lighter. A popup keeps the
// palette it was made with rather than the page's, so every colour its entries and submenus
// read is set here. Entries with outside text are PlainMenuItem.
Menu {
    palette.window: Graphite.raised
    palette.base: Graphite.raised
    palette.button: Graphite.raised
    palette.windowText: Graphite.text
    palette.text: Graphite.text
    palette.buttonText: Graphite.text
    palette.light: Graphite.badge
    palette.midlight: Graphite.controlHigh
    palette.highlight: Graphite.badge
    palette.highlightedText: Graphite.white
    palette.mid: Graphite.withOpacity(Graphite.white, 0.12)
    palette.dark: Graphite.withOpacity(Graphite.white, 0.14)
    palette.shadow: Graphite.withOpacity(Graphite.canvas, 0.8)
}
