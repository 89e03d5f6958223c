import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui

// One command of a code card: "›", the command with its placeholders in violet (wrapped, never
// cut), its comment under it, and a copy button that shows a green check for 1.4 s.
Rectangle {
    id: root

    property string html
    property string command
    property string comment
    property bool copied: false
    signal copy()

    implicitHeight: row.implicitHeight + 12
    radius: 9
    color: hover.hovered ? Theme.hoverFill : "transparent"
    Behavior on color { ColorAnimation { duration: Appearance.reduceMotion ? 0 : 150; easing.type: Easing.OutQuad } }

    HoverHandler { id: hover }

    Component {
        id: copiedTimer
        Timer {
            interval: 1400
            running: true
            onTriggered: {
                root.copied = false
                destroy()
            }
        }
    }

    RowLayout {
        id: row
        x: 9
        y: 6
        width: parent.width - 13
        spacing: 8

        Text {
            text: "\u203A"
            font.family: "monospace"
            font.pixelSize: 13
            font.bold: true
            color: Theme.violet
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            // 12.5 px: laid out at 13 and drawn scaled down, still selectable under the pointer.
            Item {
                id: words
                readonly property real drawnScale: 12.5 / 13
                implicitWidth: commandText.implicitWidth * drawnScale
                implicitHeight: commandText.implicitHeight * drawnScale
                Layout.fillWidth: true
                TextEdit {
                    id: commandText
                    objectName: "command"
                    width: words.width / words.drawnScale
                    scale: words.drawnScale
                    transformOrigin: Item.TopLeft
                    text: root.html
                    textFormat: TextEdit.RichText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.primary
                }
            }
            SizedText {
                objectName: "comment"
                visible: root.comment.length > 0
                text: root.comment
                size: 11.5
                font.weight: Font.Medium
                color: Theme.inkSoft
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Item { Layout.minimumWidth: 4 }
        T.AbstractButton {
            objectName: "copyCommand"
            implicitWidth: 24
            implicitHeight: 22
            hoverEnabled: true
            opacity: hover.hovered || root.copied ? 1 : 0.4
            Layout.alignment: Qt.AlignTop
            contentItem: Symbol {
                name: root.copied ? "checkmark" : "doc.on.doc"
                size: 11
                font.weight: Font.DemiBold
                color: root.copied ? Theme.green : Theme.ink
            }
            onClicked: {
                root.copy()
                root.copied = true
                copiedTimer.createObject(root)
            }
            ToolTip.text: "Copy this command"
            ToolTip.visible: hovered
            ToolTip.delay: 700
            Accessible.role: Accessible.Button
            Accessible.name: "Copy this command"
        }
    }
}
