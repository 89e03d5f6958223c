import QtQuick

// The menu-bar panel's window. The conversation fills it once the panel area is part of the
// app; until then it says what Mivel is and how to reach it, and nothing more.
Window {
    id: panel

    property QtObject panelState
    signal hideRequested()

    width: 380
    height: 180
    title: "Mivel"
    color: "#1e1e22"

    Shortcut {
        sequences: ["Escape"]
        onActivated: panel.hideRequested()
    }

    Column {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 10

        Text {
            text: "Mivel"
            color: "#f4f4f6"
            font.pixelSize: 20
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Text {
            visible: panel.panelState && panel.panelState.shortcutText.length > 0
            text: panel.panelState ? panel.panelState.shortcutText + " opens and closes this panel." : ""
            color: "#b4b4bc"
            font.pixelSize: 13
            width: parent.width
            wrapMode: Text.WordWrap
            Accessible.name: text
        }

        Text {
            objectName: "iconHiddenHint"
            visible: panel.panelState && panel.panelState.iconHidden
            text: "Your desktop isn't showing Mivel's status icon, so Mivel opens here. Start Mivel again to bring this panel back."
            color: "#b4b4bc"
            font.pixelSize: 13
            width: parent.width
            wrapMode: Text.WordWrap
            Accessible.name: text
        }
    }
}
