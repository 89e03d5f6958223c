import QtQuick
import QtQuick.Controls
import Mivel.Ui

// A text field of the chats window in the theme's colours.
TextField {
    id: root
    selectByMouse: true
    color: Theme.primary
    placeholderTextColor: Theme.secondary
    selectionColor: Theme.alpha(Theme.violet, 0.35)
    selectedTextColor: Theme.primary
    font.pixelSize: 13
    leftPadding: 10
    rightPadding: 10
    background: Rectangle {
        implicitHeight: 30
        radius: 8
        color: Theme.alpha(Theme.primary, 0.06)
        border.width: root.activeFocus ? 1 : 0
        border.color: Theme.violet
    }
}
