import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// A legend's key mark, centred in its fixed frame: "dot" (8 × 8), "line" (14 × 2.5 capsule),
// "ring" (8 × 8, pale with a dark outline whatever the colour), "band" (14 × 9, the colour at
// 22 %) or "dash" (14 × 2: dashes of 3 with gaps of 2, 1.5 wide).
Item {
    id: root

    property string mark: "dot"
    property color color

    implicitWidth: mark === "line" || mark === "band" || mark === "dash" ? 14 : 8
    implicitHeight: mark === "line" ? 2.5 : mark === "band" ? 9 : mark === "dash" ? 2 : 8

    Rectangle {
        visible: root.mark !== "dash"
        anchors.fill: parent
        radius: root.mark === "band" ? 2 : Math.min(width, height) / 2
        color: root.mark === "ring" ? ChartKit.ringFill
             : root.mark === "band" ? Theme.alpha(root.color, 0.22) : root.color
        border.width: root.mark === "ring" ? 1.5 : 0
        border.color: ChartKit.ringEdge
    }

    Shape {
        visible: root.mark === "dash"
        anchors.fill: parent
        ShapePath {
            strokeWidth: 1.5
            strokeColor: root.color
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            strokeStyle: ShapePath.DashLine
            // In units of the line's width: 3 points on, 2 off.
            dashPattern: [2, 4 / 3]
            startX: 0; startY: 1
            PathLine { x: 14; y: 1 }
        }
    }
}
