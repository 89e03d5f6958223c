import QtQuick
import Mivel.Ui

// Where the assistant should help; health adds the movement steps.
Column {
    id: page
    required property QtObject flow
    spacing: 22

    PageHeader {
        flow: page.flow
        title: "Where should I help?"
        subtitle: "Pick everything you\u2019d like off your mind. I\u2019ll learn the rest."
    }

    Grid {
        id: grid
        columns: 3
        columnSpacing: 10
        // Three rows of tiles under the header, above the bottom bar.
        rowSpacing: 7
        width: parent.width
        readonly property real cell: (width - 2 * columnSpacing) / 3
        // Every tile as tall as the tallest, so the rows line up.
        readonly property real tallest: {
            let h = 0
            for (let i = 0; i < children.length; ++i)
                h = Math.max(h, children[i].implicitHeight)
            return h
        }
        Repeater {
            model: page.flow.areaChoices
            ChoiceTile {
                required property var modelData
                art: "area-" + modelData.id
                flow: page.flow
                width: grid.cell
                height: grid.tallest
                text: modelData.title
                detail: modelData.detail
                symbol: modelData.symbol
                tint: modelData.tint
                compact: false
                selected: page.flow.areas.indexOf(modelData.id) >= 0
                onClicked: page.flow.toggleArea(modelData.id)
            }
        }
    }
}
