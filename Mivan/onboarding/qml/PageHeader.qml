import QtQuick
import Mivel.Ui

// The header of every page: the title and, under it, the subtitle (wrapping, at most 520 wide).
Column {
    id: header
    required property QtObject flow
    property string title
    property string subtitle
    width: parent ? parent.width : 600
    spacing: 8

    Text {
        textFormat: Text.PlainText
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: header.title
        color: header.flow.colours.text
        font.pixelSize: 30
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 520)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        visible: text !== ""
        text: header.subtitle
        color: Graphite.withOpacity(header.flow.colours.text, 0.6)
        font.pixelSize: 15
        font.weight: Font.Medium
    }
}
