import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// The card surface every health block sits on, and the pages that borrow it: a rounded shape of
// `radius` with the content padded by `padding` on every edge. Dark: the glass pane, its edge
// brightening while hovered. Light: a white sheen from 95 % to 78 % with a soft shadow and an
// inner border from white to a faint black; hover changes nothing there. Content goes inside as
// children and takes the card's inner width (`contentWidth`).
Item {
    id: root

    property real radius: 16
    property real padding: 16
    property bool dark: Appearance.dark
    readonly property bool hovered: hover.hovered
    readonly property real contentWidth: Math.max(0, width - 2 * padding)
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding

    HoverHandler { id: hover }

    GlassPane {
        objectName: "glass"
        visible: root.dark
        anchors.fill: parent
        radius: root.radius
        hover: root.hovered
    }

    Item {
        id: light
        objectName: "light"
        visible: !root.dark
        anchors.fill: parent
        // The shadow needs a real renderer; the software one leaves it out.
        layer.enabled: visible && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: DropShadowEffect {
            color: Theme.shadowAt(0.07)
            radius: 16
            samples: 33
            horizontalOffset: 0
            verticalOffset: 6
            transparentBorder: true
        }
        Rectangle {
            anchors.fill: parent
            radius: root.radius
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.glassLightAt(0.95) }
                GradientStop { position: 1; color: Theme.glassLightAt(0.78) }
            }
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillRule: ShapePath.OddEvenFill
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: 0; y2: light.height
                    GradientStop { position: 0; color: Theme.glassLightAt(1) }
                    GradientStop { position: 1; color: Theme.shadowAt(0.05) }
                }
                PathSvg { path: Graphite.ringPath(light.width, light.height, root.radius, 1) }
            }
        }
    }

    Item {
        id: holder
        x: root.padding
        y: root.padding
        width: root.contentWidth
        height: Math.max(0, root.height - 2 * root.padding)
    }
}
