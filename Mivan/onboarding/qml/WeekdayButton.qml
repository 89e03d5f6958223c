import QtQuick
import QtQuick.Controls
import Mivel.Ui

// One weekday: a round button with the day's letter, filled while it is a working day.
AbstractButton {
    id: button
    required property QtObject flow
    property int day
    property string accessibleName
    readonly property bool selected: flow.workdays.indexOf(day) >= 0
    width: 38
    height: 38
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.name: accessibleName
    background: Rectangle {
        radius: 19
        color: Graphite.withOpacity(button.flow.colours.text, 0.07)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: button.selected
            gradient: Gradient {
                GradientStop { position: 0; color: button.flow.colours.accentStart }
                GradientStop { position: 1; color: button.flow.colours.accentEnd }
            }
        }
    }
    contentItem: Text {
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Graphite.withOpacity(button.flow.colours.text, button.selected ? 1 : 0.5)
        font.pixelSize: 14
        font.bold: true
    }
    onClicked: flow.toggleWorkday(day)
}
