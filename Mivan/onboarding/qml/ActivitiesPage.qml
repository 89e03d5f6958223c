import QtQuick
import Mivel.Ui

// The kinds of movement the user enjoys, and their goals.
Column {
    id: page
    required property QtObject flow
    // Closer than the other pages: eight tiles and two rows of goals under the header.
    spacing: 16
    // All the goals in sight: the window's hero gives way for them.
    readonly property real neededHeight: implicitHeight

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

    // The goals: three columns of one width, 8 apart, rows 8 apart, each pill centred in its cell.
    Grid {
        id: goals
        objectName: "goalGrid"
        columns: 3
        columnSpacing: 8
        rowSpacing: 8
        width: parent.width
        readonly property real cell: (width - 2 * columnSpacing) / 3
        Repeater {
            model: page.flow.goalChoices
            Item {
                id: cell
                required property var modelData
                width: goals.cell
                height: goal.implicitHeight
                Pill {
                    id: goal
                    objectName: "goal-" + cell.modelData.id
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, cell.width)
                    art: "goal-" + cell.modelData.id
                    flow: page.flow
                    text: cell.modelData.title
                    symbol: cell.modelData.symbol
                    selected: page.flow.goals.indexOf(cell.modelData.id) >= 0
                    onClicked: page.flow.toggleGoal(cell.modelData.id)
                }
            }
        }
    }
}
