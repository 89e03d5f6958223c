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
            AbstractButton {
                id: card
                required property var modelData
                readonly property bool selected: page.flow.preferredWindow === modelData.id
                width: 150
                height: 150
                text: modelData.title
                Accessible.role: Accessible.RadioButton
                // The button's own checked state is what screen readers hear (the accessible "checked"
                // is set from it when they attach), so it follows the choice, also a pre-picked one. A
                // click toggles it; the model decides, so it goes back to following the model.
                checkable: true
                checked: card.selected
                onToggled: checked = Qt.binding(function() { return card.selected })
                Accessible.name: text
                scale: selected ? 1.04 : 1
                Behavior on scale { NumberAnimation { duration: 200 } }
                background: Rectangle {
                    radius: 20
                    opacity: card.selected ? 1 : 0.55
                    border.width: card.selected ? 2 : 0
                    border.color: page.flow.colours.text
                    gradient: Gradient {
                        GradientStop { position: 0; color: card.modelData.colours[0] }
                        GradientStop { position: 0.5; color: card.modelData.colours[1] }
                        GradientStop { position: 1; color: card.modelData.colours[2] }
                    }
                }
                contentItem: Column {
                    spacing: 10
                    topPadding: 34
                    Symbol {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: card.modelData.symbol
                        size: 30
                        color: page.flow.colours.text
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: card.text
                        color: page.flow.colours.text
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
                onClicked: page.flow.setPreferredWindow(modelData.id)
            }
        }
    }
}
