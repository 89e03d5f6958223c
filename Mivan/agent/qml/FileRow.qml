import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// One file of a file card: icon, name over folder trail and date, size, and the buttons to
// show it in its folder (while hovered) and to move it to the Trash. A double click opens it.
Rectangle {
    id: row

    required property string path
    required property string name
    required property string detail
    required property string size
    readonly property bool hovering: hover.hovered

    signal trash()
    signal reveal()
    signal open()

    radius: 10
    color: hovering ? CardStyle.hoveredFill : CardStyle.cardFill
    implicitHeight: content.implicitHeight + 10
    implicitWidth: content.implicitWidth + 12

    Accessible.role: Accessible.ListItem
    Accessible.name: name

    PlainToolTip {
        text: row.path
        visible: hovering
        delay: 800
    }

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onDoubleTapped: row.open()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    Menu {
        id: menu
        MenuItem { text: qsTr("Open"); onTriggered: row.open() }
        MenuItem { text: qsTr("Show in Folder"); onTriggered: row.reveal() }
        MenuSeparator {}
        MenuItem { text: qsTr("Move to Trash"); onTriggered: row.trash() }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 4
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 10

        Rectangle {
            objectName: "fileIcon"
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            radius: 5
            color: CardStyle.tinted(CardStyle.accent, 0.15)
            Label {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: row.name.indexOf(".") > 0 ? row.name.split(".").pop().slice(0, 4).toUpperCase() : ""
                font.pixelSize: 8
                font.weight: Font.DemiBold
                color: CardStyle.accent
            }
        }

        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            Label {
                textFormat: Text.PlainText
                objectName: "fileName"
                text: row.name
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: CardStyle.primary
                elide: Text.ElideMiddle
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                objectName: "fileDetail"
                text: row.detail
                visible: text !== ""
                font.pixelSize: 11
                font.weight: Font.Medium
                color: CardStyle.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }

        Item { Layout.minimumWidth: 8; Layout.fillWidth: true }

        ToolButton {
            id: revealButton
            objectName: "revealButton"
            visible: row.hovering
            text: qsTr("Show in Folder")
            display: AbstractButton.IconOnly
            PlainToolTip {
                text: revealButton.text
                visible: revealButton.hovered
            }
            Accessible.name: text
            implicitWidth: 26
            implicitHeight: 26
            onClicked: row.reveal()
            contentItem: Symbol { name: "folder"; size: 11.5; color: parent.hovered ? CardStyle.primary : CardStyle.secondaryText }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "fileSize"
            text: row.size
            font.pixelSize: 12
            font.weight: Font.Medium
            color: CardStyle.secondaryText
        }

        ToolButton {
            id: trashButton
            objectName: "trashButton"
            text: qsTr("Move to Trash")
            display: AbstractButton.IconOnly
            PlainToolTip {
                text: trashButton.text
                visible: trashButton.hovered
            }
            Accessible.name: text
            implicitWidth: 26
            implicitHeight: 26
            onClicked: row.trash()
            contentItem: Symbol { name: "trash"; size: 11.5; color: parent.hovered ? CardStyle.primary : CardStyle.secondaryText }
        }
    }
}
