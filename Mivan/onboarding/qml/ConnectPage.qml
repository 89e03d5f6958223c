import QtQuick
import QtQuick.Controls
import Mivel.Ui

// The sources the assistant may read; each row acts at once.
Column {
    id: page
    required property QtObject flow
    spacing: 14

    Component.onCompleted: flow.refreshConnect()

    PageHeader {
        flow: page.flow
        title: "Connect your world"
        subtitle: "The more I can see, the more I can do. Everything stays on this computer."
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: page.flow.connectRows
            Rectangle {
                id: row
                required property var modelData
                width: 520
                height: 64
                radius: 16
                color: Graphite.withOpacity(page.flow.colours.text, 0.05)
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 12
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 36
                        height: 36
                        radius: 10
                        color: Graphite.withOpacity(row.modelData.tint, 0.25)
                        Symbol {
                            anchors.centerIn: parent
                            name: row.modelData.symbol
                            size: 18
                            color: row.modelData.tint
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 36 - 120 - 2 * parent.spacing
                        spacing: 2
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: row.modelData.title
                            color: page.flow.colours.text
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            text: row.modelData.detail
                            color: Graphite.withOpacity(page.flow.colours.text, 0.55)
                            font.pixelSize: 12
                        }
                    }
                    Item {
                        width: 120
                        height: parent.height
                        Text {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.modelData.done
                            text: "Connected"
                            color: page.flow.colours.done
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Pill {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !row.modelData.done
                            flow: page.flow
                            text: "Connect"
                            Accessible.name: "Connect " + row.modelData.title
                            onClicked: page.flow.connectRow(row.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
