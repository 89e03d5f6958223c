import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Chats

// The questions of the window's chat, numbered; a click scrolls the conversation to one.
Item {
    id: root

    required property ChatsWindow chats
    readonly property var chat: chats.chat

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Label {
            text: "OUTLINE"
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 0.8
            color: Theme.ink
            Layout.leftMargin: 14
            Layout.topMargin: 14
            Layout.bottomMargin: 8
        }
        Label {
            visible: root.chat.turnCount === 0
            text: "Your questions show here as the conversation grows."
            font.pixelSize: 12
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
        }
        ListView {
            objectName: "outlineList"
            visible: root.chat.turnCount > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            model: root.chat.turns
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: AbstractButton {
                id: question
                required property int index
                required property string prompt
                width: ListView.view.width - 12
                x: 6
                hoverEnabled: true
                leftPadding: 8
                rightPadding: 8
                implicitHeight: label.implicitHeight + 12
                Accessible.name: prompt
                onClicked: root.chats.jumpToTurn(index)
                background: Rectangle {
                    radius: 7
                    color: question.hovered || question.pressed ? Theme.alpha(Theme.primary, 0.09) : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 8
                    Label {
                        textFormat: Text.PlainText
                        text: question.index + 1
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Theme.violet
                        horizontalAlignment: Text.AlignRight
                        Layout.preferredWidth: 20
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 1
                    }
                    SizedText {
                        objectName: "outlineQuestion"
                        id: label
                        text: question.prompt
                        size: 12.5
                        color: Theme.primary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
        }
        Item { visible: root.chat.turnCount === 0; Layout.fillHeight: true }
    }
}
