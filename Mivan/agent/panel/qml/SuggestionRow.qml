import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui

// One suggested request: a tinted icon well, the title over the subtitle, and its key
// (Ctrl and the row's number).
T.AbstractButton {
    id: root

    property string title
    property string subtitle
    property string glyph
    property string tint
    property int shortcut: 1
    signal activated()

    implicitHeight: content.implicitHeight + 12
    hoverEnabled: true
    onClicked: root.activated()

    Shortcut {
        sequence: "Ctrl+" + root.shortcut
        enabled: root.visible && root.shortcut >= 1 && root.shortcut <= 9
        onActivated: root.activated()
    }

    contentItem: Item {
        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 10

            Rectangle {
                objectName: "well"
                implicitWidth: 28
                implicitHeight: 28
                radius: 7
                gradient: Gradient {
                    GradientStop { position: 0; color: Qt.lighter(Graphite.fromHex(root.tint), 1.15) }
                    GradientStop { position: 1; color: Graphite.fromHex(root.tint) }
                }
                Symbol {
                    anchors.centerIn: parent
                    name: root.glyph
                    size: 12.5
                    font.weight: Font.DemiBold
                    color: Theme.onAccent
                }
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                SizedText {
                    objectName: "suggestionTitle"
                    text: root.title
                    size: 13.5
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                SizedText {
                    objectName: "suggestionSubtitle"
                    text: root.subtitle
                    size: 11.5
                    font.weight: Font.Medium
                    color: Theme.ink
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            Keycap { text: "Ctrl+" + root.shortcut }
        }
    }

    background: Rectangle {
        radius: 10
        color: root.hovered ? Theme.hoverFill : "transparent"
    }

    Accessible.role: Accessible.Button
    Accessible.name: root.title
}
