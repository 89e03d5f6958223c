import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// A one-line row for an archived item: a violet symbol, a title and "· detail".
Rectangle {
    id: root

    property string symbol
    property string title
    property string detail

    implicitHeight: line.implicitHeight + 12
    implicitWidth: line.implicitWidth + 16
    radius: 9
    color: Theme.softFill

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        Symbol {
            Layout.preferredWidth: 16
            name: root.symbol
            size: 11
            font.weight: Font.DemiBold
            color: Theme.violet
        }
        SizedText {
            objectName: "title"
            text: root.title
            maximumLineCount: 1
            elide: Text.ElideRight
            size: 12.5
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Text {
            objectName: "detail"
            visible: root.detail.length > 0
            text: "· " + root.detail
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            CutTip {}
            Layout.fillWidth: true
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.ink
        }
        Item { Layout.fillWidth: true; visible: root.detail.length === 0 }
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: root.detail.length > 0 ? root.title + " · " + root.detail : root.title
}
