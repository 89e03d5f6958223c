import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// What the user can do with text selected in another app: a chip naming the app with its icon
// (its close button forgets the selection), the selected text, and the actions in three equal
// columns; each button sends its instruction, and the chat puts the selection in front of it.
// A name or text cut short shows whole in its tooltip.
ColumnLayout {
    id: root

    property var chat

    readonly property var actions: [
        { title: "Rewrite", symbol: "pencil", instruction: "Rewrite the selected text to read better, same meaning and language. Reply with only the new text." },
        { title: "Fix", symbol: "checkmark.seal", instruction: "Fix spelling, grammar and punctuation in the selected text, changing nothing else. Reply with only the corrected text." },
        { title: "Translate", symbol: "globe", instruction: "Translate the selected text (to English if it isn't English, else to Arabic). Reply with only the translation." },
        { title: "Shorter", symbol: "arrow.down.right.and.arrow.up.left", instruction: "Make the selected text about half as long, keeping what matters. Reply with only the new text." },
        { title: "Explain", symbol: "questionmark.bubble", instruction: "Explain the selected text simply, in a few sentences." },
        { title: "Reply", symbol: "arrowshape.turn.up.left", instruction: "Write a reply to the selected message, in its language and tone. Reply with only the reply." }
    ]

    spacing: 6

    RowLayout {
        spacing: 6
        Layout.fillWidth: true
        AppIcon {
            objectName: "selectionAppIcon"
            size: 16
            desktopId: root.chat ? root.chat.selectionDesktopId : ""
            Layout.alignment: Qt.AlignVCenter
        }
        SizedText {
            id: chip
            objectName: "selectionChip"
            text: "Selected in " + (root.chat ? root.chat.selectionApp : "")
            size: 11.5
            font.weight: Font.DemiBold
            color: Theme.inkSoft
            elide: Text.ElideRight
            Layout.fillWidth: true
            HoverHandler { id: chipHover }
            PlainToolTip {
                text: chip.text
                visible: chip.truncated && chipHover.hovered
                delay: 700
            }
        }
        T.AbstractButton {
            objectName: "forgetSelection"
            implicitWidth: 14
            implicitHeight: 14
            hoverEnabled: true
            contentItem: ChipCloseGlyph { glyphSize: 9; color: Theme.inkSoft }
            onClicked: root.chat.forgetSelection()
            ToolTip.text: "Forget the selection"
            ToolTip.visible: hovered
            ToolTip.delay: 700
            Accessible.role: Accessible.Button
            Accessible.name: "Forget the selection"
        }
    }

    Rectangle {
        radius: 9
        color: Theme.softFill
        Layout.fillWidth: true
        implicitHeight: selected.implicitHeight + 16
        SizedText {
            id: selected
            objectName: "selectedText"
            anchors.fill: parent
            anchors.margins: 8
            text: root.chat ? root.chat.selectionText : ""
            size: 12.5
            font.weight: Font.Medium
            color: Theme.primary
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            HoverHandler { id: selectedHover }
            PlainToolTip {
                text: selected.text
                visible: selected.truncated && selectedHover.hovered
                delay: 700
            }
        }
    }

    GridLayout {
        objectName: "selectionActions"
        columns: 3
        columnSpacing: 6
        rowSpacing: 6
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        Repeater {
            model: root.actions
            GlassButton {
                required property var modelData
                objectName: "selectionAction"
                text: modelData.title
                symbol: modelData.symbol
                // Equal columns: the same small preferred width, each grown to fill its share.
                Layout.fillWidth: true
                Layout.minimumWidth: 10
                Layout.preferredWidth: 10
                onClicked: root.chat.send(modelData.instruction)
            }
        }
    }
}
