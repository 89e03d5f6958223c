import QtQuick
import Mivel.Ui
import Mivel.Home

// The on/off switch of a device row: a 42 × 26 track, tinted and glowing while on, with its
// knob 3 points from the end it points to. A click emits `toggled`; the row decides what that
// sends, and the switch moves when the device reports its new state.
Item {
    id: root

    property bool on: false
    property color tint: HomeLook.fill
    property string name
    signal toggled()

    implicitWidth: 42
    implicitHeight: 26

    // The track glows in its tint while on: radius 6, no offset.
    FlatShadow {
        objectName: "switchGlow"
        anchors.fill: parent
        visible: root.on
        cornerRadius: 9
        blur: 6
        color: HomeLook.faded(root.tint, 0.7)
    }
    Rectangle {
        anchors.fill: parent
        radius: 9
        color: root.on ? root.tint : HomeLook.track
        border.width: 1
        border.color: HomeLook.white(0.12)
    }
    Rectangle {
        objectName: "knob"
        width: 18
        height: 18
        radius: 6
        y: 4
        x: root.on ? 21 : 3
        color: HomeLook.white(1)
        Behavior on x { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggled()
    }

    Accessible.role: Accessible.CheckBox
    Accessible.name: root.name
    Accessible.description: root.on ? "On" : "Off"
    Accessible.checkable: true
    Accessible.checked: root.on
    Accessible.onPressAction: root.toggled()
    Accessible.onToggleAction: root.toggled()
}
