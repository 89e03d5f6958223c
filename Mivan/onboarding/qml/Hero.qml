import QtQuick
import QtQuick.Window
import Mivel.Ui
import Mivel.Onboarding

// The picture above every step: the particle cloud in the step's shape and, in front, the
// step's video (muted, looping, fading out towards the edges) or, without one, its symbol
// with a slowly breathing violet glow.
Item {
    id: hero

    required property QtObject flow
    readonly property url video: flow.heroVideo
    // Nothing moves while the window is hidden.
    readonly property bool shown: Window.window !== null && Window.window.visible
    clip: true

    ParticleField {
        id: field
        objectName: "particles"
        anchors.fill: parent
        count: 2400
        shape: hero.flow.heroShape
        dark: true
    }

    // The video lives in a file of its own, so that a system without the multimedia module
    // still shows the symbol.
    Loader {
        id: videoLoader
        objectName: "video"
        anchors.centerIn: parent
        width: Math.min(parent.width, 560)
        height: parent.height
        active: hero.video.toString() !== ""
        source: active ? "HeroVideo.qml" : ""
        onLoaded: item.source = Qt.binding(() => hero.video)
        opacity: status === Loader.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }

    Item {
        id: symbolBox
        objectName: "symbol"
        anchors.centerIn: parent
        width: 120
        height: 120
        visible: videoLoader.status !== Loader.Ready
        property bool glow: false

        SequentialAnimation on glow {
            running: symbolBox.visible && hero.shown
            loops: Animation.Infinite
            PropertyAction { value: true }
            PauseAnimation { duration: 2200 }
            PropertyAction { value: false }
            PauseAnimation { duration: 2200 }
        }

        Rectangle {
            anchors.centerIn: parent
            width: symbolBox.glow ? 96 : 72
            height: width
            radius: width / 2
            color: Graphite.withOpacity(hero.flow.colours.glow, 0.22)
            Behavior on width { NumberAnimation { duration: 2200; easing.type: Easing.InOutSine } }
        }

        Symbol {
            id: glyph
            anchors.centerIn: parent
            name: hero.flow.heroSymbol
            size: 46
            color: hero.flow.colours.text
            scale: 1
            Behavior on name {
                SequentialAnimation {
                    NumberAnimation { target: glyph; property: "scale"; to: 0.4; duration: 140 }
                    PropertyAction {}
                    NumberAnimation { target: glyph; property: "scale"; to: 1; duration: 380; easing.type: Easing.OutBack }
                }
            }
        }
    }
}
