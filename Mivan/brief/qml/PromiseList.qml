import QtQuick
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health
import Mivel.Brief

// A titled list of the promises the user made, for the dashboard's pages: the heading (`title`,
// "What you said you'd do · last 14 days") over a card of one promise row per promise, in the
// list's order, from a PromiseListModel (`list`). The rows settle themselves (no undo here); an
// empty list shows the heading over an empty card.
Column {
    id: root

    property string title
    property var list: null // PromiseListModel
    readonly property var rows: list ? list.rows : []

    objectName: "promiseList"
    spacing: 16

    SectionTitle {
        objectName: "promiseListTitle"
        width: root.width
        title: root.title
        detail: "What you said you'd do · last 14 days"
        symbol: "quote.opening"
        tint: Theme.violet
    }

    PageCard {
        objectName: "promiseListCard"
        width: root.width
        radius: 24
        padding: 18
        implicitHeight: stack.implicitHeight + 2 * padding
        Column {
            id: stack
            width: parent.width
            spacing: 4
            Repeater {
                model: root.rows
                // The pages are dark whatever the desktop's look: the rows read in the dark one.
                delegate: BriefPromiseRow {
                    required property var modelData
                    width: stack.width
                    row: modelData
                    light: false
                }
            }
        }
    }
}
