import QtQuick
import Mivel.Ui

// One column of stacked coloured bars in a translucent capsule, standing on the bottom or
// hanging from the top. `parts` is a list of {value, color, glows}; `topValue` is the value that
// fills the whole height. The bars grow in when the column is shown.
Item {
    id: root

    property var parts: []
    property real topValue: 1
    property real columnWidth: 14
    property bool fromTop: false
    property real delay: 0
    property bool shown: false
    readonly property bool on: shown || Design.still || Appearance.reduceMotion
    readonly property var bars: Charts.columnBars(values(), topValue, height, columnWidth, fromTop)
    // 0 before the entrance, 1 after it.
    property real grown: on ? 1 : 0
    readonly property var spring: Motion.spring(1, 1)

    implicitWidth: columnWidth

    function values() {
        const list = []
        for (let i = 0; i < parts.length; ++i)
            list.push(parts[i].value)
        return list
    }

    Behavior on grown {
        SequentialAnimation {
            PauseAnimation { duration: Math.max(0, root.delay * 1000) }
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
        }
    }

    Item {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: root.columnWidth
        height: root.height

        Rectangle {
            objectName: "track"
            anchors.fill: parent
            radius: width / 2
            color: Theme.glassLightAt(0.035)
            border.width: 1
            border.color: Theme.glassLightAt(0.08)
        }

        Column {
            id: stack
            objectName: "bars"
            width: parent.width
            spacing: 3
            y: root.fromTop ? 0 : column.height - height
            opacity: root.grown
            transform: Scale {
                origin.x: stack.width / 2
                origin.y: root.fromTop ? 0 : stack.height
                yScale: 0.02 + 0.98 * root.grown
            }

            Repeater {
                model: root.bars
                Rectangle {
                    id: bar
                    required property var modelData
                    readonly property var part: root.parts[modelData.part]
                    width: stack.width
                    height: modelData.height
                    radius: modelData.radius
                    color: part.color
                    antialiasing: true
                    layer.enabled: part.glows === true && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                    layer.effect: DropShadowEffect {
                        color: Theme.alpha(bar.color, 0.65)
                        radius: 8
                        samples: 17
                        transparentBorder: true
                    }
                }
            }
        }
    }
}
