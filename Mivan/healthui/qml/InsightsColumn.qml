import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// What the training shows: its title, then one card per insight sliding in from the right one
// after the other; with none yet, a card saying when they come.
ColumnLayout {
    id: root

    property var insights: []
    property bool shown: false
    readonly property var spring: Motion.spring(0.62, 0.82)

    objectName: "insightsColumn"
    spacing: 12

    Arrive {
        index: 5
        shown: root.shown
        Layout.fillWidth: true
        Layout.preferredHeight: eyebrow.implicitHeight
        Eyebrow {
            id: eyebrow
            x: 4
            width: parent.width - 8
            text: "What it shows"
            symbol: "lightbulb"
            tint: Theme.violet
        }
    }

    Arrive {
        index: 6
        shown: root.shown
        visible: root.insights.length === 0
        Layout.fillWidth: true
        Layout.preferredHeight: emptyCard.implicitHeight
        HealthCard {
            id: emptyCard
            objectName: "insightsEmpty"
            width: parent.width
            radius: 18
            padding: 16
            dark: true
            implicitHeight: emptyText.implicitHeight + 2 * padding
            Text {
                id: emptyText
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: "Trends show up after a few weeks of workouts next to your recovery and sleep."
                font.pixelSize: 13
                font.weight: Font.Medium
                color: HealthKit.secondaryText
            }
        }
    }

    Repeater {
        model: root.insights
        TrainingInsightCard {
            required property var modelData
            required property int index
            objectName: "insight_" + index
            Layout.fillWidth: true
            insight: modelData
            readonly property bool arrived: root.shown || Design.still
            opacity: arrived ? 1 : 0
            slide: arrived ? 0 : 36
            Behavior on opacity {
                enabled: !Design.still
                SequentialAnimation {
                    PauseAnimation { duration: 400 + 100 * index }
                    NumberAnimation { duration: root.spring.duration; easing.type: Easing.OutCubic }
                }
            }
            Behavior on slide {
                enabled: !Design.still
                SequentialAnimation {
                    PauseAnimation { duration: 400 + 100 * index }
                    NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
                }
            }
        }
    }
}
