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
    // The button's own checked state is what screen readers hear (the accessible "checked"
    // is set from it when they attach), so it follows the choice, also a pre-picked one. A
    // click toggles it; the model decides, so it goes back to following the model.
    checkable: true
    checked: button.selected
    onToggled: checked = Qt.binding(function() { return button.selected })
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
        textFormat: Text.PlainText
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Graphite.withOpacity(button.flow.colours.text, button.selected ? 1 : 0.5)
        font.pixelSize: 14
        font.bold: true
    }
    onClicked: flow.toggleWorkday(day)
}
