import QtQuick
import QtQuick.Controls
import Mivel.Ui

// A plain vertical scroller for pages that lay themselves out: the content scrolls with a
// scroll bar, nothing around it. Under Design.flat the content is placed as it is, unscrolled.
Item {
    id: root

    default property alias content: holder.data
    readonly property bool flat: Design.flat
    readonly property bool scrolling: flick.visible
    readonly property alias contentY: flick.contentY

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !root.flat
        interactive: !root.flat
        clip: true
        contentWidth: width
        contentHeight: holder.childrenRect.y + holder.childrenRect.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: root.flat ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded }
    }

    Item {
        id: holder
        parent: root.flat ? root : flick.contentItem
        width: root.width
        height: root.flat ? root.height : childrenRect.y + childrenRect.height
    }
}
