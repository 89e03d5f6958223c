import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// One dot per day of the current week (the locale's first weekday first), in the colour of the
// day's first workout's kind, today's ringed, the weekday's letter under it; the tooltip names
// the workout and its length, or the day. The dots pop in one after the other once shown.
Row {
    id: root

    property var dots: [] // [{colour, letter, tooltip, today}]
    property bool shown: false
    readonly property var spring: Motion.spring(0.4, 0.55)

    spacing: 8

    Repeater {
        model: root.dots
        Column {
            id: day
            required property var modelData
            required property int index
            objectName: "dot_" + index
            readonly property string tooltip: modelData.tooltip
            spacing: 4
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            Rectangle {
                id: dotShape
                objectName: "dot"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 11
                height: 11
                radius: 5.5
                readonly property color fill: day.modelData.colour ? day.modelData.colour : PageKit.white(0.08)
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.lighter(dotShape.fill, 1.15) }
                    GradientStop { position: 1; color: dotShape.fill }
                }
                border.width: day.modelData.today ? 1.2 : 0
                border.color: PageKit.white(0.35)
                scale: root.shown || Design.still ? 1 : 0.2
                opacity: root.shown || Design.still ? 1 : 0
                Behavior on scale {
                    enabled: !Design.still
                    SequentialAnimation {
                        PauseAnimation { duration: day.index * 60 + 350 }
                        NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
                    }
                }
                Behavior on opacity {
                    enabled: !Design.still
                    SequentialAnimation {
                        PauseAnimation { duration: day.index * 60 + 350 }
                        NumberAnimation { duration: 200 }
                    }
                }
            }
            SizedText {
                objectName: "dayLetter"
                anchors.horizontalCenter: parent.horizontalCenter
                text: day.modelData.letter
                size: 8.5
                font.weight: Font.DemiBold
                color: PageKit.white(0.45)
            }
            HoverHandler { id: dayHover }
            // The workout's name comes from the wearable: drawn as plain text.
            PlainToolTip {
                objectName: "tooltip"
                visible: dayHover.hovered
                delay: 400
                text: day.modelData.tooltip
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: day.modelData.tooltip
        }
    }
}
