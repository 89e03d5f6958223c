import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// The answer needs the web: why, and one button that turns web access on for the chat and
// asks the same question again.
Rectangle {
    id: root

    required property PanelContext context
    property string itemId
    property string why
    property bool done: false

    implicitHeight: row.implicitHeight + 20
    radius: 14
    color: Theme.softFill

    RowLayout {
        id: row
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 10

        Rectangle {
            implicitWidth: 32
            implicitHeight: 32
            radius: 9
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.lighter(Theme.sky, 1.15) }
                GradientStop { position: 1; color: Theme.sky }
            }
            Symbol { anchors.centerIn: parent; name: "globe"; size: 15; font.weight: Font.DemiBold; color: Theme.onAccent }
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: "This needs the web"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.primary
            }
            SizedText {
                objectName: "why"
                text: root.why
                size: 11.5
                font.weight: Font.Medium
                color: Theme.ink
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Item { Layout.minimumWidth: 6 }
        GlassButton {
            objectName: "askButton"
            text: root.done ? "Web on" : "Turn on Web and ask again"
            symbol: root.done ? "checkmark" : "arrow.clockwise"
            prominent: true
            enabled: !root.done && !root.context.running
            onClicked: {
                if (root.done)
                    return
                // Without a turn holding the card nothing changes.
                if (root.context.askAgainWithWeb(root.itemId))
                    root.done = true
            }
        }
    }
}
