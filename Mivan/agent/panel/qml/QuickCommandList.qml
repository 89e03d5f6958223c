import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// The quick commands matching a "/" draft under their header; choosing one runs it and empties
// the draft. The first row is the one Return runs: it carries the "↩" key cap and a tint
// (not for a bare "/", where Return runs nothing).
ColumnLayout {
    id: root

    required property PanelContext context

    spacing: 2

    Text {
        objectName: "quickCommandsHeader"
        textFormat: Text.PlainText
        text: root.context.quickCommandsHeader
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: Theme.primary
        opacity: 0.78
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        Layout.bottomMargin: 4
    }

    Repeater {
        model: root.context.quickCommands
        T.AbstractButton {
            id: row
            required property var modelData
            required property int index
            readonly property bool first: index === 0 && root.context.returnRunsFirstCommand
            objectName: "quickCommandRow" + index
            implicitHeight: 34
            hoverEnabled: true
            Layout.fillWidth: true
            onClicked: root.context.runQuickCommand(index)
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title
            background: Item {
                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: Theme.primary
                    opacity: row.first ? 0.10 : 0
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: row.hovered && !row.first ? Theme.hoverFill : "transparent"
                }
            }
            contentItem: RowLayout {
                spacing: 10
                Item {
                    Layout.leftMargin: 8
                    implicitWidth: 24
                    implicitHeight: 24
                    Rectangle {
                        objectName: "quickCommandIcon"
                        anchors.fill: parent
                        visible: (row.modelData.file || "").length === 0 && (row.modelData.app || "").length === 0
                        radius: 6
                        gradient: Gradient {
                            GradientStop { position: 0; color: Qt.lighter(row.modelData.tint, 1.18) }
                            GradientStop { position: 1; color: row.modelData.tint }
                        }
                        Symbol {
                            anchors.centerIn: parent
                            name: row.modelData.symbol
                            size: 11
                            color: Theme.onAccent
                        }
                    }
                    FileIcon {
                        anchors.centerIn: parent
                        visible: (row.modelData.file || "").length > 0
                        size: 24
                        url: row.modelData.fileUrl
                    }
                    AppIcon {
                        objectName: "quickCommandAppIcon"
                        anchors.centerIn: parent
                        visible: (row.modelData.app || "").length > 0
                        size: 24
                        desktopId: row.modelData.app || ""
                    }
                }
                // Title and subtitle share what the icon and the key cap leave: each at its own
                // width while both fit, both cut with "…" (and whole in a tooltip) when not.
                Text {
                    objectName: "quickCommandTitle"
                    textFormat: Text.PlainText
                    text: row.modelData.title
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.preferredWidth: implicitWidth
                    Layout.maximumWidth: implicitWidth
                    CutTip {}
                }
                SizedText {
                    objectName: "quickCommandSubtitle"
                    size: 11.5
                    text: row.modelData.subtitle
                    weight: Font.Medium
                    color: Theme.primary
                    opacity: 0.78
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.preferredWidth: implicitWidth
                }
                Keycap {
                    objectName: "returnKeycap"
                    visible: row.first
                    text: "\u21A9"
                    Layout.rightMargin: 8
                }
            }
        }
    }
}
