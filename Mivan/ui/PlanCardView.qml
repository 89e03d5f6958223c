import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Mivel.Ui

// The agent's plan: a title, "2 of 5" done, and one row per step with a mark for its status
// (pending, running, done, failed, skipped). `plan` is {title, steps: [{title, status}]}, or a
// plan object with those properties; the card follows it as it changes.
Rectangle {
    id: root

    property var plan: ({})
    readonly property var steps: plan && plan.steps ? plan.steps : []
    readonly property var spring: Motion.spring(0.5, 0.85)

    implicitHeight: body.implicitHeight + 24
    radius: 14
    color: Theme.softFill
    border.width: 1
    border.color: Theme.outline

    Column {
        id: body
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        RowLayout {
            width: parent.width
            spacing: 6
            Symbol {
                name: "list.bullet.clipboard"
                size: 12
                font.weight: Font.DemiBold
                color: Theme.violet
            }
            Text {
                objectName: "title"
                text: root.plan && root.plan.title ? root.plan.title : ""
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                CutTip {}
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.primary
                Layout.maximumWidth: body.width - 80
            }
            Item { Layout.fillWidth: true }
            SizedText {
                objectName: "progress"
                text: Cards.planProgress(root.steps)
                size: 11.5
                font.weight: Font.Medium
                color: Theme.ink
            }
        }

        Column {
            width: parent.width
            spacing: 6

            Repeater {
                objectName: "steps"
                model: root.steps

                Row {
                    id: step
                    required property var modelData
                    required property int index
                    readonly property var look: Cards.stepLook(modelData.status)

                    objectName: "step" + index
                    width: parent.width
                    spacing: 8

                    Item {
                        width: 14
                        height: stepTitle.implicitHeight

                        Symbol {
                            objectName: "mark"
                            anchors.centerIn: parent
                            visible: !step.look.spinner
                            name: step.look.markSymbol
                            size: 12
                            font.weight: Font.DemiBold
                            color: step.look.markTint === "green" ? Theme.green
                                 : step.look.markTint === "red" ? Theme.red : Theme.inkSoft
                            Behavior on color { enabled: !root.Design.still; ColorAnimation { duration: root.spring.duration } }
                        }
                        Spinner {
                            objectName: "spinner"
                            anchors.centerIn: parent
                            visible: step.look.spinner
                            size: 11
                        }
                    }

                    Text {
                        id: stepTitle
                        objectName: "stepTitle"
                        width: parent.width - 22
                        text: step.modelData.title || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        font.weight: step.look.semibold ? Font.DemiBold : Font.Medium
                        font.strikeout: step.look.struck
                        color: step.look.dimmed ? Theme.ink : Theme.primary
                        Behavior on color { enabled: !root.Design.still; ColorAnimation { duration: root.spring.duration } }
                    }

                    Accessible.role: Accessible.ListItem
                    Accessible.name: (modelData.title || "") + ", " + (modelData.status || "pending")
                }
            }
        }
    }
}
