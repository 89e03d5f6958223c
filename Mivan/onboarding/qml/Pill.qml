import QtQuick
import QtQuick.Controls
import Mivel.Ui

// A choice as a capsule: an optional small illustration (`art`, looked up by name) or symbol,
// and the title; the selected one is filled.
AbstractButton {
    id: pill
    required property QtObject flow
    property string symbol
    property bool selected: false
    // The illustration's name ("goal-sleep"); drawn in place of the symbol when found.
    property string art
    readonly property bool hasArt: picture.status === Image.Ready
    readonly property color ink: flow.colours.text

    Accessible.role: Accessible.CheckBox
    // The button's own checked state is what screen readers hear (the accessible "checked"
    // is set from it when they attach), so it follows the choice, also a pre-picked one. A
    // click toggles it; the model decides, so it goes back to following the model.
    checkable: true
    checked: pill.selected
    onToggled: checked = Qt.binding(function() { return pill.selected })
    Accessible.name: text
    hoverEnabled: true
    leftPadding: 14
    rightPadding: 14
    topPadding: 9
    bottomPadding: 9

    background: Rectangle {
        radius: height / 2
        color: Graphite.withOpacity(pill.ink, 0.07)
        layer.enabled: Appearance.effects && pill.selected
        layer.effect: DropShadowEffect { color: Graphite.withOpacity(pill.flow.colours.shadow, 0.5); radius: 10; samples: 21 }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: pill.selected
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: pill.flow.colours.accentStart }
                GradientStop { position: 1; color: pill.flow.colours.accentEnd }
            }
        }
    }

    contentItem: Row {
        spacing: 6
        Image {
            id: picture
            objectName: "pillArt"
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.hasArt
            source: pill.art !== "" && pill.flow && pill.flow.hasPicture(pill.art) ? "image://onboarding/" + pill.art : ""
            width: visible ? 22 : 0
            height: width
            sourceSize: Qt.size(44, 44)
            fillMode: Image.PreserveAspectFit
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.symbol !== "" && !pill.hasArt
            name: pill.symbol
            size: 12
            color: pill.selected ? pill.ink : Graphite.withOpacity(pill.ink, 0.7)
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            color: pill.selected ? pill.ink : Graphite.withOpacity(pill.ink, 0.7)
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
}
