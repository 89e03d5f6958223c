import QtQuick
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
