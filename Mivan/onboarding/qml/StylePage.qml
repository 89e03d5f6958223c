import QtQuick
import Mivel.Ui

// The tone of answers, and whether to ask before acting.
Column {
    id: page
    required property QtObject flow
    spacing: 22

    PageHeader {
        flow: page.flow
        title: "How should I work with you?"
        subtitle: "You can change this any time."
    }

    Row {
        id: tones
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        Repeater {
            model: page.flow.toneChoices
            ChoiceTile {
                required property var modelData
                art: "tone-" + modelData.id
                flow: page.flow
                width: 190
                text: modelData.title
                symbol: modelData.symbol
                tint: modelData.tint
                compact: false
                selected: page.flow.tone === modelData.id
                onClicked: page.flow.setTone(modelData.id)
            }
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "When I can save you time\u2026"
            color: Graphite.withOpacity(page.flow.colours.text, 0.6)
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            Repeater {
                model: page.flow.autonomyChoices
                Pill {
                    required property var modelData
                    art: "autonomy-" + modelData.id
                    flow: page.flow
                    text: modelData.title
                    symbol: modelData.symbol
                    selected: page.flow.autonomy === modelData.id
                    onClicked: page.flow.setAutonomy(modelData.id)
                }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Most of what I do, one click puts back."
            color: Graphite.withOpacity(page.flow.colours.text, 0.4)
            font.pixelSize: 12
        }
    }
}
