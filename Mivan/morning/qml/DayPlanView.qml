import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// The day's plan: the to-dos fitted into today's free time (each can be left out until the plan
// is added), how much of the free time they take, what found no room, "Add to calendar" (off
// while an add runs and once added) and Undo, which takes every block out again; a failed add or
// undo says why.
ColumnLayout {
    id: root

    property QtObject card: null
    readonly property color ink: Theme.primary

    spacing: 6

    RowLayout {
        visible: planEmpty.text.length > 0
        Layout.fillWidth: true
        Layout.margins: 4
        spacing: 6
        Symbol {
            objectName: "planEmptySymbol"
            name: root.card && root.card.planLeft.length > 0 ? "calendar" : "sun.max.fill"
            size: 13
            color: Theme.alpha(root.ink, 0.78)
            Layout.alignment: Qt.AlignTop
        }
        Text {
            id: planEmpty
            objectName: "planEmpty"
            Layout.fillWidth: true
            text: root.card ? root.card.planEmpty : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.alpha(root.ink, 0.78)
        }
    }
    Repeater {
        model: root.card ? root.card.planBlocks : []
        delegate: Item {
            id: planRow
            required property var modelData
            required property int index
            objectName: "planRow"
            Layout.fillWidth: true
            implicitHeight: rowContent.implicitHeight + 12
            opacity: 0
            Component.onCompleted: opacity = 1
            Behavior on opacity { NumberAnimation { duration: 200 + index * 70 } }
            HoverHandler { id: planHover }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: planHover.hovered ? Theme.alpha(root.ink, 0.09) : "transparent"
                Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
            }
            RowLayout {
                id: rowContent
                x: 6
                y: 6
                width: parent.width - 12
                spacing: 12
                Text {
                    text: planRow.modelData.time
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 62
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.alpha(root.ink, 0.78)
                }
                // Outlined while proposed, solid once in the calendar.
                Rectangle {
                    Layout.preferredWidth: 4
                    Layout.preferredHeight: 34
                    radius: 2
                    color: root.card && root.card.planAdded ? Theme.violet : "transparent"
                    border.width: root.card && root.card.planAdded ? 0 : 1.5
                    border.color: Theme.violet
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Symbol { name: planRow.modelData.symbol; size: 10; color: Theme.violet }
                        Text {
                            objectName: "planBlockTitle"
                            Layout.fillWidth: true
                            text: planRow.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: root.ink
                        }
                    }
                    Text {
                        objectName: "planBlockWhy"
                        Layout.fillWidth: true
                        text: planRow.modelData.why
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.alpha(root.ink, 0.78)
                    }
                }
                AbstractButton {
                    id: leaveOutButton
                    objectName: "leaveOutButton"
                    visible: root.card && !root.card.planAdded
                    Layout.leftMargin: 6
                    implicitWidth: 20
                    implicitHeight: 20
                    hoverEnabled: true
                    opacity: planHover.hovered ? 1 : 0
                    Accessible.name: "Leave this out"
                    onClicked: root.card.leaveOut(planRow.modelData.key)
                    background: Rectangle { radius: 10; color: Theme.alpha(root.ink, 0.1) }
                    contentItem: Item {
                        Symbol { anchors.centerIn: parent; name: "xmark"; size: 9; color: root.ink }
                    }
                    PlainToolTip { visible: leaveOutButton.hovered; delay: 600; text: "Leave this out" }
                }
            }
        }
    }
    Text {
        objectName: "planSummary"
        visible: text.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        text: root.card ? root.card.planSummary : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 11
        font.weight: Font.Medium
        color: Theme.alpha(root.ink, 0.58)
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
        Text {
            objectName: "planNothingChanges"
            visible: root.card && !root.card.planAdded
            text: "Nothing changes until you do."
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Theme.alpha(root.ink, 0.58)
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
