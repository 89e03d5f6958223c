import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// A page taller than the window, with a button at its right edge (as the life page's "Add
// statement"), so its scroll bar and rightmost control can be found.
SectionScroll {
    id: page
    property string name
    property string focusKey
    Item {
        width: parent.width
        height: 40
        Text { text: page.name; color: PageKit.ink }
        Rectangle {
            objectName: "rightmostControl"
            anchors.right: parent.right
            width: 120
            height: 32
            radius: 8
            color: Theme.violet
        }
    }
    Repeater {
        model: 12
        Rectangle { width: parent.width; height: 180; radius: 18; color: Theme.softFill }
    }
}
