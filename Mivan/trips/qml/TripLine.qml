import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Trips

// How far a trip has got: a thin line from a start dot to an end ring with the kind's symbol at
// the trip's progress; solid behind the symbol once under way, dashed ahead of it. 22 high, as
// wide as it is given.
Item {
    id: root

    property bool flight: true
    property real progress: 0
    property color tint: TripLook.flight

    readonly property var geometry: TripLook.lineGeometry(width, progress)
    readonly property real middle: height / 2

    implicitHeight: 22
    Accessible.role: Accessible.ProgressBar
    Accessible.name: TripLook.lineLabel(progress)

    Shape {
        anchors.fill: parent
        ShapePath {
            objectName: "ahead"
            strokeColor: TripLook.faded(root.tint, 0.5)
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            strokeStyle: ShapePath.DashLine
            dashPattern: [1.5, 2.5] // 3 and 5 points at a width of 2
            startX: root.geometry.aheadFrom; startY: root.middle
            PathLine { x: root.geometry.aheadTo; y: root.middle }
        }
        ShapePath {
            objectName: "done"
            strokeColor: root.geometry.doneSolid ? root.tint : TripLook.faded(root.tint, 0.5)
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            strokeStyle: root.geometry.doneSolid ? ShapePath.SolidLine : ShapePath.DashLine
            dashPattern: [1.5, 2.5]
            startX: root.geometry.doneFrom; startY: root.middle
            PathLine { x: root.geometry.doneTo; y: root.middle }
        }
    }
    Rectangle {
        width: 8; height: 8; radius: 4
        x: 0; y: root.middle - 4
        color: TripLook.faded(root.tint, 0.75)
    }
    Rectangle {
        width: 10; height: 10; radius: 5
        x: root.width - 10; y: root.middle - 5
        color: "transparent"
        border.width: 1.6
        border.color: root.tint
    }
    Symbol {
        objectName: "symbol"
        name: root.flight ? "airplane" : "tram.fill"
        size: root.flight ? 15 : 13
        font.bold: true
        color: root.tint
        x: root.geometry.symbolX - width / 2
        y: root.middle - height / 2
    }
}
