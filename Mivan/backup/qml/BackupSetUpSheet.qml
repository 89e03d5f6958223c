// The set-up sheet: where backups go and, the first time, the backup password.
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
        model = section.makeSetUpSheet()
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(460, parent ? parent.width - 32 : 460)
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
        enabled: sheet.opened && sheet.model !== null && sheet.model.canConfirm
        onActivated: sheet.model.confirm()
    }

    background: Rectangle { radius: 12; color: Theme.windowFill; border.color: Theme.outline }

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            spacing: 8
            Symbol { name: "externaldrive.fill.badge.timemachine"; size: 20; color: Theme.violet }
            Label { text: "Back up Mivel"; font.pixelSize: 20; font.bold: true; color: Theme.ink }
        }
        Label {
            textFormat: Text.PlainText
            text: "Daily, while your computer is idle. The newest backups are kept; older ones are removed."
            color: Theme.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label { text: "Where"; color: Theme.primary }
            Label {
                textFormat: Text.PlainText
                objectName: "folderText"
                text: sheet.model ? sheet.model.folderText : ""
                color: sheet.model && sheet.model.folderPicked ? Theme.primary : Theme.secondary
                elide: Text.ElideMiddle
                Layout.fillWidth: true
                CutTip {}
            }
            Button { text: "Choose…"; onClicked: sheet.model.chooseFolder() }
        }
        ColumnLayout {
            visible: sheet.model && sheet.model.asksPassword
            Layout.fillWidth: true
            spacing: 8
            TextField {
                objectName: "password"
                placeholderText: "Backup password"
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
                onAccepted: sheet.model.confirm()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Symbol { name: "key.fill"; size: 13; color: Theme.secondary; Layout.alignment: Qt.AlignTop }
                Label {
                    text: "Mivel can't recover this password: without it the backups can't be opened. Save it in your password manager."
                    color: Theme.secondary
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }
        WarningLine { objectName: "error"; text: sheet.model ? sheet.model.error : "" }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                textFormat: Text.PlainText
                objectName: "hint"
                text: sheet.model ? sheet.model.hint : ""
                visible: text.length > 0
                font.pixelSize: 11
                color: Theme.secondary
            }
            Item { Layout.fillWidth: true }
            Button { text: "Cancel"; onClicked: sheet.close() }
            Button {
                contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                objectName: "confirm"
                text: sheet.model && !sheet.model.working ? sheet.model.confirmText : ""
                highlighted: true
                // Only once a folder is picked and the passwords are acceptable.
                enabled: sheet.model ? sheet.model.canConfirm : false
                onClicked: sheet.model.confirm()
                Spinner { anchors.centerIn: parent; visible: sheet.model && sheet.model.working; size: 14; color: Theme.onAccent }
            }
        }
    }
}
