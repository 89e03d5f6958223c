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
                Rectangle {
                    width: 30
                    height: 30
                    radius: 9
                    color: Graphite.withOpacity(line.modelData.tint, 0.22)
                    Symbol {
                        anchors.centerIn: parent
                        name: line.modelData.symbol
                        size: 16
                        color: line.modelData.tint
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 42
                    wrapMode: Text.WordWrap
                    text: line.modelData.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: Graphite.withOpacity(page.flow.colours.text, 0.85)
                    font.pixelSize: 14
                }
            }
        }
    }
}
