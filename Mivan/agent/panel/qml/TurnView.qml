import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// One turn: the request on the right, then the assistant's mark beside the answer's items in
// arrival order, "Thinking…" while it runs with no tool at work, and, once finished, the rows
// that apply (replace the selection, undo all its changes, copy or read the answer aloud).
ColumnLayout {
    id: root

    required property PanelContext context
    // The turn shown; it can go before this view when the chat starts afresh.
    required property QtObject turnObject

    spacing: 10

    TurnModel {
        id: model
        context: root.context
        turn: root.turnObject
    }

    UserBubble {
        objectName: "userBubble"
        text: model.shownPrompt
        voice: root.turnObject ? root.turnObject.voice : false
        Layout.fillWidth: true
    }

    RowLayout {
        spacing: 9
        Layout.fillWidth: true

        MivanAvatar {
            context: root.context
            working: root.turnObject ? root.turnObject.running : false
            Layout.alignment: Qt.AlignTop
        }

        ColumnLayout {
            id: answer
            objectName: "answer"
            spacing: 8
            Layout.fillWidth: true

            Repeater {
                model: root.turnObject ? root.turnObject.items : null
                ItemView {
                    required property string kind
                    required property string itemId
                    required property var state
                    required property var value
                    required property bool hasView
                    required property var summary
                    context: root.context
                    itemKind: kind
                    itemIdentity: itemId
                    itemState: state
                    itemValue: value
                    itemHasView: hasView
                    itemSummary: summary
                    Layout.fillWidth: true
                }
            }

            Thinking {
                objectName: "thinking"
                context: root.context
                visible: model.thinking
            }

            RowLayout {
                objectName: "selectionRow"
                visible: model.selectionRowShown
                spacing: 6
                GlassButton {
                    objectName: "replaceButton"
                    visible: model.replaceAvailable
                    text: model.replaceLabel
                    symbol: "arrow.left.arrow.right"
                    prominent: true
                    onClicked: model.replaceSelection()
                }
                GlassButton {
                    objectName: "copySelectionAnswer"
                    text: "Copy"
                    symbol: "doc.on.doc"
                    onClicked: model.copyAnswer()
                }
            }

            RowLayout {
                objectName: "failureRow"
                visible: model.retryShown
                spacing: 6
                GlassButton {
                    objectName: "retryButton"
                    text: "Retry"
                    symbol: "arrow.clockwise"
                    help: "Send this request again"
                    onClicked: model.retry()
                }
                GlassButton {
                    objectName: "chooseEngineButton"
                    visible: model.engineChoiceShown
                    text: "Choose another engine\u2026"
                    symbol: "cpu"
                    help: "Pick the AI that answers in Settings \u203A AI"
                    onClicked: model.chooseEngine()
                }
            }

            GlassButton {
                objectName: "undoAllButton"
                visible: model.undoAllShown
                text: model.undoAllLabel
                symbol: "arrow.uturn.backward"
                onClicked: model.undoAll()
            }

            AnswerActions {
                objectName: "answerActions"
                visible: model.answerActionsShown
                readAloudShown: model.readAloudAvailable
                onCopy: model.copyAnswer()
                onReadAloud: model.readAloud()
            }
        }
    }
}
