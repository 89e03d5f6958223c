import QtQuick
import Mivel.Ui

// The last step: the user's name and what happens next.
Column {
    id: page
    required property QtObject flow
    spacing: 18

    PageHeader {
        flow: page.flow
        title: page.flow.readyTitle
        subtitle: "Here\u2019s what happens next."
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 520)
        spacing: 12
        Repeater {
            model: page.flow.promiseLines
            Row {
                id: line
                required property var modelData
                width: parent.width
                spacing: 12
                // The symbol in a narrow column, level with the first line of the text.
                Item {
                    objectName: "promiseSymbol"
                    width: 26
                    height: promiseText.size * 1.3
                    Symbol {
                        anchors.centerIn: parent
                        name: line.modelData.symbol
                        size: 16
                        color: line.modelData.tint
                    }
                }
                SizedText {
                    id: promiseText
                    objectName: "promiseText"
                    width: parent.width - 26 - parent.spacing
                    wrapMode: Text.WordWrap
                    text: line.modelData.text
                    color: Graphite.withOpacity(page.flow.colours.text, 0.85)
                    size: 14.5
                    weight: Font.Medium
                }
            }
        }
    }
}
