import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// The large picture of an item kind on the next move: a glass tile with the kind's symbol, or the
// section's picture (agents: the computer's, projects: work's) on a soft glow of its tint. Drawn
// without shader effects (the software renderer has none): the glow is a radial fade, the tilt a
// projected rotation.
Item {
    id: object
    property string symbol   // "" where `section` is drawn
    property string section
    property string tint
    property real size: 128
    width: size; height: size
    Accessible.ignored: true

    // The glow behind: a disc of the tint, softened at its edge by a radial fade (a blur of the
    // disc, drawn without a shader).
    Shape {
        id: glow
        objectName: "objectGlow"
        readonly property bool picture: object.section.length > 0
        readonly property real r: object.size / 2 * (picture ? 0.9 : 1.1)
        readonly property real soft: picture ? 36 : 34
        readonly property real extent: 2 * (r + soft)
        readonly property color tint: Graphite.withOpacity(Graphite.fromHex(object.tint), picture ? 0.4 : 0.42)
        anchors.centerIn: parent
        width: extent; height: extent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: glow.extent / 2; centerY: glow.extent / 2; centerRadius: glow.extent / 2
                focalX: glow.extent / 2; focalY: glow.extent / 2
                GradientStop { position: 0; color: glow.tint }
                GradientStop { position: Math.max(0, (glow.r - glow.soft) / (glow.r + glow.soft)); color: glow.tint }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: glow.extent / 2
            PathArc { x: glow.extent; y: glow.extent / 2; radiusX: glow.extent / 2; radiusY: glow.extent / 2 }
            PathArc { x: 0; y: glow.extent / 2; radiusX: glow.extent / 2; radiusY: glow.extent / 2 }
        }
    }
    Image {
        visible: object.section.length > 0
        anchors.fill: parent
        source: object.section.length > 0 ? SectionArtLook.picture(object.section) : ""
        sourceSize: Qt.size(object.size * 2, object.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Rectangle {
        id: glass
        visible: object.section.length === 0
        anchors.centerIn: parent
        width: 0.86 * object.size; height: width
        radius: 0.28 * width
        readonly property color base: Graphite.fromHex(object.tint)
        gradient: Gradient {
            GradientStop { position: 0; color: Graphite.withOpacity(Graphite.blend(glass.base, Graphite.text, 0.25), 0.75) }
            GradientStop { position: 0.5; color: Graphite.withOpacity(glass.base, 0.32) }
            GradientStop { position: 1; color: Graphite.withOpacity(glass.base, 0.18) }
        }
        border.width: 1.4
        border.color: Graphite.withOpacity(Graphite.text, 0.3)
        transform: Rotation { origin.x: glass.width / 2; origin.y: glass.height / 2; axis { x: 0.35; y: 1; z: 0 } angle: -14 }
        // The glass's upper sheen, fading to clear: the symbol stands over it.
        Rectangle {
            objectName: "glassSheen"
            x: 0.04 * glass.width; y: 0.04 * glass.width
            width: glass.width * 0.92; height: glass.height * 0.45
            radius: glass.radius * 0.9
            gradient: Gradient {
                GradientStop { position: 0; color: Graphite.withOpacity(Graphite.text, 0.28) }
                GradientStop { position: 1; color: Graphite.withOpacity(Graphite.text, 0) }
            }
        }
        Symbol {
            anchors.centerIn: parent
            name: object.symbol
            size: 0.42 * object.size / 1.15
            font.weight: Font.DemiBold
            color: Graphite.blend(glass.base, Graphite.text, 0.55)
        }
    }
}
