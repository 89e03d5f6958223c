import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// The slim zone strip of a session row: the minutes of each heart-rate zone side by side, zone 0
// first, at least 2 points each; a faint capsule when the session has no zones.
Item {
    id: root

    property var strip: ({}) // {count, segments: [{index, colour, share}]}
    readonly property var segments: strip.segments || []
    readonly property int count: strip.count || 0

    Rectangle {
        objectName: "noZones"
        visible: root.segments.length === 0
        anchors.fill: parent
        radius: height / 2
        color: PageKit.white(0.06)
    }

    // Clipped to a capsule: the rounded ends of the first and last segments.
    Item {
        anchors.fill: parent
        visible: root.segments.length > 0
        clip: true
        layer.enabled: visible && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMaskEffect {
            maskSource: Rectangle { width: root.width; height: root.height; radius: root.height / 2 }
        }
        Row {
            spacing: 1.5
            height: parent.height
            Repeater {
                model: root.segments
                Rectangle {
                    required property var modelData
                    objectName: "zoneSegment_" + modelData.index
                    height: root.height
                    width: Math.max(2, modelData.share * (root.width - (root.count - 1) * 1.5))
                    color: modelData.colour
                }
            }
        }
    }
}
