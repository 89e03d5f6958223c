import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui as Ui

// The composer's list of mention candidates, shown below its input row while the draft ends
// with "@" and a query that finds something: up to six rows, the first highlighted with the Tab
// key cap. A click on a row picks it. Holds no state of its own: the rows follow `mentions`
// (a MentionPickerModel), which recomputes them as the draft changes. The six rows are made
// with the picker and only shown, hidden and refilled as the candidates change, so opening the
// picker or typing a letter makes no controls.
Rectangle {
    id: root

    property QtObject mentions // MentionPickerModel: count, rowLimit, rowAt(i), pick(row)

    visible: mentions !== null && mentions.count > 0
    implicitWidth: column.implicitWidth + 8
    implicitHeight: visible ? column.implicitHeight + 8 : 0
    radius: 11
    color: Ui.Theme.softFill

    Accessible.role: Accessible.List
    Accessible.name: qsTr("Mentions")

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 4
        spacing: 1

        Repeater {
            objectName: "mentionRows"
            model: root.mentions ? root.mentions.rowLimit : 0

            delegate: AbstractButton {
                id: row

                required property int index
                // MentionRow: shown, mentionId, title, subtitle, isApp, url, desktopId
                readonly property QtObject entry: root.mentions.rowAt(index)
                readonly property bool isFirst: index === 0

                objectName: "mentionRow" + index
                visible: entry.shown
                Layout.fillWidth: true
                leftPadding: 8
                rightPadding: 8
                topPadding: 5
                bottomPadding: 5
                hoverEnabled: true
                focusPolicy: Qt.NoFocus

                Accessible.role: Accessible.Button
                Accessible.name: entry.title

                onClicked: root.mentions.pick(index)

                background: Rectangle {
                    radius: 8
                    color: row.isFirst ? Ui.Theme.chipFill : "transparent"
                }

                contentItem: RowLayout {
                    spacing: 8

                    Item {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        Ui.AppIcon {
                            objectName: "appIcon"
                            anchors.fill: parent
                            visible: row.entry.isApp
                            desktopId: row.entry.desktopId
                            size: 18
                        }
                        Ui.FileIcon {
                            objectName: "fileIcon"
                            anchors.fill: parent
                            visible: !row.entry.isApp
                            url: row.entry.isApp ? "" : row.entry.url
                            size: 18
                        }
                    }

                    Ui.SizedText {
                        objectName: "title"
                        text: row.entry.title
                        size: 12.5
                        font.weight: Font.DemiBold
                        color: Ui.Theme.primary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.maximumWidth: 220
                    }

                    Ui.SizedText {
                        objectName: "subtitle"
                        text: row.entry.subtitle
                        size: 11.5
                        font.weight: Font.Medium
                        color: Ui.Theme.ink
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                        Layout.minimumWidth: 20
                    }

                    Ui.Keycap {
                        objectName: "tabKeycap"
                        visible: row.isFirst
                        text: "\u21e5"
                    }
                }
            }
        }
    }
}
