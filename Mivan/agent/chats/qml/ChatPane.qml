import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel
import Mivel.Chats

// The conversation of the window's chat (the panel's turn views, at most 860 wide and centred)
// or, while it has no turns, the welcome page with four starters; the composer below. The view
// follows the bottom while an answer streams, and scrolls to a question the outline asks for.
Item {
    id: root

    required property ChatsWindow chats
    readonly property var chat: chats.chat

    // A soft violet glow from the top edge.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.alpha(Theme.violet, Appearance.dark ? 0.10 : 0.06) }
            GradientStop { position: 0.55; color: "transparent" }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The welcome page of an empty chat.
        Item {
            visible: root.chat.turnCount === 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 64, 560)
                spacing: 22

                MivelMark {
                    size: 56
                    Layout.alignment: Qt.AlignHCenter
                }
                ColumnLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Label {
                        text: "What are we working on?"
                        font.pixelSize: 26
                        font.weight: Font.Bold
                        color: Theme.primary
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    Label {
                        text: "Keep long conversations here, in folders. Pin the ones you come back to."
                        font.pixelSize: 14
                        color: Theme.ink
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                }
                GridLayout {
                    columns: width >= 452 ? 2 : 1
                    columnSpacing: 12
                    rowSpacing: 12
                    Layout.fillWidth: true

                    Repeater {
                        model: [
                            { symbol: "doc.text.magnifyingglass", title: "Think something through", prompt: "Help me think through " },
                            { symbol: "pencil.and.outline", title: "Write with me", prompt: "Help me write " },
                            { symbol: "chevron.left.forwardslash.chevron.right", title: "Work on code", prompt: "Let's work on this code: " },
                            { symbol: "calendar.badge.clock", title: "Plan my week", prompt: "Plan my week around my calendar and what I promised people." }
                        ]
                        delegate: AbstractButton {
                            id: starter
                            required property var modelData
                            objectName: "starter"
                            Layout.fillWidth: true
                            implicitHeight: 50
                            hoverEnabled: true
                            Accessible.name: modelData.title
                            onClicked: root.chats.startWith(modelData.prompt)
                            background: Rectangle {
                                radius: 14
                                color: starter.hovered ? Theme.alpha(Theme.primary, 0.09) : Theme.alpha(Theme.primary, 0.06)
                                border.color: Theme.alpha(Theme.primary, 0.07)
                            }
                            contentItem: RowLayout {
                                spacing: 10
                                Symbol {
                                    name: starter.modelData.symbol
                                    size: 14
                                    color: Theme.violet
                                    Layout.leftMargin: 14
                                    Layout.preferredWidth: 22
                                }
                                SizedText {
                                    objectName: "starterTitle"
                                    text: starter.modelData.title
                                    size: 13.5
                                    weight: Font.DemiBold
                                    color: Theme.primary
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }
                }
            }
        }

        // The conversation.
        ListView {
            id: thread
            objectName: "chatsThread"
            visible: root.chat.turnCount > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 22
            topMargin: 24
            bottomMargin: 12
            boundsBehavior: Flickable.StopAtBounds
            model: root.chat.turns
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Item {
                id: turnRow
                required property var turn
                width: ListView.view.width
                height: view.height
                TurnView {
                    id: view
                    context: root.chats.turns
                    turnObject: turnRow.turn
                    width: Math.min(860, turnRow.width - 64)
                    x: (turnRow.width - width) / 2
                }
            }

            property bool following: true
            onCountChanged: Qt.callLater(() => thread.positionViewAtEnd())
            onContentHeightChanged: if (root.chat.running) Qt.callLater(() => thread.positionViewAtEnd())
            onVisibleChanged: if (visible) Qt.callLater(() => thread.positionViewAtEnd())
        }

        // A turn the outline asked for.
        Connections {
            target: root.chats.model
            function onJumpChanged() {
                const id = root.chats.model.jump
                if (id.length === 0)
                    return
                const index = root.chats.turnIndex(id)
                if (index >= 0)
                    thread.positionViewAtIndex(index, ListView.Beginning)
                root.chats.model.jump = ""
            }
        }

        WideComposer {
            chats: root.chats
            Layout.fillWidth: true
            Layout.maximumWidth: 900
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            Layout.bottomMargin: 18
        }
    }
}
