import QtQuick
import Mivel.Ui

// The kinds of movement the user enjoys, and their goals.
Column {
    id: page
    required property QtObject flow
    // Closer than the other pages: eight tiles and two rows of goals under the header.
    spacing: 16

    PageHeader {
        flow: page.flow
        title: "What do you enjoy?"
        subtitle: "On good days I\u2019ll suggest these; on tired days, something gentler."
    }

    Grid {
        id: grid
        columns: 4
        spacing: 10
        width: parent.width
        readonly property real cell: (width - 3 * spacing) / 4
        // Every tile as tall as the tallest, so the rows line up.
        readonly property real tallest: {
            let h = 0
            for (let i = 0; i < children.length; ++i)
                h = Math.max(h, children[i].implicitHeight)
            return h
        }
        Repeater {
            model: page.flow.activityChoices
            ChoiceTile {
                required property var modelData
                art: "move-" + modelData.id
                flow: page.flow
                width: grid.cell
                height: grid.tallest
                text: modelData.title
                symbol: modelData.symbol
                tint: modelData.tint
                selected: page.flow.activities.indexOf(modelData.id) >= 0
                onClicked: page.flow.toggleActivity(modelData.id)
            }
        }
    }

    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: page.flow.goalChoices
            Pill {
                required property var modelData
                art: "goal-" + modelData.id
                flow: page.flow
                text: modelData.title
                symbol: modelData.symbol
                selected: page.flow.goals.indexOf(modelData.id) >= 0
                onClicked: page.flow.toggleGoal(modelData.id)
            }
        }
    }
}
