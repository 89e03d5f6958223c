import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Chats

// The window's composer: attached files as chips, the message field (Return sends, Shift+Return
// starts a new line), and the attach button, Fast/Deep, the web switch, and Send or Stop.
Rectangle {
    id: root
    objectName: "wideComposer"

    required property ChatsWindow chats
    readonly property var chat: chats.chat
    readonly property bool blank: chat.draft.trim().length === 0

    implicitHeight: column.implicitHeight + 28
    radius: 18
    color: Theme.groupFill
    border.color: Theme.alpha(Theme.primary, 0.10)

    Connections {
        target: root.chats.model
        function onFocusComposerChanged() { field.field.forceActiveFocus() }
    }
    Component.onCompleted: field.field.forceActiveFocus()

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        Flickable {
            visible: root.chat.attachments.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: 26
            contentWidth: chips.implicitWidth
            clip: true
            Row {
                id: chips
                spacing: 6
                Repeater {
                    model: root.chat.attachments
                    delegate: Rectangle {
                        required property string modelData
                        height: 24
                        width: chipRow.implicitWidth + 16
                        radius: 7
                        color: Theme.alpha(Theme.primary, 0.10)
                        RowLayout {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 5
                            FileIcon { url: "file://" + modelData; size: 14 }
                            SizedText {
                                objectName: "attachmentName"
                                text: modelData.split("/").pop()
                                size: 11.5
                                weight: Font.Medium
                                color: Theme.primary
                                elide: Text.ElideMiddle
                                Layout.maximumWidth: 220
                            }
                            IconButton {
                                symbol: "xmark"
                                size: 8
                                implicitWidth: 16
                                implicitHeight: 16
                                help: "Remove"
                                onClicked: root.chats.removeAttachment(modelData)
                            }
                        }
                    }
                }
            }
        }

        // The message at 14.5, between whole pixels: the field is laid out at 15 and drawn scaled
        // down, cursor, selection and pointer with it.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            implicitHeight: field.implicitHeight * field.scale
            ComposerField {
                id: field
                objectName: "chatsComposerField"
                width: parent.width / scale
                height: implicitHeight
                scale: 14.5 / 15
                transformOrigin: Item.TopLeft
                draft: root.chat.draft
                onEdited: (text) => root.chat.draft = text
                onSubmitted: root.chats.sendDraft()
                takePaste: () => root.chats.takePaste()
                placeholderText: "Message Mivel\u2026"
                accessibleName: "Message"
                fontSize: 15
                maxLines: 12
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            IconButton {
                objectName: "attachButton"
                symbol: "plus"
                help: "Attach files or folders"
                onClicked: root.chats.chooseAttachments()
            }
            Row {
                spacing: 0
                Repeater {
                    model: ["Fast", "Deep"]
                    delegate: PillButton {
                        required property string modelData
                        required property int index
                        text: modelData
                        checked: root.chat.depth === index
                        onClicked: root.chat.depth = index
                        help: "Fast for quick answers, Deep for careful ones"
                    }
                }
            }
            PillButton {
                objectName: "webToggle"
                text: "Web"
                symbol: "globe"
                checked: root.chat.allowWeb
                onClicked: root.chat.allowWeb = !root.chat.allowWeb
                help: "Let Mivel look things up on the web"
            }
            // The keys' hint takes the room the controls leave, and steps aside where the room is
            // too small for it, so Send and Stop always stay in the box.
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                implicitHeight: keysHint.implicitHeight
                Label {
                    id: keysHint
                    objectName: "keysHint"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: implicitWidth <= parent.width
                    textFormat: Text.PlainText
                    text: "\u21a9 send \u00b7 Shift+\u21a9 new line"
                    font.pixelSize: 11
                    color: Theme.secondary
                }
            }
            PillButton {
                objectName: "stopButton"
                visible: root.chat.running
                text: "Stop"
                symbol: "stop.fill"
                onClicked: root.chat.cancelRun()
            }
            IconButton {
                objectName: "sendButton"
                visible: !root.chat.running
                enabled: !root.blank
                symbol: "arrow.up"
                size: 13
                on: !root.blank
                help: "Send  \u21a9"
                onClicked: root.chats.sendDraft()
            }
        }
    }
}
