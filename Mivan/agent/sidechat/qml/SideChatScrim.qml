import QtQuick
import Mivel.Ui
import Mivel.SideChat

// The dimming over the page while the side chat is open; one click on it closes the drawer.
// While closed it is clear and lets everything through.
Rectangle {
    id: root

    property QtObject side
    readonly property bool open: side !== null && side.open
    readonly property var spring: Motion.spring(SideChatLook.drawerResponse, SideChatLook.drawerDamping)

    color: Theme.shadowAt(1)
    opacity: open ? 0.3 : 0
    Behavior on opacity {
        enabled: !root.Design.still
        NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType; easing.overshoot: root.spring.overshoot }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.open
        hoverEnabled: root.open
        acceptedButtons: Qt.AllButtons
        onClicked: root.side.close()
        onWheel: (wheel) => { wheel.accepted = true }
    }
}
