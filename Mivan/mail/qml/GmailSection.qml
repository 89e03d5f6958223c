// The Gmail section: connected (with further accounts), the direct form (guide, client ID and
// secret, Connect Gmail), or the road through the local mail; one result line for the last
// action. Draws a GmailSection.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

MailSection {
    id: section

    property var model: null
    readonly property string layout: model ? model.layout : "local"

    objectName: "gmailSection"
    header: model ? model.header : ""
    footer: "Read-only: Mivel can't send, change or delete your mail. It's read on this computer, straight from Google, and nothing is stored except what Mivel finds, like a trip."

    // Connected.
    RowLayout {
        objectName: "connectedRow"
        visible: section.layout === "connected"
        Layout.fillWidth: true
        spacing: 8
        Symbol { name: "envelope.badge"; size: 14; color: Theme.primary }
        Label { text: "Gmail"; color: Theme.primary }
        Item { Layout.fillWidth: true }
        Symbol { name: "checkmark.circle.fill"; size: 14; color: Theme.green }
        Label {
            objectName: "connectedText"
            text: section.model ? section.model.connectedText : ""
            textFormat: Text.PlainText
            color: Theme.green
            elide: Text.ElideMiddle

            CutTip {}
            Layout.maximumWidth: 300
        }
        Button { text: "Disconnect"; onClicked: section.model.disconnect() }
    }

    Repeater {
        model: section.layout === "connected" && section.model ? section.model.others : []
        delegate: RowLayout {
            required property var modelData
            objectName: "other_" + modelData.id
            Layout.fillWidth: true
            spacing: 8
            Symbol {
                name: modelData.expired ? "exclamationmark.triangle.fill" : "envelope.badge"
                size: 14
                color: modelData.expired ? Theme.orange : Theme.primary
            }
            Label {
                text: modelData.label
                textFormat: Text.PlainText
                color: modelData.expired ? Theme.orange : Theme.primary
                elide: Text.ElideMiddle

                CutTip {}
                Layout.fillWidth: true
            }
            Button { text: "Disconnect"; onClicked: section.model.disconnectOther(modelData.id) }
        }
    }

    RowLayout {
        visible: section.layout === "connected"
        Layout.fillWidth: true
        spacing: 8
        Label {
            text: "Another Gmail account? Add its address as a test user in your Google app (or publish the app) first."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: Theme.secondary
            Layout.fillWidth: true
        }
        Spinner { visible: section.model ? section.model.busy : false; size: 12 }
        Button {
            objectName: "connectAnother"
            text: "Connect another Gmail account"
            enabled: section.model ? !section.model.busy : false
            onClicked: section.model.connectAnother()
        }
    }

    // The direct form.
    RowLayout {
        objectName: "expiredRow"
        visible: section.layout === "direct" && section.model && section.model.connected
        Layout.fillWidth: true
        spacing: 8
        Symbol { name: "exclamationmark.triangle.fill"; size: 14; color: Theme.orange }
        Label { text: "Gmail sign-in expired — connect again"; color: Theme.orange; Layout.fillWidth: true; wrapMode: Text.WordWrap }
        Button { text: "Disconnect"; onClicked: section.model.disconnect() }
    }

    GmailSetupGuide {
        visible: section.layout === "direct"
        model: section.model
    }

    ColumnLayout {
        visible: section.layout === "direct"
        Layout.fillWidth: true
        spacing: 4
        Label { text: "Google Client ID"; color: Theme.primary }
        TextField {
            objectName: "clientID"
            Layout.fillWidth: true
            text: section.model ? section.model.clientID : ""
            placeholderText: section.model ? section.model.clientIDPlaceholder : ""
            Accessible.name: "Google Client ID"
            onTextEdited: section.model.setClientID(text)
        }
        Label { text: "Google Client Secret"; color: Theme.primary }
        TextField {
            objectName: "clientSecret"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            text: section.model ? section.model.secret : ""
            Accessible.name: "Google Client Secret"
            onTextEdited: section.model.setSecret(text)
        }
    }

    RowLayout {
        visible: section.layout === "direct"
        Layout.fillWidth: true
        spacing: 8
        Item { Layout.fillWidth: true }
        Spinner { visible: section.model ? section.model.busy : false; size: 12 }
        Button {
            objectName: "connectGmail"
            text: "Connect Gmail"
            enabled: section.model ? section.model.canConnect : false
            onClicked: section.model.connectGmail()
        }
    }

    // Through the local mail.
    RowLayout {
        visible: section.layout === "local"
        Layout.fillWidth: true
        spacing: 8
        Label {
            text: "Gmail is read through your local mail: sync your Google account into your mail folder and that's it."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.secondary
            Layout.fillWidth: true
        }
        Button {
            objectName: "connectDirectly"
            text: "Connect directly instead…"
            ToolTip.visible: hovered
            ToolTip.text: "For developers: reads Gmail straight from Google, with an app you set up in Google Cloud"
            onClicked: section.model.showDirect()
        }
    }

    // The result of the last action.
    RowLayout {
        visible: section.model ? section.model.message.length > 0 : false
        Layout.fillWidth: true
        spacing: 6
        Symbol {
            Layout.alignment: Qt.AlignTop
            name: section.model && section.model.failed ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
            size: 13
            color: section.model && section.model.failed ? Theme.orange : Theme.secondary
        }
        TextEdit {
            objectName: "resultText"
            text: section.model ? section.model.message : ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: section.model && section.model.failed ? Theme.orange : Theme.secondary
            Layout.fillWidth: true
        }
    }

    // Read again each time the section comes on screen.
    Component.onCompleted: if (model) model.reload()
    onVisibleChanged: if (visible && model) model.reload()
}
