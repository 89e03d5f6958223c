import QtQuick
import QtQuick.Templates as T
import Mivel.Ui

// The dark floating segmented picker pages switch their parts with. `items` is a list of
// {value, title}; clicking a segment sets `selection` to its value (also when it already is).
// Fewer than two items draw nothing.
Item {
    id: root

    property var items: []
    property var selection
    signal activated(var value)

    readonly property bool shown: items.length >= 2
    readonly property var spring: Motion.spring(0.25, 1)

    visible: shown
    implicitWidth: shown ? bar.width : 0
    implicitHeight: shown ? bar.height : 0

    Rectangle {
        id: bar
        anchors.horizontalCenter: parent.horizontalCenter
        width: segments.implicitWidth + 10
        height: segments.implicitHeight + 10
        radius: 16
        color: Theme.pillFill
        border.width: 1
        border.color: Theme.glassLightAt(0.12)

        layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: DropShadowEffect {
            color: Theme.shadowAt(0.3)
            radius: 10
            samples: 21
            verticalOffset: 6
            transparentBorder: true
        }

        Row {
            id: segments
            x: 5
            y: 5
            spacing: 4

            Repeater {
                model: root.shown ? root.items : []

                T.AbstractButton {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool selected: modelData.value === root.selection

                    objectName: "segment" + index
                    implicitHeight: 36
                    // as wide as its bold label whether chosen or not, so no tab moves on a click
                    implicitWidth: Math.max(label.implicitWidth, boldLabel.advanceWidth) + 36
                    hoverEnabled: true

                    TextMetrics {
                        id: boldLabel
                        text: segment.modelData.title
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }

                    contentItem: Text {
                        id: label
                        text: segment.modelData.title
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        wrapMode: Text.NoWrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14
                        font.weight: segment.selected ? Font.DemiBold : Font.Normal
                        color: segment.selected ? Theme.pillSelectedText : Theme.glassLightAt(0.7)
                        Behavior on color {
                            enabled: !root.Design.still
                            ColorAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
                        }
                    }

                    background: Rectangle {
                        radius: 12
                        color: segment.selected ? Theme.pillSelected : Theme.alpha(Theme.pillSelected, 0)
                        Behavior on color {
                            enabled: !root.Design.still
                            ColorAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
                        }
                    }

                    onClicked: {
                        root.selection = modelData.value
                        root.activated(modelData.value)
                    }

                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.title
                    Accessible.selected: selected
                }
            }
        }
    }
}
