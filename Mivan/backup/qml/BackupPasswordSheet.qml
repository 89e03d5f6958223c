// A new backup password for the backups from now on.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

Popup {
    id: sheet

    property var section: null
    property var model: null

    function openSheet() {
        if (model)
            model.destroy()
        model = section.makePasswordSheet()
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(420, parent ? parent.width - 32 : 420)
    padding: 24
    closePolicy: Popup.CloseOnEscape
    onClosed: if (model) model.forget()

    Connections {
        target: sheet.model
        function onDone() { sheet.close() }
    }

    // Return presses the default button wherever the focus is, while it can be pressed.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.opened && sheet.model !== null && sheet.model.canChange
        onActivated: sheet.model.change()
    }

    background: Rectangle { radius: 12; color: Theme.windowFill; border.color: Theme.outline }

    contentItem: ColumnLayout {
        spacing: 14
        Label { text: "New backup password"; font.pixelSize: 17; font.bold: true; color: Theme.ink }
        Label {
            text: "Backups from now on use it. Older backups still open with the password they were made with."
            color: Theme.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        TextField {
            objectName: "password"
            placeholderText: "New password"
            echoMode: TextInput.Password
            Layout.fillWidth: true
            text: sheet.model ? sheet.model.password : ""
            onTextEdited: sheet.model.password = text
        }
        TextField {
            objectName: "again"
            placeholderText: "Type it again"
            echoMode: TextInput.Password
            Layout.fillWidth: true
            text: sheet.model ? sheet.model.again : ""
            onTextEdited: sheet.model.again = text
            onAccepted: if (sheet.model.canChange) sheet.model.change()
        }
        WarningLine { objectName: "error"; text: sheet.model ? sheet.model.error : "" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            Button { text: "Cancel"; onClicked: sheet.close() }
            Button {
                // Dimmed while it can't be pressed, as the set-up sheet's confirm button.
                contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                objectName: "change"
                text: sheet.model && sheet.model.working ? "" : "Change"
                highlighted: true
                enabled: sheet.model && sheet.model.canChange
                onClicked: sheet.model.change()
                Spinner { anchors.centerIn: parent; visible: sheet.model && sheet.model.working; size: 14; color: Theme.onAccent }
            }
        }
    }
}
