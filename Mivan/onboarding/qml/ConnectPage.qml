import QtQuick
import QtQuick.Controls
import Mivel.Ui

// The sources the assistant may read; each row acts at once. The mail row's set-up link sits
// under it once the accounts were looked for.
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

    component AddLink: AbstractButton {
        id: link
        required property var rowData
        width: 520
        height: 28
        hoverEnabled: true
        Accessible.role: Accessible.Link
        Accessible.name: link.rowData.title
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: link.rowData.symbol
                    size: 14
                    color: Graphite.withOpacity(page.flow.colours.text, link.hovered ? 0.85 : 0.6)
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: link.rowData.title
                    color: Graphite.withOpacity(page.flow.colours.text, link.hovered ? 0.85 : 0.6)
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
            }
        }
        background: null
        onClicked: page.flow.connectRow(link.rowData.id)
    }

    component SourceRow: Rectangle {
        id: row
        required property var rowData
        width: 520
        height: 56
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
                color: Graphite.withOpacity(row.rowData.tint, 0.25)
                Symbol {
                    anchors.centerIn: parent
                    name: row.rowData.symbol
                    size: 18
                    color: row.rowData.tint
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 36 - 120 - 2 * parent.spacing
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.rowData.title
                    color: page.flow.colours.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: row.rowData.detail
                    color: Graphite.withOpacity(page.flow.colours.text, 0.55)
                    font.pixelSize: 12
                }
            }
            Item {
                width: 120
                height: parent.height
                Text {
                    textFormat: Text.PlainText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.rowData.done
                    text: row.rowData.doneText
                    // Heard with the row it belongs to and what the row says.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.rowData.title + ": " + row.rowData.doneText.toLowerCase()
                    Accessible.description: row.rowData.detail
                    color: row.rowData.doneText === "Connected" ? page.flow.colours.done
                                                                : Graphite.withOpacity(page.flow.colours.text, 0.6)
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Pill {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.rowData.done
                    flow: page.flow
                    text: "Connect"
                    // An action, not a choice: a plain button to screen readers.
                    checkable: false
                    Accessible.role: Accessible.Button
                    Accessible.name: "Connect " + row.rowData.title
                    Accessible.description: row.rowData.detail
                    onClicked: page.flow.connectRow(row.rowData.id)
                }
            }
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: page.flow.connectRows
            Loader {
                id: slot
                required property var modelData
                sourceComponent: slot.modelData.link ? linkRow : sourceRow
                Component {
                    id: linkRow
                    AddLink { rowData: slot.modelData }
                }
                Component {
                    id: sourceRow
                    SourceRow { rowData: slot.modelData }
                }
            }
        }
    }
}
