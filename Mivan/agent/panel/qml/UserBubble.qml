import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Panel

// The user's request: white text on violet, on the right, at least 56 free on its left; a
// waveform mark when it was spoken. The bubble is as wide as its longest line, never wider than
// the row it is given: longer text wraps. The view asks for no width of its own, so a long
// request can never widen the turn, the thread or the panel.
Item {
    id: root

    property string text
    property bool voice: false

    // Room on the left, and the voice mark with its gap when there is one.
    readonly property real leftRoom: 56 + (voice ? voiceMark.width + 6 : 0)

    implicitWidth: 0
    implicitHeight: bubble.height

    Symbol {
        id: voiceMark
        objectName: "voiceMark"
        visible: root.voice
        name: "waveform"
        size: 10
        font.bold: true
        color: Theme.violet
        anchors.right: bubble.left
        anchors.rightMargin: 6
        anchors.bottom: bubble.bottom
        anchors.bottomMargin: 8
        HoverHandler { id: voiceHover }
        ToolTip.text: "You said this"
        ToolTip.visible: voiceHover.hovered
    }

    Item {
        id: bubble
        objectName: "bubble"
        anchors.right: parent.right
        width: Math.max(24, Math.min(Math.ceil(label.implicitWidth * label.scale) + 24, root.width - root.leftRoom))
        height: label.height * label.scale + 16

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
            // 13.5 px: laid out at 14 and drawn scaled down, still selectable under the pointer.
            width: (bubble.width - 24) / scale
            scale: 13.5 / 14
            transformOrigin: Item.TopLeft
            text: root.text
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.onAccent
            selectionColor: Theme.glassLightAt(0.35)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
