import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// A fenced code block: a header with the language and a copy button, then one row per command
// for a plain list of shell commands, or else the code as it is, scrolling sideways.
Rectangle {
    id: root

    property PanelContext context
    // The code row of the answer shown (AnswerRows).
    required property AnswerRow row

    implicitHeight: column.implicitHeight
    radius: 14
    color: Theme.alpha(Theme.primary, 0.06)
    border.width: 1
    border.color: Theme.alpha(Theme.primary, 0.07)

    CodeCardModel {
        id: cardModel
        row: root.row
    }

    function copy(text) {
        if (root.context)
            root.context.copy(text)
    }

    Column {
        id: column
        width: parent.width

        RowLayout {
            objectName: "header"
            x: 9
            width: parent.width - 16
            height: 36
            spacing: 7

            Rectangle {
                implicitWidth: 22
                implicitHeight: 22
                radius: 6
                color: Theme.alpha(Theme.violet, 0.16)
                Symbol {
                    objectName: "symbol"
                    anchors.centerIn: parent
                    name: cardModel.symbol
                    size: 11
                    font.bold: true
                    color: Theme.violet
                }
            }
            Text {
                objectName: "language"
                text: cardModel.languageName
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            SizedText {
                objectName: "count"
                visible: text.length > 0
                text: cardModel.countText
                size: 11.5
                font.weight: Font.Medium
                color: Theme.inkSoft
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            CopyButton {
                objectName: "copyButton"
                label: cardModel.copyLabel
                onCopy: root.copy(cardModel.copyText)
            }
        }

        Rectangle { width: parent.width; height: 1; color: Theme.alpha(Theme.primary, 0.07) }

        Column {
            objectName: "rows"
            visible: cardModel.hasRows
            x: 4
            width: parent.width - 8
            topPadding: 4
            bottomPadding: 4
            spacing: 1

            Repeater {
                model: cardModel
                Loader {
                    id: line
                    required property int index
                    required property string kind
                    required property string text
                    required property string html
                    required property string comment
                    width: parent.width
                    sourceComponent: kind === "command" ? commandRow : captionRow
                    Component {
                        id: commandRow
                        CommandRow {
                            html: line.html
                            command: line.text
                            comment: line.comment
                            onCopy: root.copy(line.text)
                        }
                    }
                    Component {
                        id: captionRow
                        Text {
                            text: line.text
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Theme.inkSoft
                            leftPadding: 9
                            rightPadding: 9
                            topPadding: line.index === 0 ? 4 : 9
                            bottomPadding: 2
                        }
                    }
                }
            }
        }

        Flickable {
            objectName: "plainCode"
            visible: !cardModel.hasRows
            width: parent.width
            height: visible ? plain.implicitHeight + 24 : 0
            contentWidth: plain.implicitWidth + 24
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // The code in stretches of lines, one after the other (CodeChunks).
            Column {
                id: plain
                x: 12
                y: 12
                Repeater {
                    model: cardModel.plainChunks
                    TextEdit {
                        required property int index
                        objectName: "code"
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.NoWrap
                        font.family: "monospace"
                        font.pixelSize: 12
                        color: Theme.primary
                        Component.onCompleted: cardModel.plainChunks.show(index, textDocument)
                    }
                }
            }
        }
    }
}
