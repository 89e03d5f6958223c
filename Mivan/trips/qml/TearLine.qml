import QtQuick
import QtQuick.Shapes
import Mivel.Trips

// The dashed line where the pass's stub tears off: 1 point in from the leading or top side, so
// it is centred in a view 2 points across; dashes of 5 with gaps of 5, starting with a dash.
Shape {
    id: root

    property bool vertical: false

    Accessible.ignored: true
    ShapePath {
        strokeColor: TripLook.tear
        strokeWidth: 2
        fillColor: "transparent"
        capStyle: ShapePath.FlatCap
        joinStyle: ShapePath.MiterJoin
        strokeStyle: ShapePath.DashLine
        // In stroke widths: 5 points each.
        dashPattern: [2.5, 2.5]
        startX: root.vertical ? 1 : 0
        startY: root.vertical ? 0 : 1
        PathLine {
            x: root.vertical ? 1 : root.width
            y: root.vertical ? root.height : 1
        }
    }
}
