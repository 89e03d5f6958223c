import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Paperwork

// How far a parcel has come: five steps on a thin track, filled up to the current step, a dot
// per step (the current one larger, ringed and glowing), the step names underneath. Read out as
// one element: the status word and the step.
Item {
    id: root

    property int step: 0          // 0 to 4
    property var names: []        // the five step names
    property string spoken: ""    // "Out for delivery, step 4 of 5"
    property color tint: PaperworkLook.orange
    property bool dark: false

    readonly property color primary: PaperworkLook.primary(dark)
    readonly property color secondary: PaperworkLook.secondary(dark)

    implicitWidth: 260
    implicitHeight: column.implicitHeight

    Accessible.role: Accessible.ProgressBar
    Accessible.name: spoken

    Column {
        id: column
        width: parent.width
        spacing: 6

        Item {
            id: track
            width: parent.width
            height: 16
            readonly property real inner: width - 14
            readonly property real gap: inner / 4

            Rectangle {
                x: 7
                anchors.verticalCenter: parent.verticalCenter
                width: track.inner
                height: 4
                radius: 2
                color: Theme.alpha(root.primary, 0.1)
            }
            Rectangle {
                objectName: "fill"
                x: 7
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(4, root.step * track.gap)
                height: 4
                radius: 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.alpha(root.tint, 0.7) }
                    GradientStop { position: 1; color: root.tint }
                }
            }
            Repeater {
                model: 5
                delegate: Rectangle {
                    required property int index
                    readonly property bool current: index === root.step
                    objectName: current ? "currentDot" : "dot"
                    width: current ? 14 : 9
                    height: width
                    radius: width / 2
                    x: 7 + index * track.gap - width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    color: index <= root.step ? root.tint : Theme.alpha(root.primary, 0.12)
                    border.width: current ? 2.5 : 0
                    border.color: Theme.glassLightAt(0.85)
                    // The current dot glows in the tint; the others cast nothing.
                    layer.enabled: current && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                    layer.effect: DropShadowEffect {
                        color: Theme.alpha(root.tint, 0.55)
                        radius: 6
                        samples: 13
                        horizontalOffset: 0
                        verticalOffset: 0
                        transparentBorder: true
                    }
                }
            }
        }

        Row {
            width: parent.width
            Repeater {
                model: root.names
                delegate: Text {
                    textFormat: Text.PlainText
                    required property int index
                    required property string modelData
                    objectName: "stepName"
                    width: parent.width / 5
                    text: modelData
                    horizontalAlignment: index === 0 ? Text.AlignLeft : index === 4 ? Text.AlignRight : Text.AlignHCenter
                    font.pixelSize: 10
                    font.weight: index === root.step ? Font.Bold : Font.Medium
                    color: index === root.step ? root.tint
                         : index < root.step ? Theme.alpha(root.primary, 0.75)
                         : Theme.alpha(root.secondary, 0.7)
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 8
                    elide: Text.ElideRight
                    CutTip {}
                    Accessible.ignored: true
                }
            }
        }
    }
}
