import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Work

// How far through its five-hour window a coding agent's use is, as a little arcade scene: a
// muncher eats along a row of 28 dots (a bigger one every seventh), and near the window's end a
// ghost waits at the right. `eaten`, `nearEnd` and `label` come worked out (`muncher`); the mouth
// moves only while `lively` and motion is allowed.
Item {
    id: scene

    property real eaten: 0
    property bool nearEnd: false
    property bool hasWindow: true
    property string label
    property bool lively: false
    readonly property bool moving: lively && !Design.still && !Appearance.reduceMotion
    property real t: 0
    readonly property real mouth: moving ? Math.abs(Math.sin(9 * t)) : 0.55
    readonly property real spacing: width / 28
    readonly property real muncherX: Math.max(Math.min(eaten * width, width - 14), 14)

    implicitHeight: 30
    Accessible.role: Accessible.Graphic
    Accessible.name: label

    // At most 24 pictures a second, the mouth at the clock's time (seconds since 2001).
    Timer {
        interval: Math.round(1000 / 24)
        repeat: true
        running: scene.moving && scene.visible
        triggeredOnStart: true
        onTriggered: scene.t = Date.now() / 1000 - 978307200
    }

    Repeater {
        model: 28
        Rectangle {
            required property int index
            objectName: "muncherDot"
            readonly property bool big: index % 7 === 6
            readonly property real cx: (index + 0.5) * scene.spacing
            readonly property bool gone: scene.muncherX > cx
            width: big ? 9 : 5; height: width; radius: width / 2
            x: cx - width / 2
            y: scene.height / 2 - height / 2
            color: gone ? Theme.alpha(Graphite.white, 0.08) : big ? Graphite.yellowPale : Theme.alpha(Graphite.white, 0.75)
        }
    }

    // The ghost, near the end of an open window.
    Item {
        objectName: "muncherGhost"
        visible: scene.nearEnd && scene.hasWindow
        width: 22; height: 22
        x: scene.width - 12 - 11
        y: scene.height / 2 - 11
        Shape {
            anchors.fill: parent
            ShapePath {
                fillColor: Theme.alpha(Graphite.pink, 0.9)
                strokeColor: "transparent"
                startX: 1; startY: 10
                PathArc { x: 21; y: 10; radiusX: 10; radiusY: 10 }
                PathLine { x: 21; y: 21 } PathLine { x: 18.5; y: 18 } PathLine { x: 16; y: 21 } PathLine { x: 13.5; y: 18 }
                PathLine { x: 11; y: 21 } PathLine { x: 8.5; y: 18 } PathLine { x: 6; y: 21 } PathLine { x: 3.5; y: 18 }
                PathLine { x: 1; y: 21 } PathLine { x: 1; y: 10 }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 11 - 2 - 2.5
            spacing: 4
            Rectangle { width: 5; height: 5; radius: 2.5; color: Graphite.white }
            Rectangle { width: 5; height: 5; radius: 2.5; color: Graphite.white }
        }
        HoverHandler { id: ghostHover }
        PlainToolTip { visible: ghostHover.hovered; text: "The window starts again soon" }
    }

    // The muncher's amber glow: a soft round fade behind it (no shader effects on the software
    // renderer).
    Shape {
        objectName: "muncherGlow"
        width: 26 + 16; height: 26 + 16
        x: scene.muncherX - width / 2
        y: scene.height / 2 - height / 2
        ShapePath {
            strokeColor: "transparent"
            fillGradient: RadialGradient {
                centerX: 21; centerY: 21; centerRadius: 21
                focalX: 21; focalY: 21
                GradientStop { position: 0; color: Theme.alpha(Graphite.amber, 0.6) }
                GradientStop { position: 13 / 21; color: Theme.alpha(Graphite.amber, 0.3) }
                GradientStop { position: 1; color: "transparent" }
            }
            startX: 0; startY: 21
            PathArc { x: 42; y: 21; radiusX: 21; radiusY: 21 }
            PathArc { x: 0; y: 21; radiusX: 21; radiusY: 21 }
        }
    }

    // The muncher, its mouth facing the dots still to eat.
    Shape {
        id: muncher
        objectName: "muncher"
        width: 26; height: 26
        x: scene.muncherX - 13
        y: scene.height / 2 - 13
        readonly property real half: (scene.mouth * 36 + 4) * Math.PI / 180
        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: 26
                GradientStop { position: 0; color: WorkTheme.muncherLight }
                GradientStop { position: 1; color: Graphite.amber }
            }
            startX: 13; startY: 13
            PathLine { x: 13 + 13 * Math.cos(muncher.half); y: 13 + 13 * Math.sin(muncher.half) }
            PathArc {
                x: 13 + 13 * Math.cos(-muncher.half); y: 13 + 13 * Math.sin(-muncher.half)
                radiusX: 13; radiusY: 13
                useLargeArc: true
            }
            PathLine { x: 13; y: 13 }
        }
    }
}
