import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// The day's plan: the to-dos fitted into today's free time, what found no room, "Add to calendar"
// (off while an add runs and once added) and Undo, which takes every block out again; a failed
// add or undo says why.
ColumnLayout {
    id: root

    property QtObject card: null
    readonly property color ink: Theme.primary

    spacing: 6

    Text {
        objectName: "planEmpty"
        visible: text.length > 0
        Layout.fillWidth: true
        text: root.card ? root.card.planEmpty : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: Theme.alpha(root.ink, 0.78)
    }
    Repeater {
        model: root.card ? root.card.planBlocks : []
        delegate: RowLayout {
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 12
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: 200 + index * 70 } }
            Text {
                text: modelData.time
                textFormat: Text.PlainText
                Layout.preferredWidth: 110
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.alpha(root.ink, 0.78)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Text {
                    objectName: "planBlockTitle"
                    Layout.fillWidth: true
                    text: modelData.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: root.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: modelData.why
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    color: Theme.alpha(root.ink, 0.58)
                }
            }
        }
    }
    RowLayout {
        visible: root.card && root.card.planLeft.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        spacing: 6
        Symbol {
            name: "tray.full"
            size: 12
            color: Theme.alpha(root.ink, 0.58)
            Layout.alignment: Qt.AlignTop
        }
        Text {
            objectName: "planLeft"
            Layout.fillWidth: true
            text: root.card ? "Didn't fit today: " + root.card.planLeft.join(", ") : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.alpha(root.ink, 0.58)
        }
    }
    RowLayout {
        visible: root.card && root.card.planBlocks.length > 0
        spacing: 8
        GraphiteButton {
            objectName: "addPlanButton"
            prominent: true
            enabled: root.card && !root.card.planBusy && !root.card.planAdded
            symbol: root.card && root.card.planAdded ? "checkmark.circle.fill" : "calendar.badge.plus"
            text: root.card && root.card.planAdded ? "In your calendar" : "Add to calendar"
            onClicked: root.card.addPlan()
        }
        GraphiteButton {
            objectName: "undoPlanButton"
            visible: root.card && root.card.planAdded
            enabled: root.card && !root.card.planBusy
            text: "Undo"
            onClicked: root.card.undoPlan()
        }
    }
    Text {
        objectName: "planProblem"
        visible: text.length > 0
        Layout.fillWidth: true
        text: root.card ? root.card.planProblem : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.red
    }
}
