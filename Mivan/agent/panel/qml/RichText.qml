import QtQuick
import Mivel.Ui
import Mivel.Panel

// An answer's text: prose in a bubble with Markdown styling, every fenced block as a code card,
// 10 apart. Fed a TextBlock (`block`), it follows the stream and redraws only the rows a piece
// changed; `text` serves a text that doesn't stream. In the thread, only the rows near its
// visible part are drawn (AnswerColumn).
AnswerColumn {
    id: root

    property PanelContext context
    property QtObject block
    property string text

    rows: AnswerRows {
        id: answerRows
        source: root.block
        secondaryColour: Theme.secondary
    }
    Binding {
        target: answerRows
        property: "text"
        value: root.text
        when: !root.block
    }

    viewport: root.context ? root.context.threadViewport : null
    margin: 400
    blockGap: 10
    Connections {
        target: root.context
        function onThreadMoved() { root.viewMoved() }
    }

    prose: Component {
        AnswerBubble { context: root.context }
    }
    code: Component {
        CodeCard { context: root.context }
    }
}
