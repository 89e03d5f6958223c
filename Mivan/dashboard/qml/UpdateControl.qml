import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard

// The dashboard's update button: the arrow and "Update" ("Updating" while an update runs, the
// arrow turning). `compact` (the section bar's form) shows the arrow alone on a square chip; the
// label stays its accessible name and the help its tooltip and description. Inputs: `control`
// (the update control: `updating`, `label`, `symbol`, `help`, `updateNow()`), `compact`.
Item {
    id: root

    property var control: null
    property bool compact: false
    readonly property bool updating: !!control && control.updating
    readonly property string label: control ? control.label : "Update"
    readonly property bool turning: updating && !Appearance.reduceMotion && !root.Design.still

    objectName: "updateControl"
    visible: !!control
    implicitWidth: compact ? 34 : row.implicitWidth + 24
    implicitHeight: 34
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: control ? control.help : ""
    Accessible.onPressAction: if (root.control) root.control.updateNow()

    Rectangle {
        anchors.fill: parent
        radius: 11
        color: area.pressed ? PageKit.white(0.12) : area.containsMouse ? PageKit.white(0.09) : PageKit.white(0.06)
        border.width: 1
        border.color: PageKit.white(0.07)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 7
        Symbol {
            id: arrow
            objectName: "updateArrow"
            anchors.verticalCenter: parent.verticalCenter
            name: root.control ? root.control.symbol : "arrow.clockwise"
            size: 13
            color: PageKit.white(root.updating ? 0.45 : 0.75)
            RotationAnimator on rotation {
                running: root.turning
                from: 0
                to: 360
                duration: 1100
                loops: Animation.Infinite
            }
            // Upright again once the update ends.
            Connections {
                target: root
                function onTurningChanged() { if (!root.turning) arrow.rotation = 0 }
            }
        }
        SizedText {
            objectName: "updateLabel"
            visible: !root.compact
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            size: 13.5
            weight: Font.Medium
            color: PageKit.white(root.updating ? 0.45 : 0.75)
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.control) root.control.updateNow()
    }

    PlainToolTip {
        visible: area.containsMouse && !!root.control
        delay: 700
        text: root.control ? root.control.help : ""
    }
}
