import QtQuick
import Mivel.Ui

// One row of the jump palette: its group heading while nothing is typed, then a button with the
// row's symbol in its tint, its title and its detail. `marked`: the row Return chooses.
Column {
    id: entry

    property bool marked: false
    signal chosen()

    spacing: 0

    SizedText {
        visible: model.heading.length > 0
        width: entry.width
        leftPadding: 12
        rightPadding: 12
        topPadding: 6
        bottomPadding: 2
        text: model.heading
        size: 11.5
        font.weight: Font.Medium
        color: Graphite.glassTertiary
    }

    Rectangle {
        id: button
        objectName: "paletteRow"
        width: entry.width
        height: 32
        radius: 8
        color: entry.marked ? Graphite.controlHigh : "transparent"

        Accessible.role: Accessible.Button
        Accessible.name: model.title
        Accessible.onPressAction: entry.chosen()

        Row {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12
            Symbol {
                width: 18
                anchors.verticalCenter: parent.verticalCenter
                name: model.symbol
                size: 13
                color: model.tint
                font.weight: Font.Medium
            }
            SizedText {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                // The title keeps its words: the detail gives way first, down to 40 % of the row.
                width: Math.min(implicitWidth, Math.max((parent.width - 30) * 0.6,
                                                        parent.width - 30 - 12 - detail.implicitWidth))
                text: model.title
                maximumLineCount: 1
                elide: Text.ElideRight
                size: 13.5
                font.weight: Font.Medium
                color: Graphite.text
            }
        }
        SizedText {
            id: detail
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, title.parent.width - 30 - 12 - title.width)
            text: model.detail
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            size: 11.5
            color: Graphite.textMuted
        }
        MouseArea {
            anchors.fill: parent
            onClicked: entry.chosen()
        }
    }
}
