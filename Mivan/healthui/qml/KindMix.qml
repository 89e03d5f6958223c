import QtQuick
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// How the week's minutes split between the kinds of workout: a segment per kind in the fixed
// order (Cardio, Strength, Sport, Walking, Mobility), at least 4 points each, growing once shown,
// and the kinds' names under it ("No sessions yet" with none).
Column {
    id: root

    property var mix: ({}) // {segments: [{kind, colour, share}], label}
    property bool shown: false
    readonly property var segments: mix.segments || []
    readonly property var spring: Motion.spring(0.9, 0.82)

    spacing: 4

    Row {
        objectName: "bar"
        width: root.width
        height: 6
        spacing: 2
        Repeater {
            model: root.segments
            Rectangle {
                required property var modelData
                required property int index
                objectName: "segment_" + modelData.kind
                height: 6
                radius: 3
                width: root.shown || Design.still ? Math.max(4, (root.width - 8) * modelData.share) : 4
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.lighter(modelData.colour, 1.15) }
                    GradientStop { position: 1; color: modelData.colour }
                }
                Behavior on width {
                    enabled: !Design.still
                    SequentialAnimation {
                        PauseAnimation { duration: 400 + 100 * index }
                        NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
                    }
                }
            }
        }
    }
    SizedText {
        objectName: "mixLabel"
        width: root.width
        text: root.mix.label || ""
        elide: Text.ElideRight
        maximumLineCount: 1
        size: 10.5
        font.weight: Font.Medium
        color: PageKit.white(0.45)
    }
}
