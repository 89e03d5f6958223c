import QtQuick
import QtQuick.Controls
import Mivel.Ui

// The preferred time of day to move: four sky cards, exactly one selected.
Column {
    id: page
    required property QtObject flow
    spacing: 22

    PageHeader {
        flow: page.flow
        title: "When do you like to move?"
        subtitle: "I\u2019ll look for free time there first."
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        Repeater {
            model: page.flow.windowChoices
            SkyCard {
                required property var modelData
                objectName: "sky-" + modelData.id
                flow: page.flow
                width: 150
                text: modelData.title
                symbol: modelData.symbol
                art: "time-" + modelData.id
                colours: modelData.colours
                selected: page.flow.preferredWindow === modelData.id
                onClicked: page.flow.setPreferredWindow(modelData.id)
            }
        }
    }
}
