import QtQuick
import QtQuick.Controls

// A ComboBox whose choices come from outside (model names, voices): its list draws them as
// plain text. The box itself shows its choice in a text field, which is plain already.
ComboBox {
    id: control

    // A menu item, as the desktop style's own list has: screen readers and the keyboard find
    // the choices as menu items.
    delegate: MenuItem {
        required property var modelData
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        text: control.textRole ? modelData[control.textRole] : modelData
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
        contentItem: ControlText {}
    }
}
