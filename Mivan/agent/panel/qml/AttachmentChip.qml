import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// One attached file or folder: its icon, its name cut in the middle at 120 (or at the room the
// chips row leaves it), and a remove button.
Rectangle {
    id: root

    property string path
    property string name
    property url url
    // The widest the name may be drawn.
    property real nameRoom: 120
    // The name's own width, and what the chip holds besides it.
    readonly property real nameWidth: Math.ceil(nameText.implicitWidth)
    readonly property real othersWidth: 12 + 14 + removeButton.implicitWidth + 2 * content.spacing
    signal remove()

    implicitWidth: content.implicitWidth + 12
    implicitHeight: 22
    radius: 6
    color: Theme.chipFill
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    RowLayout {
        id: content
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        FileIcon { url: root.url; size: 14 }
        // Cut in the middle, it shows the whole name under the pointer.
        SizedText {
            id: nameText
            objectName: "attachmentName"
            text: root.name
            size: 11.5
            font.weight: Font.Medium
            color: Theme.primary
            elide: Text.ElideMiddle
            maximumLineCount: 1
            Layout.maximumWidth: Math.max(0, Math.floor(root.nameRoom))
        }
        T.AbstractButton {
            id: removeButton
            objectName: "removeButton"
            implicitWidth: 12
            implicitHeight: 14
            hoverEnabled: true
            contentItem: ChipCloseGlyph { glyphSize: 8 }
            onClicked: root.remove()
            PlainToolTip {
                text: "Remove"
                visible: parent.hovered
                delay: 700
            }
            Accessible.role: Accessible.Button
            Accessible.name: "Remove"
        }
    }
}
