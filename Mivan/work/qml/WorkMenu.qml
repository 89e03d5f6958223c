import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard

// A menu of the work page, drawn dark as the page it opens on whatever the desktop's light or
// dark: the page's ink on a near-black fill, the hovered entry a little lighter. Its entries and
// submenus take its colours; entries with outside text are PlainMenuItem.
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
    palette.mid: PageKit.white(0.12)
    palette.dark: PageKit.white(0.14)
    palette.shadow: PageKit.black(0.8)
}
