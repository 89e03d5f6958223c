import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui as Ui

// One saved chat in the history: its title over when it was last updated and how many messages
// it has. A click opens it; while hovered, a trash button deletes it (when deleting is offered).
Rectangle {
    id: row

    required property string title
    required property string subtitle
    readonly property bool hovering: hover.hovered
    property bool canDelete: true

    signal open()
    signal remove()

    implicitHeight: content.implicitHeight + 12
    implicitWidth: content.implicitWidth + 16
    radius: 10
    color: hovering ? Ui.Theme.hoverFill : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: row.open()

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: row.open()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 10

        Ui.Symbol {
            name: "bubble.left.and.text.bubble.right"
            size: 12
            font.weight: Font.DemiBold
            color: Ui.Theme.violet
        }

        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            Label {
                objectName: "title"
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Ui.Theme.primary
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            Ui.SizedText {
                objectName: "subtitle"
                text: row.subtitle
                size: 11.5
                font.weight: Font.Medium
                color: Ui.Theme.ink
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }

        Ui.IconButton {
            objectName: "deleteButton"
            visible: row.hovering && row.canDelete
            symbol: "trash"
            help: qsTr("Delete")
            size: 11.5
            on: false
            onClicked: row.remove()
        }
    }
}
