import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// An answer's text: prose in a bubble with Markdown styling, every fenced block as a code card,
// 10 apart. Fed a TextBlock (`block`), it follows the stream and redraws only the rows a piece
// changed; `text` serves a text that doesn't stream.
Column {
    id: root

    property PanelContext context
    property QtObject block
    property string text

    spacing: 0

    AnswerRows {
        id: rows
        source: root.block
        secondaryColour: Theme.secondary
    }
    Binding {
        target: rows
        property: "text"
        value: root.text
        when: !root.block
    }

    Repeater {
        model: rows
        delegate: Item {
            id: row
            required property int index
            required property string kind
            required property string html
            required property string lang
            required property string code
            required property bool first
            required property bool last
            // Blocks are 10 apart; the stretches of one prose bubble touch.
            readonly property real gap: first && index > 0 ? 10 : 0
            width: root.width
            height: gap + (loader.item ? loader.item.implicitHeight : 0)

            Loader {
                id: loader
                y: row.gap
                width: row.width
                sourceComponent: row.kind === "code" ? codeRow : proseRow
            }

            Component {
                id: proseRow
                AnswerBubble {
                    context: root.context
                    html: row.html
                    first: row.first
                    last: row.last
                }
            }
            Component {
                id: codeRow
                CodeCard {
                    context: root.context
                    lang: row.lang
                    code: row.code
                }
            }
        }
    }
}
