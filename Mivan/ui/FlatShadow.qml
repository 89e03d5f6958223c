import QtQuick
import Mivel.Ui

// A soft shadow or glow of an opaque rounded shape of the item's size, drawn without shader
// effects (the software renderer has none): `layers` rounded rectangles, each a step more of
// `blur` larger on every side and all moved `dropY` down, so that over each other they give
// `color`'s strength at the shape's edge, fading outwards. Laid under the shape it belongs to.
Item {
    id: flat

    property color color
    property real blur
    property real dropY: 0
    property real cornerRadius
    property int layers: 5
    // Each layer's share, so that all of them over each other give the colour's opacity.
    readonly property real layerAlpha: 1 - Math.pow(1 - Math.max(0, Math.min(0.999, color.a)), 1 / Math.max(1, layers))

    Accessible.ignored: true

    Repeater {
        model: flat.width > 0 && flat.height > 0 ? flat.layers : 0
        Rectangle {
            required property int index
            readonly property real grow: flat.blur * (index + 1) / flat.layers
            objectName: "flatShadowLayer"
            x: -grow
            y: -grow + flat.dropY
            width: flat.width + 2 * grow
            height: flat.height + 2 * grow
            radius: Math.min(flat.cornerRadius + grow, width / 2, height / 2)
            color: Theme.alpha(flat.color, flat.layerAlpha)
        }
    }
}
