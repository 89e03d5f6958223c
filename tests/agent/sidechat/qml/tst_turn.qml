import QtQuick
import QtTest
import Mivel.Ui
import Mivel.SideChat

// A side chat turn: the question bubble and when the thinking indicator stands under the answer.
Item {
    id: host
    width: 388
    height: 600

    Component {
        id: turnMaker
        SideTurn {
            width: 388
            context: fixtures.answerContext()
        }
    }

    TestCase {
        name: "SideTurn"
        when: windowShown

        function make(turn) {
            const view = createTemporaryObject(turnMaker, host, { turn: turn })
            verify(view)
            return view
        }
        function dots(view) {
            return findChild(view, "sparkDots")
        }

        function test_aRunningTurnWithoutItemsThinks() {
            const view = make(fixtures.turn("Why is my Mac slow?", true))
            verify(dots(view).visible)
            compare(findChild(view, "questionText").text, "Why is my Mac slow?")
        }

        // The question at its half size, on one line in a bubble that holds all of what is drawn.
        function test_theQuestionAtItsSize() {
            const view = make(fixtures.turn("Why is my Mac slow?", false))
            const bubble = findChild(view, "question")
            const text = findChild(view, "questionText")
            fuzzyCompare(text.font.pixelSize * text.scale, 13.5, 0.01)
            compare(text.lineCount, 1)
            const drawn = text.mapToItem(bubble, 0, 0, text.contentWidth, text.contentHeight)
            verify(drawn.x + drawn.width <= bubble.width - 12 + 0.5 && drawn.y + drawn.height <= bubble.height - 8 + 0.5)
        }

        function test_aRunningToolHidesTheIndicatorUntilItFinishes() {
            const turn = fixtures.turn("Free up some space", true)
            const view = make(turn)
            fixtures.addText(turn, "Looking at your disk.")
            verify(dots(view).visible)
            const first = fixtures.addActivity(turn, "storage_overview")
            verify(!dots(view).visible)
            const second = fixtures.addActivity(turn, "find_files")
            fixtures.finish(second)
            verify(!dots(view).visible) // the first still runs
            fixtures.finish(first)
            verify(dots(view).visible)
            fixtures.setRunning(turn, false)
            verify(!dots(view).visible)
        }

        function test_aFinishedTurnNeverThinks() {
            const turn = fixtures.turn("Done?", false)
            const view = make(turn)
            verify(!dots(view).visible)
            fixtures.addText(turn, "Yes.")
            verify(!dots(view).visible)
        }

        function test_aLongQuestionWrapsKeeping52PointsFree() {
            const question = "What did I promise people this week, and which of those promises are due before Friday afternoon?\nAnd **why**?"
            const view = make(fixtures.turn(question, false))
            const bubble = findChild(view, "question")
            const text = findChild(view, "questionText")
            verify(bubble.x >= 52)
            compare(bubble.x + bubble.width, 388)
            verify(text.lineCount >= 3, "lines " + text.lineCount + " width " + text.width + " bubble " + bubble.width)
            // Shown literally: no Markdown.
            compare(text.text, question)
            verify(text.selectByMouse)
        }

        function test_aShortQuestionHugsTheTrailingEdge() {
            const view = make(fixtures.turn("Hi", false))
            const bubble = findChild(view, "question")
            compare(bubble.x + bubble.width, 388)
            verify(bubble.width < 100)
        }
    }
}
