import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Mivel.Ui
import Mivel.Dashboard

// The dashboard's window: always dark, the view filling it. The host (DashboardWindow) sizes,
// titles and places it.
Window {
    id: window

    required property QtObject model
    required property QtObject host
    property QtObject side: null

    color: PageKit.ground
    flags: Qt.Window
    // The controls the pages borrow from Qt (Qt's own file chooser among them, shown where the
    // desktop runs no portal) draw with the theme, whatever the desktop's palette: the chooser's
    // chosen row, a little of the highlight over the list's fill, keeps the list's text colour.
    palette.window: Theme.windowFill
    palette.windowText: Theme.primary
    palette.base: Theme.groupFill
    palette.text: Theme.primary
    palette.placeholderText: Theme.secondary
    palette.button: Theme.groupFill
    palette.buttonText: Theme.primary
    palette.light: Theme.groupFill
    palette.highlight: Theme.violet
    palette.highlightedText: Theme.primary
    // Qt's chooser draws its path bar on a white box whatever the palette, under folder names in
    // the window's text colour, with a black up arrow: the bar gets the list's fill, its
    // separators and frame the secondary text colour and the arrow the text colour, so all read.
    // The chooser lies in the window's overlay while it is open.
    Connections {
        target: window.Overlay.overlay
        function onChildrenChanged() { window.tintPathBars(window.Overlay.overlay) }
    }
    function tintPathBars(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.upButton !== undefined && child.textField !== undefined && child.background) {
                child.background.color = Theme.groupFill
                child.palette.button = Theme.secondary
                if (child.upButton)
                    child.upButton.icon.color = Theme.primary
            } else {
                tintPathBars(child)
            }
        }
    }
    // The page scrollers' reveal and the decorations follow whether the window is shown.
    DashboardView {
        id: view
        anchors.fill: parent
        model: window.model
        host: window.host
        side: window.side
        active: window.active
        onTitleChanged: title => window.title = title
    }
    // Settings, as from the status menu.
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: window.host.openSettings()
    }
}
