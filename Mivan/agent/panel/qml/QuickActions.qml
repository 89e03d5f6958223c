import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// What the user can do with text selected in another app: each button sends its instruction;
// the chat puts the selection in front of it.
Flow {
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

    Repeater {
        model: root.actions
        GlassButton {
            required property var modelData
            text: modelData.title
            symbol: modelData.symbol
            onClicked: root.chat.send(modelData.instruction)
        }
    }
}
