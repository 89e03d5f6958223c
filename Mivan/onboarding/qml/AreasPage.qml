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
        spacing: 10
        width: parent.width
        readonly property real cell: (width - 2 * spacing) / 3
        Repeater {
            model: page.flow.areaChoices
            ChoiceTile {
                required property var modelData
                art: "area-" + modelData.id
                flow: page.flow
                width: grid.cell
                implicitHeight: 76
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
