import QtQuick
import Mivel.Ui
import Mivel.Panel
import Mivel.SideChat

// One turn of the side chat: the question as a bubble at the trailing side (never closer than
// 52 points to the leading edge), then the items of the answer as the panel draws them, with
// the thinking indicator under them while the agent works and no tool is running.
// Positioners rather than layouts: a thread drops its turns all at once when the conversation
// starts afresh, and Qt 6.4's layouts can crash when they are torn down that way.
Column {
    id: root

    // The panel context over the side chat's conversation (SideChatDrawerModel.answerContext).
    property QtObject context
    // The Turn (a thread's delegate gets it from the turns' "turn" role).
    required property QtObject turn

    spacing: 10

    TurnModel {
        id: facts
        turn: root.turn
    }

    // The question.
    Item {
        width: root.width
        height: bubble.height

        Rectangle {
            id: bubble
            objectName: "question"
            anchors.right: parent.right
            radius: 12
            color: Graphite.controlHigh
            width: Math.min(Math.ceil(measure.implicitWidth * question.scale) + 24, Math.max(0, root.width - 52))
            height: question.implicitHeight * question.scale + 16

            // The question's widest line unwrapped: a short question hugs the trailing edge.
            Text {
                id: measure
                visible: false
                font: question.font
                textFormat: Text.PlainText
                text: question.text
            }
            TextEdit {
                id: question
                objectName: "questionText"
                x: 12
                y: 8
                // 13.5 px: laid out at 14 and drawn scaled down, still selectable under the pointer.
                width: (bubble.width - 24) / scale
                scale: 13.5 / 14
                transformOrigin: Item.TopLeft
                text: root.turn ? root.turn.prompt : ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14
                color: Graphite.text
                selectionColor: Theme.glassLightAt(0.25)
                selectedTextColor: Graphite.text
            }
        }
    }

    // The answer.
    Column {
        id: answer
        objectName: "answer"
        width: root.width
        spacing: 8
        // Items that arrive push the ones below them on a quick spring.
        move: Transition {
            enabled: !root.Design.still
            NumberAnimation {
                properties: "y"
                duration: Motion.spring(0.28, 0.85).duration
                easing.type: Easing.OutBack
                easing.overshoot: Motion.spring(0.28, 0.85).overshoot
            }
        }

        Repeater {
            model: root.turn ? root.turn.items : null
            ItemView {
                required property string kind
                required property string itemId
                required property var state
                required property var value
                required property bool hasView
                required property var summary
                width: answer.width
                context: root.context
                itemKind: kind
                itemIdentity: itemId
                itemState: state
                itemValue: value
                itemHasView: hasView
                itemSummary: summary
            }
        }

        SparkDots {
            objectName: "sparkDots"
            visible: facts.thinking
        }
    }
}
