// An API key field: masked, filled from the keyring; typing marks it edited, Return stores it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

RowLayout {
    id: keyRow
    property var section: null
    property bool shown: false
    property string account
    property string title

    visible: shown
    Layout.fillWidth: true
    Label { textFormat: Text.PlainText; text: keyRow.title; color: Theme.primary }
    Item { Layout.fillWidth: true }
    TextField {
        id: field
        objectName: "key_" + keyRow.account
        implicitWidth: 300
        echoMode: TextInput.Password
        placeholderText: "Paste your key"
        Accessible.name: keyRow.title
        // Only the user's typing counts as an edit; a key read from the keyring is not.
        onTextEdited: keyRow.section.editKey(keyRow.account, text)
        onAccepted: keyRow.section.saveKey(keyRow.account)
        Component.onCompleted: text = keyRow.section ? keyRow.section.key(keyRow.account) : ""
        Connections {
            target: keyRow.section
            function onKeysChanged() {
                if (!field.activeFocus)
                    field.text = keyRow.section.key(keyRow.account)
            }
        }
    }
}
