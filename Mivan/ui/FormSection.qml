// A grouped form section: a header above, rows on a rounded ground, an optional footer below.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: section

    property string header
    property string footer
    default property alias rows: body.data

    Layout.fillWidth: true
    spacing: 6
    Accessible.role: Accessible.Grouping
    Accessible.name: header

    Label {
        textFormat: Text.PlainText
        visible: section.header.length > 0
        text: section.header
        font.bold: true
        color: Theme.ink
        Layout.leftMargin: 4
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 24
        radius: 10
        color: Theme.groupFill
        border.color: Theme.outline

        ColumnLayout {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 10
        }
    }

    Label {
        textFormat: Text.PlainText
        visible: section.footer.length > 0
        text: section.footer
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        color: Theme.secondary
        Layout.fillWidth: true
        Layout.leftMargin: 4
    }
}
