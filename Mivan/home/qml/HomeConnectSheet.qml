import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Home

// The connect sheet: one found thing, step by step to a device the home controls. `sheet` is the
// HomeConnectSheet; the page makes one for the thing a found card's Connect names, shows this in
// a modal Popup of its own, calls sheet.look() when it opens and closes it on the sheet's closed().
Rectangle {
    id: root

    property var sheet: null
    readonly property string step: sheet ? sheet.step : ""

    objectName: "homeConnectSheet"
    implicitWidth: 440
    implicitHeight: column.implicitHeight + 44
    color: Graphite.surface

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 22
        spacing: 14

        RowLayout {
            spacing: 12
            Rectangle {
                implicitWidth: 40; implicitHeight: 40; radius: 11
                color: Graphite.withOpacity(HomeLook.connectable, 0.16)
                Symbol { anchors.centerIn: parent; name: root.sheet ? root.sheet.symbol : ""; size: 18; color: HomeLook.connectable }
            }
            ColumnLayout {
                spacing: 1
                Text {
                    textFormat: Text.PlainText
                    text: root.sheet ? root.sheet.title : ""; maximumLineCount: 1; elide: Text.ElideRight
                    CutTip {}
                    font.pixelSize: 17; font.weight: Font.DemiBold; color: Graphite.text
                }
                Text { textFormat: Text.PlainText; text: root.sheet ? root.sheet.label : ""; font.pixelSize: 12; color: Graphite.textTertiary }
            }
        }

        RowLayout {
            visible: root.step === "asking" || root.step === "firstStep" || root.step === "failed"
            Layout.fillWidth: true
            spacing: 10
            Spinner { visible: root.step === "asking"; size: 16 }
            // Why it failed is drawn as an error: a warning mark, in the warning ink.
            Symbol {
                objectName: "connectMark"
                visible: root.step === "failed"
                name: "exclamationmark.triangle.fill"
                size: 14
                color: Graphite.warn
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
            }
            Text {
                textFormat: Text.PlainText
                objectName: "connectMessage"
                Layout.fillWidth: true
                text: root.sheet ? root.sheet.message : ""
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: root.step === "failed" ? Graphite.warn : Graphite.textSecondary
                Accessible.role: Accessible.StaticText
                Accessible.name: root.step === "failed" ? "Error: " + text : text
            }
        }

        ColumnLayout {
            visible: root.step === "code"
            spacing: 8
            Text { text: "Type the code shown on your TV."; font.pixelSize: 14; color: Graphite.textSecondary }
            TextField {
                objectName: "codeField"
                placeholderText: "Code"
                Accessible.name: "Code"
                font.pixelSize: 16; font.weight: Font.Medium
                text: root.sheet ? root.sheet.code : ""
                onTextEdited: root.sheet.code = text
                onAccepted: root.sheet.submitCode()
            }
        }

        ColumnLayout {
            visible: root.step === "naming"
            Layout.fillWidth: true
            spacing: 8
            Text {
                textFormat: Text.PlainText
                visible: root.sheet !== null && root.sheet.deviceCount >= 2
                text: root.sheet ? root.sheet.deviceCount + " lights found, with the rooms they already have." : ""
                font.pixelSize: 14; color: Graphite.textSecondary
            }
            TextField {
                visible: root.sheet !== null && root.sheet.deviceCount < 2
                Layout.fillWidth: true
                placeholderText: "Name"; Accessible.name: "Name"
                text: root.sheet ? root.sheet.name : ""
                onTextEdited: root.sheet.name = text
            }
            TextField {
                visible: root.sheet !== null && root.sheet.deviceCount < 2
                Layout.fillWidth: true
                placeholderText: "Living room"; Accessible.name: "Room"
                text: root.sheet ? root.sheet.room : ""
                onTextEdited: root.sheet.room = text
            }
            Row {
                visible: root.sheet !== null && root.sheet.deviceCount < 2 && root.sheet.rooms.length > 0
                spacing: 6
                Repeater {
                    model: root.sheet ? root.sheet.rooms : []
                    delegate: GraphiteButton {
                        required property string modelData
                        controlSize: Graphite.Small
                        text: modelData
                        onClicked: root.sheet.room = modelData
                    }
                }
            }
            // Why the device couldn't be kept: an error, with its warning mark.
            RowLayout {
                visible: root.sheet !== null && root.sheet.message.length > 0
                Layout.fillWidth: true
                spacing: 6
                Symbol {
                    objectName: "savingMark"
                    name: "exclamationmark.triangle.fill"
                    size: 13
                    color: Graphite.bad
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "savingProblem"
                    Layout.fillWidth: true
                    text: root.sheet ? root.sheet.message : ""
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13; color: Graphite.bad
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Error: " + text
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            GraphiteButton { text: root.sheet ? root.sheet.closeTitle : "Cancel"; onClicked: root.sheet.cancel() }
            GraphiteButton {
                objectName: "connectAction"
                visible: root.sheet !== null && root.sheet.actionTitle.length > 0
                prominent: root.step !== "failed"
                enabled: root.sheet !== null && root.sheet.canAct
                text: root.sheet ? root.sheet.actionTitle : ""
                onClicked: root.sheet.act()
            }
        }
    }
}
