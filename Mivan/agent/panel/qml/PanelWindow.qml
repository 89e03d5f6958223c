import QtQuick
import Mivel.Panel

// The panel's window: transparent around the panel's rounded glass, exactly as tall as the
// panel (the controller sets its frame). Escape goes to the controller, which stops speech or
// hides the panel.
Window {
    id: window

    required property PanelContext context
    readonly property alias root: root

    signal escapePressed()

    width: 460
    height: 300
    color: "transparent"
    title: "Mivel"

    PanelRoot {
        id: root
        context: window.context
        focus: true
        Keys.onEscapePressed: (event) => {
            event.accepted = true
            window.escapePressed()
        }
    }
}
