import QtQuick
import QtQuick.Controls
import Mivel.Ui

// A tall card for a time of day to move: its sky as a gradient of `colours` (top to bottom; the
// second one also colours the glow of a selected card), its symbol floating slowly up and down
// while the card is shown, and its title. Selected: full strength, a white edge and a glow.
AbstractButton {
    id: card

    // The onboarding model: whether the scene's picture is there.
    property QtObject flow: null
    property string symbol
    // Colour texts or colours, top to bottom; at least two.
    property var colours: []
    property bool selected: false
    // The scene's name ("time-lunch"): when a picture of that name is found it fills the card
    // under a dark fade, the title at the bottom and no symbol.
    property string art
    readonly property bool hasArt: scene.status === Image.Ready
    // Turns true once the card is shown; the float runs back and forth from then on.
    property bool drift: false

    // The middle of the sky: the middle colour of three, else halfway between top and bottom.
    function middle() {
        if (colours.length > 2)
            return colours[Math.floor(colours.length / 2)]
        if (colours.length < 2)
            return colours.length > 0 ? colours[0] : "transparent"
        const a = colours[0], b = colours[1]
        return Graphite.blend(a, b, 0.5)
    }

    readonly property color glowColour: colours.length > 1 ? colours[1] : "transparent"

    implicitWidth: 150
    implicitHeight: 170
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    // The button's own checked state is what screen readers hear (the accessible "checked" is
    // set from it when they attach), so it follows the choice, also a pre-picked one. A click
    // toggles it; the caller decides, so it goes back to following `selected`.
    checkable: true
    checked: card.selected
    onToggled: checked = Qt.binding(function() { return card.selected })

    scale: selected ? 1.05 : 1
    Behavior on scale { SpringAnimation { spring: 4; damping: 0.35; epsilon: 0.002 } }

    Component.onCompleted: drift = true

    // The float: the symbol 4 points up and 4 down, 4 s each way, for as long as the card is shown.
    property real floatOffset: -4
    SequentialAnimation on floatOffset {
        running: card.drift && card.visible
        loops: Animation.Infinite
        NumberAnimation { from: -4; to: 4; duration: 4000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 4; to: -4; duration: 4000; easing.type: Easing.InOutQuad }
    }

    background: Item {
        RectangularGlowEffect {
            anchors.fill: parent
            glowRadius: 18
            cornerRadius: 20
            color: card.glowColour
            opacity: card.selected ? 0.6 : 0
            Behavior on opacity { NumberAnimation { duration: 250 } }
        }
        Item {
            objectName: "scene"
            anchors.fill: parent
            visible: card.hasArt
            opacity: card.selected ? 1 : 0.55
            Behavior on opacity { NumberAnimation { duration: 250 } }
            // Rounded through the mask, and slowly zooming inside it, where effects are drawn;
            // where not, the picture comes with its corners already cut round, and stays still.
            layer.enabled: card.hasArt && Appearance.effects
            layer.effect: OpacityMaskEffect { maskSource: sceneMask }
            Image {
                id: scene
                objectName: "scenePicture"
                anchors.fill: parent
                source: card.art !== "" && card.flow && card.flow.hasPicture(card.art)
                        ? "image://onboarding/" + card.art + (Appearance.effects ? "" : "?corners=" + 2 * sceneMask.radius) : ""
                sourceSize: Qt.size(2 * card.width, 2 * card.height)
                fillMode: Image.PreserveAspectCrop
                scale: card.drift && Appearance.effects ? 1 + 0.04 * (1 + card.floatOffset / 4) : 1
            }
            Rectangle {
                anchors.fill: parent
                radius: sceneMask.radius
                gradient: Gradient {
                    GradientStop { position: 0.5; color: "transparent" }
                    GradientStop { position: 1; color: Theme.shadowAt(0.65) }
                }
            }
        }
        Rectangle {
            id: sceneMask
            anchors.fill: parent
            radius: 20
            visible: false
        }
        Rectangle {
            objectName: "sky"
            anchors.fill: parent
            visible: !card.hasArt
            radius: 20
            opacity: card.selected ? 1 : 0.45
            Behavior on opacity { NumberAnimation { duration: 250 } }
            gradient: Gradient {
                GradientStop { position: 0; color: card.colours.length > 0 ? card.colours[0] : "transparent" }
                GradientStop { position: 0.5; color: card.middle() }
                GradientStop { position: 1; color: card.colours.length > 0 ? card.colours[card.colours.length - 1] : "transparent" }
            }
        }
        Rectangle {
            objectName: "edge"
            anchors.fill: parent
            radius: 20
            color: "transparent"
            border.width: card.selected ? 2 : 1
            border.color: Theme.glassLightAt(card.selected ? 0.9 : 0.1)
        }
    }

    contentItem: Item {
        Column {
            anchors.centerIn: card.hasArt ? undefined : parent
            anchors.bottom: card.hasArt ? parent.bottom : undefined
            anchors.bottomMargin: card.hasArt ? 14 : 0
            width: parent.width
            spacing: 10
            Symbol {
                objectName: "skySymbol"
                visible: !card.hasArt
                anchors.horizontalCenter: parent.horizontalCenter
                name: card.symbol
                size: 34
                color: Theme.onAccent
                transform: Translate { y: card.floatOffset }
            }
            Text {
                objectName: "skyTitle"
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: card.text
                color: Theme.onAccent
                font.pixelSize: 14
                font.weight: Font.DemiBold
                layer.enabled: Appearance.effects
                layer.effect: DropShadowEffect { color: Theme.shadowAt(0.6); radius: 6; samples: 13 }
            }
        }
    }
}
