import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Home

// "On your network": what the last scan found that this computer doesn't control yet, the
// connectable things first with Connect, the others with why they are left alone. `card` is the
// FoundCardModel; the page hears its connectRequested. The page places it in its rooms part,
// below the instruments, full width.
Rectangle {
    id: root

    property var card: null
    readonly property var rows: card ? card.rows : []

    objectName: "foundCard"
    implicitHeight: column.implicitHeight + 40
    radius: 22
    color: Graphite.raised
    border.color: Graphite.edge

    ColumnLayout {
        id: column
        anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
        anchors.leftMargin: 24; anchors.rightMargin: 24; anchors.topMargin: 20
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            Text { text: "On your network"; font.pixelSize: 16; font.weight: Font.DemiBold; color: Graphite.text }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            SizedText {
                objectName: "foundStatus"
                text: root.card ? root.card.status : ""
                size: 12.5; color: Graphite.textTertiary
            }
        }

        SizedText {
            objectName: "foundEmpty"
            visible: root.rows.length === 0
            Layout.fillWidth: true
            topPadding: 12; bottomPadding: 12
            text: "Nothing answered. Is this computer on your home Wi-Fi? Some routers keep devices from seeing each other (a guest network does)."
            wrapMode: Text.WordWrap
            size: 13.5; color: Graphite.textTertiary
            Rectangle { width: parent.width; height: 1; color: Graphite.hairline }
        }

        Repeater {
            model: root.rows
            delegate: Item {
                id: row
                required property var modelData
                required property int index
                Layout.fillWidth: true
                implicitHeight: line.implicitHeight + 24
                Rectangle { width: parent.width; height: 1; color: Graphite.hairline }
                RowLayout {
                    id: line
                    anchors.left: parent.left; anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Rectangle {
                        implicitWidth: 32; implicitHeight: 32; radius: 9
                        color: row.modelData.connectable ? Graphite.withOpacity(HomeLook.connectable, 0.16)
                                                         : Graphite.withOpacity(Graphite.text, 0.05)
                        Symbol {
                            anchors.centerIn: parent
                            name: row.modelData.symbol; size: 14
                            color: row.modelData.connectable ? HomeLook.connectable : HomeLook.zinc
                        }
                    }
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.modelData.title; elide: Text.ElideRight; maximumLineCount: 1
                            CutTip {}
                            font.pixelSize: 14; font.weight: Font.DemiBold
                            color: row.modelData.connectable ? Graphite.text : Graphite.textSecondary
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.modelData.detail; elide: Text.ElideRight; maximumLineCount: 1
                            CutTip {}
                            font.pixelSize: 12; color: Graphite.textTertiary
                        }
                    }
                    GraphiteButton {
                        visible: row.modelData.connectable
                        prominent: true
                        text: "Connect"
                        Accessible.name: "Connect " + row.modelData.title
                        onClicked: root.card.connectRow(row.index)
                    }
                    SizedText {
                        objectName: "foundReason"
                        visible: !row.modelData.connectable
                        text: row.modelData.reason
                        maximumLineCount: 1
                        size: 12.5; color: Graphite.textTertiary
                    }
                }
            }
        }
    }
}
