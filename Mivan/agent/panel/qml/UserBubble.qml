import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// The user's request: white text on violet, on the right, at least 56 free on its left; a
// waveform mark when it was spoken.
RowLayout {
    id: root

    property string text
    property bool voice: false

    spacing: 6

    Item { Layout.fillWidth: true; Layout.minimumWidth: 56 }

    Symbol {
        objectName: "voiceMark"
        visible: root.voice
        name: "waveform"
        size: 10
        font.bold: true
        color: Theme.violet
        Layout.alignment: Qt.AlignBottom
        Layout.bottomMargin: 8
        HoverHandler { id: voiceHover }
        ToolTip.text: "You said this"
        ToolTip.visible: voiceHover.hovered
    }

    Item {
        id: bubble
        implicitWidth: label.implicitWidth + 24
        implicitHeight: label.implicitHeight + 16
        Layout.maximumWidth: root.width - 62
        Layout.preferredWidth: implicitWidth

        RoundedPanel {
            anchors.fill: parent
            fill: Theme.violet
            topLeft: 16
            topRight: 16
            bottomRight: 5
            bottomLeft: 16
        }

        TextEdit {
            id: label
            objectName: "prompt"
            x: 12
            y: 8
            width: Math.min(implicitWidth, bubble.width - 24)
            text: root.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: "white"
            selectionColor: Qt.rgba(1, 1, 1, 0.35)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
