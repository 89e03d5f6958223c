import QtQuick
import Mivel.Ui
import Mivel.Home

// A device's square mark: its kind's symbol, tinted and glowing while the device is on (a lock
// is always lit, and glows only when it reports on).
Rectangle {
    id: root

    property var device: ({})
    property real size: 34
    readonly property bool lit: device.lit === true
    readonly property color tint: device.tint || HomeLook.fill

    width: size
    height: size
    radius: 0.29 * size
    color: lit ? HomeLook.faded(tint, 0.2) : HomeLook.white(0.05)
    border.width: 1
    border.color: lit ? HomeLook.faded(tint, 0.5) : HomeLook.white(0.09)
    Behavior on color { enabled: !Appearance.reduceMotion; ColorAnimation { duration: 250 } }

    // The glow of a device that is on: a soft shadow where the renderer draws effects, a thin ring
    // of the tint under the software renderer, which draws no blur.
    readonly property bool effects: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
    RectangularGlowEffect {
        objectName: "markGlow"
        z: -1
        visible: root.effects
        anchors.fill: parent
        glowRadius: 6
        cornerRadius: root.radius + glowRadius
        color: root.device.on === true ? HomeLook.faded(root.tint, 0.55) : HomeLook.clear
    }
    Rectangle {
        objectName: "markGlowRing"
        visible: !root.effects
        z: -1
        anchors.fill: parent
        anchors.margins: -3
        radius: root.radius + 3
        color: HomeLook.clear
        border.width: 3
        border.color: root.device.on === true ? HomeLook.faded(root.tint, 0.3) : HomeLook.clear
    }
    Symbol {
        anchors.centerIn: parent
        name: root.device.symbol || "house.fill"
        size: 0.42 * root.size
        color: root.lit ? root.tint : (root.device.sensor === true ? HomeLook.grey : HomeLook.markOff)
    }
}
