import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// The attachments the chips row has no room for, as one last chip: "+N", their names under the
// pointer, and a click lists them, each with its own remove button.
T.AbstractButton {
    id: root

    // Every attachment row ({path, name, url}); this chip stands for those from `first` on.
    property var attachments: []
    property int first: 0
    // The most attachments there are, for the widest this chip can be.
    property int most: 0
    readonly property var folded: (attachments || []).slice(first)
    readonly property real widestWidth: Math.ceil(widest.advanceWidth * label.drawnScale) + 12
    readonly property alias list: list
    signal remove(string path)

    implicitWidth: Math.ceil(label.implicitWidth) + 12
    implicitHeight: 22
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: folded.length === 1 ? "1 more attachment" : folded.length + " more attachments"
    onClicked: list.open()

    TextMetrics {
        id: widest
        font: label.label.font
        text: "+" + Math.max(1, root.most)
    }

    background: Rectangle {
        radius: 6
        color: Theme.chipFill
    }
    contentItem: Item {
        SizedText {
            id: label
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            text: "+" + root.folded.length
            size: 11.5
            font.weight: Font.Medium
            color: Theme.primary
        }
    }

    PlainToolTip {
        text: root.folded.map((row) => row.name).join("\n")
        visible: root.hovered && !list.visible
        delay: 700
    }

    Popup {
        id: list
        objectName: "moreList"
        y: root.height + 4
        margins: 8
        padding: 8
        // Closed when its last attachment is removed.
        readonly property bool empty: root.folded.length === 0
        onEmptyChanged: if (empty) close()
        background: Rectangle { radius: 10; color: Theme.windowFill; border.color: Theme.outline }
        // As tall as its rows, or as the window leaves it, and then it scrolls.
        contentItem: Flickable {
            objectName: "moreRows"
            implicitWidth: rows.implicitWidth
            implicitHeight: rows.implicitHeight
            contentWidth: rows.implicitWidth
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            ColumnLayout {
                id: rows
                spacing: 6
                Repeater {
                    model: root.folded
                    AttachmentChip {
                        required property var modelData
                        path: modelData.path
                        name: modelData.name
                        url: modelData.url
                        nameRoom: 240
                        onRemove: root.remove(modelData.path)
                    }
                }
            }
        }
    }
}
