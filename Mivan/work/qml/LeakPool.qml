import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Work
import Mivel.Dashboard

// What pulled the user away, as drops over an orange pool: one column per leak ({name, time,
// size}, in the given order), the drop sized against the largest (12 to 30 points), the name
// (from outside: plain text) and its time.
Item {
    id: root

    property var leaks: []

    implicitHeight: drops.implicitHeight + 10
    implicitWidth: drops.implicitWidth

    Shape {
        id: pool
        objectName: "leakPool"
        width: drops.width
        height: 24
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: 24
                GradientStop { position: 0; color: Theme.alpha(Theme.ember, 0.25) }
                GradientStop { position: 1; color: Theme.alpha(Theme.ember, 0) }
            }
            PathAngleArc { centerX: pool.width / 2; centerY: 12; radiusX: pool.width / 2; radiusY: 12; startAngle: 0; sweepAngle: 360 }
        }
    }
    Row {
        id: drops
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: 22
        Repeater {
            objectName: "leakDrops"
            model: root.leaks
            Column {
                id: leak
                required property var modelData
                anchors.bottom: parent ? parent.bottom : undefined
                spacing: 4
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.name + ", " + modelData.time
                // The drop, light at the top and the pool's orange at the foot.
                Item {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: drop.width
                    height: drop.height
                    Symbol {
                        id: drop
                        name: "drop.fill"
                        size: leak.modelData.size
                        color: WorkTheme.leakLight
                    }
                    GradientMaskEffect {
                        objectName: "leakDropShade"
                        anchors.fill: drop
                        visible: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                        maskSource: drop
                        start: Qt.point(0, 0)
                        end: Qt.point(0, height)
                        gradient: Gradient {
                            GradientStop { position: 0; color: WorkTheme.leakLight }
                            GradientStop { position: 1; color: Theme.ember }
                        }
                    }
                }
                SizedText {
                    objectName: "leakName"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, 140)
                    elide: Text.ElideRight
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    text: leak.modelData.name
                    color: Theme.paleText
                    size: 12.5
                    weight: Font.Medium
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: leak.modelData.time
                    textFormat: Text.PlainText
                    color: PageKit.white(0.4)
                    font.pixelSize: 12
                }
            }
        }
    }
}
