import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Agent

// A failure of the turn, in words that can be selected and copied.
Rectangle {
    id: root

    property string message

    implicitWidth: 360
    implicitHeight: row.implicitHeight + 20
    radius: 10
    color: CardStyle.tinted(CardStyle.orange, 0.12)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Symbol {
            Layout.alignment: Qt.AlignTop
            name: "exclamationmark.triangle.fill"
            size: 12.5
            color: CardStyle.orange
        }
        // Selectable, so not the kit's SizedText: laid out at 13 px and drawn scaled to 12.5.
        Item {
            id: words
            readonly property real drawnScale: 12.5 / 13
            implicitWidth: message.implicitWidth * drawnScale
            implicitHeight: message.implicitHeight * drawnScale
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            TextEdit {
                id: message
                objectName: "message"
                width: words.width / words.drawnScale
                scale: words.drawnScale
                transformOrigin: Item.TopLeft
                text: root.message
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font.pixelSize: 13
                font.weight: Font.Medium
                color: CardStyle.primary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
