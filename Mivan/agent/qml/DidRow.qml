import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui as Ui

// One action the assistant took: its symbol on a violet tile (an orange warning when it
// failed), its title over who asked and when, and at the end an Undo button while the change
// can be put back, or "Undone" / "No undo". The action's detail is the tooltip.
Rectangle {
    id: row

    required property string title
    required property string subtitle
    required property string symbol
    required property bool ok
    required property string detail
    required property bool canUndo
    required property string trailingText
    readonly property bool hovering: hover.hovered

    signal undo()

    implicitHeight: content.implicitHeight + 12
    implicitWidth: content.implicitWidth + 16
    radius: 10
    color: hovering ? Ui.Theme.hoverFill : "transparent"

    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.description: detail

    Ui.PlainToolTip {
        text: row.detail
        visible: hovering && row.detail.length > 0
        delay: 800
    }

    HoverHandler { id: hover }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 10

        Rectangle {
            id: tile
            objectName: "tile"
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            radius: 7
            readonly property color tint: row.ok ? Ui.Theme.violet : Ui.Theme.orange
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.lighter(tile.tint, 1.15) }
                GradientStop { position: 1; color: tile.tint }
            }
            Ui.Symbol {
                objectName: "symbol"
                anchors.centerIn: parent
                name: row.symbol
                size: 11
                font.weight: Font.DemiBold
                color: Ui.Theme.onAccent
            }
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

        Button {
            id: undoButton
            objectName: "undoButton"
            visible: row.canUndo
            text: qsTr("Undo")
            padding: 4
            leftPadding: 8
            rightPadding: 8
            Accessible.name: text
            onClicked: row.undo()
            contentItem: RowLayout {
                spacing: 4
                Ui.Symbol {
                    name: "arrow.uturn.backward"
                    size: 11.5
                    font.weight: Font.DemiBold
                    color: Ui.Theme.onAccent
                }
                Ui.SizedText {
                    text: undoButton.text
                    size: 11.5
                    font.weight: Font.DemiBold
                    color: Ui.Theme.onAccent
                }
            }
            background: Rectangle {
                implicitHeight: 24
                radius: 7
                color: undoButton.down ? Qt.darker(Ui.Theme.violet, 1.25)
                                       : undoButton.hovered ? Qt.darker(Ui.Theme.violet, 1.1) : Ui.Theme.violet
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "trailingText"
            visible: !row.canUndo && text.length > 0
            text: row.trailingText
            font.pixelSize: 11
            font.weight: Font.Medium
            color: Ui.Theme.inkSoft
        }
    }
}
