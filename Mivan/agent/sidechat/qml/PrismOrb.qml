import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.SideChat

// The assistant's emblem in the drawer's header: a dark sphere with sparkles, ringed by the
// spectrum, whose halo glows brighter while `busy`. Nothing in it moves except that glow.
Item {
    id: root

    property real size: 26
    property bool busy: false

    readonly property real haloOpacity: SideChatLook.haloOpacity(busy)
    readonly property var ringGradient: SideChatLook.conic(0)
    readonly property var spring: Motion.spring(0.4, 1)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    // Halo: the spectrum about the centre, blurred where the renderer can, scaled by 1.1. Drawn
    // in a larger square so the blur has room to spread.
    Item {
        id: halo
        objectName: "halo"
        width: root.size * 2
        height: root.size * 2
        anchors.centerIn: parent
        opacity: root.haloOpacity
        scale: 1.1
        Behavior on opacity {
            enabled: !root.Design.still
            NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
        }
        layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: FastBlurEffect { radius: root.size * 0.4 }

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                fillGradient: ConicalGradient {
                    centerX: halo.width / 2
                    centerY: halo.height / 2
                    angle: root.ringGradient.angle
                    GradientStop { position: root.ringGradient.stops[0].position; color: root.ringGradient.stops[0].color }
                    GradientStop { position: root.ringGradient.stops[1].position; color: root.ringGradient.stops[1].color }
                    GradientStop { position: root.ringGradient.stops[2].position; color: root.ringGradient.stops[2].color }
                    GradientStop { position: root.ringGradient.stops[3].position; color: root.ringGradient.stops[3].color }
                    GradientStop { position: root.ringGradient.stops[4].position; color: root.ringGradient.stops[4].color }
                    GradientStop { position: root.ringGradient.stops[5].position; color: root.ringGradient.stops[5].color }
                }
                PathAngleArc {
                    centerX: halo.width / 2
                    centerY: halo.height / 2
                    radiusX: root.size / 2
                    radiusY: root.size / 2
                    startAngle: 0
                    sweepAngle: 360
                }
            }
        }
    }

    // Body: a dark sphere lit from above the leading side.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: root.size * 0.35
                centerY: root.size * 0.3
                centerRadius: root.size * 0.75
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0; color: Theme.orbLight }
                GradientStop { position: 1; color: Theme.orbDeep }
            }
            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: root.size / 2
                radiusY: root.size / 2
                startAngle: 0
                sweepAngle: 360
            }
        }
    }

    // Ring: a 1-point spectrum line inside the edge.
    Shape {
        anchors.fill: parent
        opacity: 0.8
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            fillGradient: ConicalGradient {
                centerX: root.size / 2
                centerY: root.size / 2
                angle: root.ringGradient.angle
                GradientStop { position: root.ringGradient.stops[0].position; color: root.ringGradient.stops[0].color }
                GradientStop { position: root.ringGradient.stops[1].position; color: root.ringGradient.stops[1].color }
                GradientStop { position: root.ringGradient.stops[2].position; color: root.ringGradient.stops[2].color }
                GradientStop { position: root.ringGradient.stops[3].position; color: root.ringGradient.stops[3].color }
                GradientStop { position: root.ringGradient.stops[4].position; color: root.ringGradient.stops[4].color }
                GradientStop { position: root.ringGradient.stops[5].position; color: root.ringGradient.stops[5].color }
            }
            PathSvg { path: SideChatLook.innerBorderPath(root.size, root.size, root.size / 2, 1) }
        }
    }

    // Sparkles: eight white dots of a 24-point grid.
    Repeater {
        model: SideChatLook.sparkles(root.size)
        Rectangle {
            objectName: "sparkle" + index
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            radius: width / 2
            color: Theme.glassLightAt(0.9)
            antialiasing: true
        }
    }
}
