import QtQuick
import QtQuick.Controls
import Mivel.Ui

// The sources the assistant may read; each row acts at once. The mail row's set-up link sits
// under it once the accounts were looked for.
Column {
    id: page
    required property QtObject flow
    spacing: 14
    // All the rows in sight: the window's hero gives way for them.
    readonly property real neededHeight: header.height + spacing + rows.height

    Component.onCompleted: flow.refreshConnect()

    PageHeader {
        id: header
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
                SizedText {
                    objectName: "addMailText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: link.rowData.title
                    color: Graphite.withOpacity(page.flow.colours.text, link.hovered ? 0.85 : 0.6)
                    size: 12.5
                    weight: Font.Medium
                }
            }
        }
        background: null
        onClicked: page.flow.connectRow(link.rowData.id)
    }

    // A source: its picture ("connect-" + its id, when one is found) or else its symbol on a
    // tile of its tint, what it is and what it gives, then "Connected" or a "Connect" button.
    component SourceRow: Rectangle {
        id: row
        required property var rowData
        readonly property bool hasArt: rowArt.status === Image.Ready
        width: 520
        height: Math.max(48, texts.implicitHeight) + 28
        radius: 16
        color: Graphite.withOpacity(page.flow.colours.text, 0.05)
        Row {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 14
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: row.hasArt ? 48 : 42
                height: width
                Image {
                    id: rowArt
                    objectName: "connectArt"
                    anchors.fill: parent
                    visible: row.hasArt
                    source: page.flow.hasPicture("connect-" + row.rowData.id) ? "image://onboarding/connect-" + row.rowData.id : ""
                    sourceSize: Qt.size(96, 96)
                    fillMode: Image.PreserveAspectFit
                }
                Rectangle {
                    objectName: "connectTile"
                    anchors.fill: parent
                    visible: !row.hasArt
                    radius: 12
                    gradient: Gradient {
                        GradientStop { position: 0; color: Graphite.blend(row.rowData.tint, Graphite.white, 0.18) }
                        GradientStop { position: 1; color: row.rowData.tint }
                    }
                    Symbol {
                        anchors.centerIn: parent
                        name: row.rowData.symbol
                        size: 17
                        color: page.flow.colours.text
                    }
                }
            }
            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (row.hasArt ? 48 : 42) - 110 - 2 * parent.spacing
                spacing: 2
                SizedText {
                    objectName: "connectTitle"
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.rowData.title
                    color: page.flow.colours.text
                    size: 14.5
                    weight: Font.DemiBold
                }
                SizedText {
                    objectName: "connectDetail"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: row.rowData.detail
                    color: Graphite.withOpacity(page.flow.colours.text, 0.55)
                    size: 12.5
                }
            }
            Item {
                width: 110
                height: parent.height
                Row {
                    objectName: "connected"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.rowData.done
                    spacing: 4
                    readonly property color ink: row.rowData.doneText === "Connected" ? page.flow.colours.done
                                                                                       : Graphite.withOpacity(page.flow.colours.text, 0.6)
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.rowData.doneText === "Connected"
                        name: "checkmark.circle.fill"
                        size: 13
                        color: parent.ink
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        text: row.rowData.doneText
                        // Heard with the row it belongs to and what the row says.
                        Accessible.role: Accessible.StaticText
                        Accessible.name: row.rowData.title + ": " + row.rowData.doneText.toLowerCase()
                        Accessible.description: row.rowData.detail
                        color: parent.ink
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                AbstractButton {
                    id: connectButton
                    objectName: "connectButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !row.rowData.done
                    enabled: visible
                    text: "Connect"
                    hoverEnabled: true
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 7
                    bottomPadding: 7
                    Accessible.role: Accessible.Button
                    Accessible.name: "Connect " + row.rowData.title
                    Accessible.description: row.rowData.detail
                    background: Rectangle {
                        radius: height / 2
                        color: Graphite.withOpacity(page.flow.colours.text, connectButton.hovered ? 0.18 : 0.12)
                    }
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: connectButton.text
                        color: page.flow.colours.text
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    onClicked: page.flow.connectRow(row.rowData.id)
                }
            }
        }
    }

    // The rows scroll when they are more than the page holds (mail with its link, calendar,
    // AI apps and wearables under the tall hero).
    Flickable {
        id: rowsView
        objectName: "connectRows"
        anchors.horizontalCenter: parent.horizontalCenter
        width: rows.width + 28
        height: Math.max(0, page.height - header.height - page.spacing)
        contentHeight: rows.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: rowsView.contentHeight > rowsView.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        Column {
            id: rows
            x: 14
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
}
