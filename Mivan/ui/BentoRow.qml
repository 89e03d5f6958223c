import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// A row of a tile's list: a tinted icon, a title with an optional detail line, and whatever
// trails at the right end.
RowLayout {
    id: root

    property string symbol
    property color tint: Graphite.accent
    property string title
    property string detail
    property color detailTint: Graphite.textTertiary
    property alias trailing: trailingSlot.data

    spacing: 12

    Rectangle {
        Layout.topMargin: 7
        Layout.bottomMargin: 7
        Layout.preferredWidth: 36
        Layout.preferredHeight: 36
        radius: 11
        color: Theme.alpha(root.tint, 0.12)
        Symbol {
            anchors.centerIn: parent
            name: root.symbol
            size: 14
            font.weight: Font.Medium
            color: root.tint
        }
    }

    Column {
        Layout.alignment: Qt.AlignVCenter
        spacing: 1
        SizedText {
            objectName: "title"
            text: root.title
            maximumLineCount: 1
            elide: Text.ElideRight
            size: 14.5
            font.weight: Font.Medium
            color: Graphite.text
        }
        SizedText {
            objectName: "detail"
            visible: root.detail.length > 0
            text: root.detail
            maximumLineCount: 1
            elide: Text.ElideRight
            size: 12.5
            color: root.detailTint
        }
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 6
    }

    Item {
        id: trailingSlot
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }

    Accessible.role: Accessible.ListItem
    Accessible.name: root.detail.length > 0 ? root.title + ", " + root.detail : root.title
}
