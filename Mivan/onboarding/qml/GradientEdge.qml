import QtQuick
import QtQuick.Shapes

// A rounded rectangle's edge, `edgeWidth` wide just inside its bounds, drawn with a linear
// gradient from `from` (at `start`) to `to` (at `end`), both points in the item's own
// coordinates.
Shape {
    id: edge
    property real radius: 18
    property real edgeWidth: 1.6
    property color from
    property color to
    property point start: Qt.point(0, 0)
    property point end: Qt.point(width, height)

    // A rounded rectangle's outline, clockwise; `back` runs it the other way round, so that
    // inside another it cuts a hole under either fill rule.
    function rounded(x, y, w, h, k, back) {
        const l = x, t = y, r = x + w, b = y + h
        if (!back)
            return "M" + (l + k) + "," + t + " H" + (r - k) + " A" + k + "," + k + " 0 0 1 " + r + "," + (t + k)
                + " V" + (b - k) + " A" + k + "," + k + " 0 0 1 " + (r - k) + "," + b
                + " H" + (l + k) + " A" + k + "," + k + " 0 0 1 " + l + "," + (b - k)
                + " V" + (t + k) + " A" + k + "," + k + " 0 0 1 " + (l + k) + "," + t + " Z"
        return "M" + (l + k) + "," + t + " A" + k + "," + k + " 0 0 0 " + l + "," + (t + k)
            + " V" + (b - k) + " A" + k + "," + k + " 0 0 0 " + (l + k) + "," + b
            + " H" + (r - k) + " A" + k + "," + k + " 0 0 0 " + r + "," + (b - k)
            + " V" + (t + k) + " A" + k + "," + k + " 0 0 0 " + (r - k) + "," + t + " Z"
    }

    ShapePath {
        strokeWidth: -1
        fillRule: ShapePath.OddEvenFill
        fillGradient: LinearGradient {
            x1: edge.start.x; y1: edge.start.y
            x2: edge.end.x; y2: edge.end.y
            GradientStop { position: 0; color: edge.from }
            GradientStop { position: 1; color: edge.to }
        }
        PathSvg {
            path: edge.width > 2 * edge.edgeWidth && edge.height > 2 * edge.edgeWidth
                  ? edge.rounded(0, 0, edge.width, edge.height, edge.radius, false) + " "
                    + edge.rounded(edge.edgeWidth, edge.edgeWidth, edge.width - 2 * edge.edgeWidth,
                                   edge.height - 2 * edge.edgeWidth, Math.max(0, edge.radius - edge.edgeWidth), true)
                  : ""
        }
    }
}
