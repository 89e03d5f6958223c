import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// A test area's page with a part made asynchronously: how it stood when the page was complete,
// and how many turns of the event loop went by before it was made.
SectionScroll {
    id: page
    property string name
    property string focusKey
    property int turns: 0
    property int statusAtStart: -1
    property int turnsBeforeMade: -1

    Timer {
        interval: 1
        repeat: true
        running: page.turnsBeforeMade < 0
        onTriggered: page.turns++
    }
    Loader {
        id: part
        objectName: "slowPart"
        asynchronous: true
        sourceComponent: Component {
            Column {
                Repeater {
                    model: 3000
                    delegate: Text { required property int index; text: "row " + index }
                }
            }
        }
        onLoaded: page.turnsBeforeMade = page.turns
    }
    Component.onCompleted: statusAtStart = part.status
}
