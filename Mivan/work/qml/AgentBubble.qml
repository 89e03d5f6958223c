import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// A speech bubble with a coding agent's last words, as they are (plain text, at most four
// lines): amber at 14 % inside, its edge at 40 %, a point rising from its top near the left.
Item {
    id: bubble
    property string text
    implicitWidth: words.implicitWidth + 24
    implicitHeight: words.implicitHeight + 20 + 7
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Shape {
        anchors.fill: parent
        ShapePath {
            fillColor: Theme.alpha(Graphite.amber, 0.14)
            strokeColor: Theme.alpha(Graphite.amber, 0.4)
            strokeWidth: 1
            // The body from (0, 7), radius 12, with the point from x 18 to 30 rising to (24, 0).
            startX: 12; startY: 7
            PathLine { x: 18; y: 7 }
            PathLine { x: 24; y: 0 }
            PathLine { x: 30; y: 7 }
            PathLine { x: bubble.width - 12; y: 7 }
            PathArc { x: bubble.width; y: 19; radiusX: 12; radiusY: 12 }
            PathLine { x: bubble.width; y: bubble.height - 12 }
            PathArc { x: bubble.width - 12; y: bubble.height; radiusX: 12; radiusY: 12 }
            PathLine { x: 12; y: bubble.height }
            PathArc { x: 0; y: bubble.height - 12; radiusX: 12; radiusY: 12 }
            PathLine { x: 0; y: 19 }
            PathArc { x: 12; y: 7; radiusX: 12; radiusY: 12 }
        }
    }
    // 13.5, between the whole sizes fonts come in.
    SizedText {
        id: words
        objectName: "agentBubbleText"
        x: 12
        y: 17
        width: Math.max(0, bubble.width - 24)
        text: bubble.text
        wrapMode: Text.Wrap
        maximumLineCount: 4
        elide: Text.ElideRight
        size: 13.5
        color: Graphite.text
        Accessible.ignored: true
    }
}
