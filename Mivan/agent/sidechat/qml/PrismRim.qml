import QtQuick
import QtQuick.Shapes
import Mivel.SideChat

// A thin spectrum-coloured line along the inside of a rounded outline that keeps turning, once
// every 3 seconds, while it is shown; `still` makes it a still line whose colours start at 210
// degrees (reduced motion). It takes no input: clicks reach what lies under it. The corner
// radius is read once, when the rim is made; a later change is not applied.
Item {
    id: root

    property real radius: 22
    property bool still: false
    // Degrees turned, clockwise.
    property real turn: 0

    readonly property real cornerRadius: fixedRadius
    property real fixedRadius: 0
    Component.onCompleted: fixedRadius = radius

    readonly property var gradient: SideChatLook.conic(still ? 210 : 90)

    Shape {
        id: band
        objectName: "rimBand"
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            fillGradient: ConicalGradient {
                centerX: root.width / 2
                centerY: root.height / 2
                angle: root.still ? root.gradient.angle : SideChatLook.conicAngle(90 + root.turn)
                GradientStop { position: root.gradient.stops[0].position; color: root.gradient.stops[0].color }
                GradientStop { position: root.gradient.stops[1].position; color: root.gradient.stops[1].color }
                GradientStop { position: root.gradient.stops[2].position; color: root.gradient.stops[2].color }
                GradientStop { position: root.gradient.stops[3].position; color: root.gradient.stops[3].color }
                GradientStop { position: root.gradient.stops[4].position; color: root.gradient.stops[4].color }
                GradientStop { position: root.gradient.stops[5].position; color: root.gradient.stops[5].color }
            }
            PathSvg { path: SideChatLook.rimPath(root.width, root.height, root.fixedRadius) }
        }
    }

    NumberAnimation on turn {
        from: 0
        to: 360
        duration: SideChatLook.rimPeriod
        loops: Animation.Infinite
        running: !root.still && root.visible
    }
}
