import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Agent
import Mivel.Ui

// A finished change with its Undo button and, after undo, the record that it was put back.
Item {
    id: root

    property QtObject chat      // the Chat: putBack(done)
    property QtObject doneState // the item's DoneState
    readonly property DoneCardModel model: doneModel
    readonly property bool putBack: doneModel.look === "putBack"

    implicitWidth: 360
    implicitHeight: row.implicitHeight + 4

    DoneCardModel {
        id: doneModel
        state: root.doneState
    }

    function undo() {
        if (root.chat && root.doneState && doneModel.showUndo)
            root.chat.putBack(root.doneState)
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        spacing: 10

        // The disc: green with a soft glow while the change stands, grey once put back.
        Item {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            Layout.alignment: Qt.AlignVCenter
            Rectangle {
                objectName: "glow"
                anchors.centerIn: parent
                width: 30
                height: 30
                radius: 15
                color: root.putBack ? "transparent" : CardStyle.tinted(CardStyle.green, 0.35)
                opacity: 0.6
            }
            Symbol {
                objectName: "symbol"
                anchors.centerIn: parent
                name: doneModel.symbol
                size: 26
                color: root.putBack ? CardStyle.secondaryText : CardStyle.green
                Behavior on color { ColorAnimation { duration: 300 } }
            }
        }

        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                objectName: "firstLine"
                text: doneModel.firstLine
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: CardStyle.primary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                SizedText {
                    objectName: "secondLine"
                    text: doneModel.secondLine
                    size: 11.5
                    font.weight: Font.Medium
                    color: CardStyle.secondaryText
                    elide: Text.ElideRight
                    Layout.fillWidth: !doneModel.showUndo
                }
                // between the detail and the undo; a card without a detail has only the undo
                SizedText {
                    objectName: "undoSeparator"
                    visible: doneModel.showUndo && doneModel.secondLine !== ""
                    text: "·"
                    size: 11.5
                    color: CardStyle.secondaryText
                }
                Button {
                    objectName: "undoButton"
                    visible: doneModel.showUndo
                    flat: true
                    padding: 0
                    text: qsTr("Undo Ctrl+Z")
                    contentItem: SizedText {
                        objectName: "undoLabel"
                        text: parent.text
                        size: 11.5
                        font.weight: Font.Medium
                        color: CardStyle.accent
                    }
                    Accessible.name: qsTr("Undo")
                    onClicked: root.undo()
                }
                Item { Layout.fillWidth: doneModel.showUndo }
            }
            SizedText {
                objectName: "failureLine"
                visible: doneModel.failureLine !== ""
                text: doneModel.failureLine
                size: 11.5
                font.weight: Font.Medium
                color: CardStyle.red
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
