import QtQuick
import Mivel.Ui

// What the user does, and whether they sit or stand.
Column {
    id: page
    required property QtObject flow
    spacing: 22

    PageHeader {
        flow: page.flow
        title: page.flow.jobTitle
        subtitle: "So I know what your days look like."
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
            model: page.flow.jobChoices
            ChoiceTile {
                required property var modelData
                art: "job-" + modelData.id
                flow: page.flow
                width: grid.cell
                height: grid.tallest
                text: modelData.title
                symbol: modelData.symbol
                tint: modelData.tint
                compact: true
                selected: page.flow.job === modelData.id
                onClicked: page.flow.setJob(modelData.id)
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        Repeater {
            model: page.flow.postureChoices
            Pill {
                required property var modelData
                art: "posture-" + modelData.id
                flow: page.flow
                text: modelData.title
                symbol: modelData.symbol
                selected: page.flow.posture === modelData.id
                onClicked: page.flow.setPosture(modelData.id)
            }
        }
    }
}
