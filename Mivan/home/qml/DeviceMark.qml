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
    Behavior on color { ColorAnimation { duration: 200 } }

    Rectangle {
        // The glow of a device that is on.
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
