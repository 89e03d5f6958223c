import QtQuick
import QtQuick.Controls
import Mivel.Ui

// A choice as a tile: its illustration (`art`, looked up by name) or else the symbol in its
// tint, the title and (unless compact) a detail line; selected tiles glow in their tint.
AbstractButton {
    id: tile
    required property QtObject flow
    property string symbol
    property color tint
    property string detail
    property bool compact: true
    property bool selected: false
    // The illustration's name ("area-focus"); drawn when a picture of that name is found.
    property string art
    readonly property bool hasArt: picture.status === Image.Ready
    readonly property color ink: flow.colours.text

    Accessible.role: Accessible.CheckBox
    // The button's own checked state is what screen readers hear (the accessible "checked"
    // is set from it when they attach), so it follows the choice, also a pre-picked one. A
    // click toggles it; the model decides, so it goes back to following the model.
    checkable: true
    checked: tile.selected
    onToggled: checked = Qt.binding(function() { return tile.selected })
    Accessible.name: text
    implicitHeight: compact ? 84 : 92
    hoverEnabled: true

    background: Rectangle {
        radius: 16
        color: tile.selected ? Graphite.withOpacity(tile.tint, 0.22) : Graphite.withOpacity(tile.ink, tile.hovered ? 0.09 : 0.05)
        border.width: tile.selected ? 1.5 : 1
        border.color: tile.selected ? Graphite.withOpacity(tile.tint, 0.9) : Graphite.withOpacity(tile.ink, 0.08)
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    contentItem: Column {
        spacing: 4
        topPadding: 10
        Image {
            id: picture
            objectName: "tileArt"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: tile.hasArt
            source: tile.art !== "" && tile.flow && tile.flow.hasPicture(tile.art) ? "image://onboarding/" + tile.art : ""
            width: visible ? (tile.compact ? 68 : 54) : 0
            height: width
            sourceSize: Qt.size(136, 136)
            fillMode: Image.PreserveAspectFit
            scale: tile.selected ? 1.08 : 1
            Behavior on scale { NumberAnimation { duration: 200 } }
        }
        Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !tile.hasArt
            name: tile.symbol
            size: 20
            color: tile.selected ? tile.ink : tile.tint
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: tile.text
            color: tile.ink
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: !tile.compact && tile.detail !== ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: tile.detail
            color: Graphite.withOpacity(tile.ink, 0.55)
            font.pixelSize: 11
        }
    }
}
