import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Agent
import Mivel.Ui

// A disk's free space with a usage bar.
Rectangle {
    id: root

    property var storage: ({}) // {"volume", "total", "available"}
    readonly property StorageCardModel model: storageModel

    implicitWidth: 360
    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: CardStyle.cardFill

    StorageCardModel {
        id: storageModel
        storage: root.storage
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        Rectangle {
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            radius: 8
            color: CardStyle.tinted(CardStyle.accent, 0.15)
            Symbol { anchors.centerIn: parent; name: "internaldrive.fill"; size: 14; color: CardStyle.accent }
        }

        ColumnLayout {
            spacing: 6
            Layout.fillWidth: true
            RowLayout {
                Layout.fillWidth: true
                Label {
                    textFormat: Text.PlainText
                    objectName: "volume"
                    text: storageModel.volume
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: CardStyle.primary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                SizedText {
                    objectName: "freeText"
                    text: storageModel.freeText
                    size: 11.5
                    font.weight: Font.Medium
                    color: CardStyle.secondaryText
                }
            }
            Rectangle {
                id: track
                objectName: "track"
                Layout.fillWidth: true
                implicitHeight: 6
                radius: 3
                color: CardStyle.barTrack
                Rectangle {
                    objectName: "fill"
                    height: parent.height
                    width: parent.width * storageModel.fraction
                    radius: 3
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop {
                            position: 0
                            color: storageModel.nearlyFull ? CardStyle.red : CardStyle.accent
                        }
                        GradientStop {
                            position: 1
                            color: storageModel.nearlyFull ? CardStyle.orange : CardStyle.tinted(CardStyle.accent, 0.7)
                        }
                    }
                }
            }
        }
    }
}
