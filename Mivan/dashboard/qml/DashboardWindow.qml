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
}
