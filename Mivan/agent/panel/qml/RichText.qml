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

    // Where this answer is in the thread's visible area: rows far outside it are not drawn (they
    // keep their place), so a long answer costs each frame only what is on screen.
    readonly property real margin: 400
    // Outside a thread (or before one is measured) everything is drawn.
    property real viewTop: 0
    property real viewHeight: 1e12
    function measureView() {
        const viewport = root.context ? root.context.threadViewport : null
        if (!viewport || !root.visible) {
            viewTop = 0
            viewHeight = 1e12
            return
        }
        viewTop = root.mapToItem(viewport, 0, 0).y
        viewHeight = viewport.height
    }
    Connections {
        target: root.context
        function onThreadMoved() { root.measureView() }
    }
    onHeightChanged: measureView()
    Component.onCompleted: measureView()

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
                visible: root.viewTop + row.y + row.height >= -root.margin
                         && root.viewTop + row.y <= root.viewHeight + root.margin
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
