import QtQuick
import QtQuick.Controls
import Mivel.Dashboard

// A menu of the work page, drawn dark as the page it opens on whatever the desktop's light or
// dark: the page's ink on a near-black fill, the hovered entry a little lighter. Its entries and
// submenus take its colours; entries with outside text are PlainMenuItem.
Menu {
    palette.window: PageKit.colour("#1C1C21")
    palette.base: PageKit.colour("#1C1C21")
    palette.button: PageKit.colour("#1C1C21")
    palette.windowText: PageKit.colour("#F4F4F5")
    palette.text: PageKit.colour("#F4F4F5")
    palette.buttonText: PageKit.colour("#F4F4F5")
    palette.light: PageKit.colour("#3A3A42")
    palette.midlight: PageKit.colour("#46464F")
    palette.highlight: PageKit.colour("#3A3A42")
    palette.highlightedText: PageKit.colour("#FFFFFF")
    palette.mid: PageKit.white(0.12)
    palette.dark: PageKit.white(0.14)
    palette.shadow: PageKit.black(0.8)
}
