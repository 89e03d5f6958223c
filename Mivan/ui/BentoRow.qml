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

    // The texts give up room first: cut at their end, whole under the pointer.
    ColumnLayout {
        spacing: 1
        Layout.alignment: Qt.AlignVCenter
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.maximumWidth: implicitWidth
        SizedText {
            objectName: "title"
            text: root.title
            maximumLineCount: 1
            elide: Text.ElideRight
            size: 14.5
            font.weight: Font.Medium
            color: Graphite.text
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
        SizedText {
            objectName: "detail"
            visible: root.detail.length > 0
            text: root.detail
            maximumLineCount: 1
            elide: Text.ElideRight
            size: 12.5
            color: root.detailTint
            Layout.fillWidth: true
            Layout.minimumWidth: 0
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
