import QtQuick
import QtQuick.Shapes
import QtQuick.Particles
import Mivel.Ui

// A quiet weather backdrop for a glass card: falling rain, a frosty corner with a large faint
// snowflake, a warm haze from the upper right, or nothing. `look` is one of WeatherLook.Rain,
// .Frost, .Haze, .Clear (WeatherLook.look(weather) reads the brief's weather). Inside a page
// that sets Design.still (or without hardware rendering) the rain is a still frame of drops. Lay it behind the content; it
// takes no pointer input.
Item {
    id: root

    property int look: WeatherLook.Clear
    // The corner radius of the card it lies behind: the washes keep inside its corners.
    property real radius: 0
    readonly property string cardPath: Graphite.roundedRectPath(width, height, radius)
    readonly property bool still: Design.still
    readonly property bool raining: look === WeatherLook.Rain
    // Particles need the OpenGL (or other hardware) scene graph; the software renderer gets the
    // still frame instead.
    property bool particlesAvailable: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
    readonly property bool liveRain: raining && !still && particlesAvailable

    enabled: false
    clip: true
    Accessible.ignored: true

    // Rain, still: a drawn set of drops.
    StillDrops {
        objectName: "stillDrops"
        anchors.fill: parent
        visible: root.raining && !root.liveRain
    }

    // Rain, live: drops born along the top edge, falling and fading.
    Loader {
        objectName: "rainLayer"
        anchors.fill: parent
        active: root.liveRain
        sourceComponent: Item {
            ParticleSystem { id: rain }
            ImageParticle {
                system: rain
                source: WeatherLook.rainDrop
                opacityTable: WeatherLook.rainFade
                entryEffect: ImageParticle.None
            }
            Emitter {
                objectName: "rainEmitter"
                system: rain
                x: 0
                y: 0
                width: parent.width
                height: 1
                emitRate: 7
                lifeSpan: 7000
                size: 10
                sizeVariation: 7
                velocity: AngleDirection { angle: 90; magnitude: 34; magnitudeVariation: 18 }
                acceleration: PointDirection { y: 4 }
            }
        }
    }

    // Frost: a cold wash from the top-leading corner and a big faint snowflake hanging out of it.
    Item {
        objectName: "frost"
        anchors.fill: parent
        visible: root.look === WeatherLook.Frost
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: root.width * 0.5; y2: root.height * 0.7
                    GradientStop { position: 0; color: Theme.alpha(Theme.skyPale, 0.16) }
                    GradientStop { position: 1; color: "transparent" }
                }
                PathSvg { path: root.cardPath }
            }
        }
        Symbol {
            x: -20
            y: -30
            name: "snowflake"
            size: 120
            font.weight: Font.Thin
            color: Theme.glassLightAt(0.05)
        }
    }

    // Haze: a warm glow from the top-trailing corner.
    Shape {
        objectName: "haze"
        anchors.fill: parent
        visible: root.look === WeatherLook.Haze
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: root.width; centerY: 0; centerRadius: 520
                focalX: root.width; focalY: 0
                GradientStop { position: 0; color: Theme.alpha(Graphite.warn, 0.18) }
                GradientStop { position: 1; color: "transparent" }
            }
            PathSvg { path: root.cardPath }
        }
    }
}
