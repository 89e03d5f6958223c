import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// A branch leaving its base line and coming back, drawn in `tint`, beside "<branch> → <base>"
// (plain, shortened in the middle).
Row {
    id: picture
    property string branch
    property string base
    property color tint: Graphite.sky
    property real textWidth: 200
    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: branch + " into " + base

    Item {
        objectName: "branchDrawing"
        width: 70; height: 18
        anchors.verticalCenter: parent.verticalCenter
        readonly property real y0: height - 4
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Theme.alpha(Graphite.white, 0.3); strokeWidth: 2; fillColor: "transparent"
                startX: 0; startY: 14
                PathLine { x: 70; y: 14 }
            }
            ShapePath {
                strokeColor: picture.tint; strokeWidth: 2; fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                strokeStyle: ShapePath.DashLine
                dashPattern: [2, 1.5]
                startX: 6; startY: 14
                PathCubic { x: 20; y: 4; control1X: 14; control1Y: 14; control2X: 12; control2Y: 4 }
                PathLine { x: 50; y: 4 }
                PathCubic { x: 64; y: 14; control1X: 58; control1Y: 4; control2X: 56; control2Y: 14 }
            }
        }
        Rectangle { x: 6 - 3.5; y: 14 - 3.5; width: 7; height: 7; radius: 3.5; color: Theme.alpha(Graphite.white, 0.6) }
        Rectangle { x: 64 - 3.5; y: 14 - 3.5; width: 7; height: 7; radius: 3.5; color: Theme.alpha(Graphite.white, 0.6) }
        Rectangle { x: 35 - 3.5; y: 4 - 3.5; width: 7; height: 7; radius: 3.5; color: picture.tint }
    }
    Text {
        objectName: "prBranch"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, picture.textWidth)
        text: picture.branch + " \u2192 " + picture.base
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font.family: "monospace"
        font.pixelSize: 12
        color: Theme.alpha(Graphite.white, 0.4)
        Accessible.ignored: true
    }
}
