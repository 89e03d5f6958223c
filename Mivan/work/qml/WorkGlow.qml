import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// A soft glow of `color` around a rounded rectangle of the item's size, as a shadow of it with
// blur `radius` moved `dropY` down, seen only outside the rectangle (the cards over it are
// translucent, so a shadow under them would tint them). Drawn without shader effects: `layers`
// rings, each from the rectangle's edge out to a step more of the blur and of the drop, laid
// over each other so the glow is strongest at the edge and fades outwards; together they reach
// `opacity`'s worth of the colour at the edge.
Item {
    id: glow

    property color color
    property real radius: 18
    property real cornerRadius: 0
    property real dropY: 0
    property real strength: 1
    property int layers: 6
    // Each layer's share, so that all of them over each other give `strength`.
    readonly property real layerAlpha: 1 - Math.pow(1 - Math.max(0, Math.min(0.999, strength)), 1 / Math.max(1, layers))

    Accessible.ignored: true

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

    Repeater {
        model: glow.width > 0 && glow.height > 0 ? glow.layers : 0
        Shape {
            id: layer
            required property int index
            objectName: "glowLayer"
            readonly property real share: (index + 1) / glow.layers
            readonly property real grow: glow.radius * share
            readonly property real down: glow.dropY * share
            ShapePath {
                strokeColor: "transparent"
                strokeWidth: -1
                fillRule: ShapePath.OddEvenFill
                fillColor: Theme.alpha(glow.color, glow.color.a * glow.layerAlpha)
                PathSvg {
                    path: glow.roundedRect(-layer.grow, -layer.grow + layer.down, glow.width + 2 * layer.grow, glow.height + 2 * layer.grow,
                                           glow.cornerRadius + layer.grow)
                          + " " + glow.roundedRect(0, 0, glow.width, glow.height, glow.cornerRadius)
                }
            }
        }
    }
}
