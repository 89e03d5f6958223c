import QtQuick
import QtQuick.Shapes

// A border drawn inside a rounded rectangle of the item's size in a top-to-bottom gradient
// (Qt's Rectangle border takes one colour): the ring between the rectangle and the same one
// inset by `line`, filled even-odd with a linear gradient from `topColour` to `bottomColour`.
Shape {
    id: edge

    property real radius: 0
    property real line: 1
    property color topColour
    property color bottomColour

    // A closed rounded rectangle as SVG path data, its corners quarter circles.
    function roundedRect(x, y, w, h, r) {
        const k = Math.max(0, Math.min(r, w / 2, h / 2))
        return "M " + (x + k) + " " + y + " L " + (x + w - k) + " " + y
            + " A " + k + " " + k + " 0 0 1 " + (x + w) + " " + (y + k)
            + " L " + (x + w) + " " + (y + h - k)
            + " A " + k + " " + k + " 0 0 1 " + (x + w - k) + " " + (y + h)
            + " L " + (x + k) + " " + (y + h)
            + " A " + k + " " + k + " 0 0 1 " + x + " " + (y + h - k)
            + " L " + x + " " + (y + k)
            + " A " + k + " " + k + " 0 0 1 " + (x + k) + " " + y + " Z"
    }

    // Smooth corners: the shape's geometry has no antialiasing of its own, a multisampled layer does.
    layer.enabled: true
    layer.samples: 4
    Accessible.ignored: true

    ShapePath {
        strokeColor: "transparent"
        strokeWidth: -1
        fillRule: ShapePath.OddEvenFill
        fillGradient: LinearGradient {
            x1: 0; y1: 0; x2: 0; y2: edge.height
            GradientStop { position: 0; color: edge.topColour }
            GradientStop { position: 1; color: edge.bottomColour }
        }
        PathSvg {
            path: edge.width > 2 * edge.line && edge.height > 2 * edge.line
                ? edge.roundedRect(0, 0, edge.width, edge.height, edge.radius)
                  + " " + edge.roundedRect(edge.line, edge.line, edge.width - 2 * edge.line, edge.height - 2 * edge.line, edge.radius - edge.line)
                : ""
        }
    }
}
