// The connections tab of the settings window: every remote service the app knows, whether it
// is connected (since when, with how many tools), whether its sign-in expired or it is not
// offered yet, and its Connect or Disconnect button. It draws a ConnectionsSettings model and
// does nothing else: statuses, controls and actions come from the model.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

Item {
    id: page

    // A ConnectionsSettings (Mivan/mcp/connectionssettings.h).
    property var connections: null

    implicitWidth: 520
    implicitHeight: content.implicitHeight + 32

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            textFormat: Text.PlainText
            objectName: "header"
            text: page.connections ? page.connections.header : ""
            font.bold: true
        }

        Repeater {
            model: page.connections

            delegate: ColumnLayout {
                id: row
                required property string serviceId
                required property string name
                required property string tint
                required property string symbol
                required property string status
                required property string control
                required property string problem
                required property string unavailable

                objectName: "row_" + serviceId
                Layout.fillWidth: true
                spacing: 6

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    Rectangle {
                        objectName: "tile"
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 8
                        color: row.tint
                        Symbol {
                            objectName: "tileSymbol"
                            anchors.centerIn: parent
                            name: row.symbol
                            size: 13
                            color: Theme.onAccent
                            font.weight: Font.DemiBold
                        }
                    }

                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            textFormat: Text.PlainText
                            objectName: "name"
                            text: row.name
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Label {
                            textFormat: Text.PlainText
                            objectName: "status"
                            Layout.fillWidth: true
                            text: row.status
                            font.pixelSize: 11
                            opacity: 0.78
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            CutTip {}
                        }
                    }

                    Item {
                        Layout.minimumWidth: 8
                    }

                    BusyIndicator {
                        objectName: "busyIndicator"
                        visible: row.control === "busy"
                        running: visible
                        implicitWidth: 22
                        implicitHeight: 22
                    }

                    Label {
                        objectName: "soonLabel"
                        visible: row.control === "soon"
                        text: "Soon"
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        opacity: 0.78
                        PlainToolTip {
                            text: row.unavailable
                            visible: soonHover.hovered
                        }
                        HoverHandler {
                            id: soonHover
                        }
                    }

                    // The glass chip and the prominent one, each a rounded rectangle of radius 8.
                    GraphiteButton {
                        objectName: "disconnectButton"
                        visible: row.control === "disconnect"
                        text: "Disconnect"
                        cornerRadius: 8
                        onClicked: page.connections.disconnectService(row.serviceId)
                    }

                    GraphiteButton {
                        objectName: "connectButton"
                        visible: row.control === "connect" || row.control === "connectAgain"
                        text: row.control === "connectAgain" ? "Connect again" : "Connect"
                        prominent: true
                        cornerRadius: 8
                        onClicked: page.connections.connectService(row.serviceId)
                    }
                }

                Label {
                    textFormat: Text.PlainText
                    objectName: "problem"
                    Layout.fillWidth: true
                    visible: row.problem !== ""
                    text: row.problem
                    color: Theme.orange
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                }
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "footer"
            Layout.fillWidth: true
            text: page.connections ? page.connections.footer : ""
            font.pixelSize: 11
            opacity: 0.78
            wrapMode: Text.WordWrap
        }
    }
}
