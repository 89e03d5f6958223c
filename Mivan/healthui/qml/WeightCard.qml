import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Health

// The weight card (BodyHabitsModel's `weight`): the 7-day average, its change this month, the
// latest body fat, the averages as a curve with the goal dashed across, the goal's line, the pace
// to go and the progress; "Set a goal" / "Change goal" opens the goal editor. Plain text.
HealthCard {
    id: root

    property var habits: null // BodyHabitsModel
    readonly property var weight: habits ? habits.weight : ({})
    readonly property var goal: weight.goal

    objectName: "weightCard"
    dark: true
    radius: 22
    padding: 20
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: root.contentWidth
        spacing: 12
        Eyebrow {
            Layout.fillWidth: true
            text: "Weight"
            symbol: "scalemass.fill"
            tint: Theme.slate
            trailing: "7-day average"
        }
        // The figures on one baseline, placed by a positioner and anchors: laid out anew whenever
        // a figure changes, also when the first weigh-ins arrive while the card is hidden.
        Item {
            objectName: "weightFigures"
            Layout.fillWidth: true
            implicitHeight: figures.height
            Row {
                id: figures
                spacing: 8
                Text {
                    id: latest
                    objectName: "weightLatest"
                    textFormat: Text.PlainText
                    text: root.weight.latest || ""
                    font.pixelSize: 30
                    font.weight: Font.Medium
                    color: HealthKit.text
                }
                Text {
                    anchors.baseline: latest.baseline
                    textFormat: Text.PlainText
                    text: "kg"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: HealthKit.secondaryText
                }
                Text {
                    objectName: "weightChange"
                    visible: root.weight.change !== undefined
                    anchors.baseline: latest.baseline
                    textFormat: Text.PlainText
                    text: root.weight.change || ""
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: (root.weight.changeColour || "").length > 0 ? root.weight.changeColour : HealthKit.secondaryText
                }
            }
            Text {
                objectName: "bodyFat"
                visible: root.weight.bodyFat !== undefined
                anchors.right: parent.right
                // On the latest weight's baseline (an anchor reaches only a sibling).
                y: figures.y + latest.y + latest.baselineOffset - baselineOffset
                textFormat: Text.PlainText
                text: root.weight.bodyFat || ""
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: HealthKit.secondaryText
            }
        }
        Item {
            id: plot
            objectName: "weightChart"
            Layout.fillWidth: true
            Layout.preferredHeight: 96
            readonly property var geometry: root.habits && width > 0 ? (root.weight, root.habits.weightChart(width, height)) : ({})
            // The curve and the goal's rule draw in from the left once the card shows.
            DrawIn {
                objectName: "weightDrawIn"
                anchors.fill: parent
                delay: 0.1
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        strokeColor: Theme.slatePale
                        strokeWidth: 2
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        joinStyle: ShapePath.RoundJoin
                        PathSvg { path: plot.geometry.path || "" }
                    }
                }
                Shape {
                    objectName: "goalRule"
                    visible: plot.geometry.goalY !== undefined
                    anchors.fill: parent
                    opacity: 0.6
                    ShapePath {
                        strokeColor: Theme.green
                        strokeWidth: 1
                        strokeStyle: ShapePath.DashLine
                        dashPattern: [4, 4]
                        fillColor: "transparent"
                        startX: 0
                        startY: plot.geometry.goalY || 0
                        PathLine { x: plot.width; y: plot.geometry.goalY || 0 }
                    }
                }
            }
            ChartHover {
                anchors.fill: parent
                valueAt: function(x) { return x }
                snap: function(x) {
                    const i = root.habits ? root.habits.weightSnap(plot.width, x) : -1
                    return i < 0 ? null : i
                }
                positionOf: function(i) { return root.habits ? root.habits.weightX(plot.width, i) : NaN }
                bubble: function(i) {
                    const b = root.habits ? root.habits.weightBubble(i) : ({})
                    return b.title !== undefined ? b : null
                }
            }
            Accessible.role: Accessible.Graphic
            Accessible.name: "Weight, 7-day average, over the last 90 days"
        }
        ColumnLayout {
            visible: root.goal !== undefined
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                Text {
                    objectName: "goalLine"
                    textFormat: Text.PlainText
                    text: root.goal ? root.goal.line : ""
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: HealthKit.text
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "goalToGo"
                    visible: root.goal !== undefined && root.goal.toGo !== undefined
                    textFormat: Text.PlainText
                    text: root.goal && root.goal.toGo ? root.goal.toGo : ""
                    font.pixelSize: 12
                    color: HealthKit.secondaryText
                }
            }
            ProgressBar {
                objectName: "goalProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: root.goal ? root.goal.progress : 0
                background: Rectangle { implicitHeight: 4; radius: 2; color: Theme.alpha(HealthKit.text, 0.1) }
                contentItem: Item {
                    implicitHeight: 4
                    Rectangle {
                        width: parent.width * parent.parent.visualPosition
                        height: parent.height
                        radius: 2
                        color: Theme.green
                    }
                }
                Accessible.name: "Progress towards the goal"
            }
        }
        AbstractButton {
            id: goalButton
            objectName: "goalButton"
            enabled: root.habits !== null
            implicitWidth: goalLabel.implicitWidth
            implicitHeight: goalLabel.implicitHeight
            Accessible.name: goalLabel.text
            contentItem: Text {
                id: goalLabel
                textFormat: Text.PlainText
                text: root.weight.button || "Set a goal"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.underline: goalButton.hovered
                color: Theme.violet
            }
            onClicked: editor.openFor()
        }
    }

    // The goal editor: the target in steps of 0.5 kg, the date (two weeks on at the earliest),
    // the pace that asks for, Remove (when a goal is kept) and Save.
    Popup {
        id: editor
        objectName: "goalEditor"
        property real target: 75
        property date by: new Date()
        property var earliest: new Date()
        property bool removable: false
        readonly property var pace: root.habits && visible ? root.habits.goalPace(target, by) : ({})
        function openFor() {
            const start = root.habits.goalEditor()
            target = start.target
            by = start.by
            earliest = start.earliest
            removable = start.removable
            open()
        }
        parent: goalButton
        y: goalButton.height + 6
        width: 300
        padding: 18
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { radius: 14; color: Theme.windowFill; border.width: 1; border.color: Theme.outline }
        contentItem: ColumnLayout {
            spacing: 12
            Text { textFormat: Text.PlainText; text: "Weight goal"; font.pixelSize: 15; font.weight: Font.Bold; color: HealthKit.text }
            RowLayout {
                spacing: 8
                Text {
                    objectName: "goalTarget"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: editor.target.toFixed(1) + " kg"
                    font.pixelSize: 13
                    color: HealthKit.text
                }
                GraphiteButton { text: "\u2212"; controlSize: Graphite.Small; enabled: editor.target > 35; onClicked: editor.target = Math.max(35, editor.target - 0.5); Accessible.name: "Half a kilo less" }
                GraphiteButton { text: "+"; controlSize: Graphite.Small; enabled: editor.target < 250; onClicked: editor.target = Math.min(250, editor.target + 0.5); Accessible.name: "Half a kilo more" }
            }
            DateFields {
                objectName: "goalBy"
                label: "By"
                date: editor.by
                earliest: editor.earliest
                onPicked: (day) => editor.by = day
            }
            Text {
                objectName: "goalPace"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: editor.pace.text || ""
                font.pixelSize: 12
                color: editor.pace.warn ? Theme.orange : HealthKit.secondaryText
            }
            RowLayout {
                Layout.fillWidth: true
                GraphiteButton {
                    objectName: "goalRemove"
                    visible: editor.removable
                    text: "Remove"
                    onClicked: { root.habits.removeGoal(); editor.close() }
                }
                Item { Layout.fillWidth: true }
                GraphiteButton {
                    objectName: "goalSave"
                    text: "Save"
                    prominent: true
                    onClicked: { root.habits.saveGoal(editor.target, editor.by); editor.close() }
                }
            }
            Keys.onReturnPressed: { root.habits.saveGoal(editor.target, editor.by); editor.close() }
        }
    }
}
