import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Mivel.Ui

// A choice as a tile: its illustration (`art`, looked up by name) or else its symbol on a disc
// of its tint, the title and an optional detail line. Compact tiles are centred and taller;
// regular ones lead. A chosen tile grows a little, glows and carries a check mark; the tile
// leans a few degrees towards the pointer.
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
    // The pointer's place over the tile, as fractions of a 160 × 110 tile from its middle.
    property point tilt: Qt.point(0, 0)
    Behavior on tilt { PropertyAnimation { duration: 300; easing.type: Easing.OutCubic } }
    readonly property real turnAcross: tilt.x * 8
    readonly property real turnUp: -tilt.y * 8

    Accessible.role: Accessible.CheckBox
    // The button's own checked state is what screen readers hear (the accessible "checked"
    // is set from it when they attach), so it follows the choice, also a pre-picked one. A
    // click toggles it; the model decides, so it goes back to following the model.
    checkable: true
    checked: tile.selected
    onToggled: checked = Qt.binding(function() { return tile.selected })
    Accessible.name: text
    hoverEnabled: true
    padding: 14
    implicitWidth: 160
    implicitHeight: Math.max(compact ? 108 : 0, implicitContentHeight + topPadding + bottomPadding)

    scale: selected ? 1.03 : 1
    Behavior on scale { SpringAnimation { spring: 5; damping: 0.3; epsilon: 0.001 } }
    HoverHandler {
        id: pointer
        onPointChanged: if (hovered) tile.tilt = Qt.point(point.position.x / 160 - 0.5, point.position.y / 110 - 0.5)
        onHoveredChanged: if (!hovered) tile.tilt = Qt.point(0, 0)
    }

    // The lean turns what is drawn, not the tile: the pointer is read over a tile that stays
    // flat, so at its very edge the turn can't push the pointer out and back in.
    component Lean: Rotation {
        required property Item face
        origin.x: tile.width / 2 - face.x
        origin.y: tile.height / 2 - face.y
    }

    background: Item {
        id: backFace
        transform: [
            Lean {
                face: backFace
                axis { x: 0; y: 1; z: 0 }
                angle: tile.turnAcross
            },
            Lean {
                face: backFace
                axis { x: 1; y: 0; z: 0 }
                angle: tile.turnUp
            }
        ]
        Rectangle {
            objectName: "tileFill"
            anchors.fill: parent
            radius: 18
            color: Graphite.withOpacity(tile.ink, tile.selected ? 0.11 : tile.hovered ? 0.07 : 0.045)
            border.width: tile.selected ? 0 : 1
            border.color: Graphite.withOpacity(tile.ink, 0.08)
            Behavior on color { ColorAnimation { duration: 200 } }
        }
        // The chosen tile's edge: 1.6 points, from its tint at the top leading corner to pink.
        GradientEdge {
            objectName: "tileEdge"
            anchors.fill: parent
            visible: tile.selected
            radius: 18
            edgeWidth: 1.6
            from: tile.tint
            to: Theme.pink
        }
        // The check mark of a chosen tile, top trailing, white on the tint.
        Item {
            objectName: "tileCheck"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            width: 15
            height: 15
            scale: tile.selected ? 1 : 0
            opacity: tile.selected ? 1 : 0
            visible: opacity > 0
            Behavior on scale { NumberAnimation { duration: 220; easing.type: Easing.OutBack } }
            Behavior on opacity { NumberAnimation { duration: 180 } }
            // A path, not a round rectangle: the tile's lean draws a rectangle's rounded
            // quarters with seams between them.
            Shape {
                anchors.fill: parent
                layer.enabled: true
                layer.samples: 4
                layer.smooth: true
                ShapePath {
                    strokeWidth: -1
                    fillColor: tile.tint
                    PathAngleArc { centerX: 7.5; centerY: 7.5; radiusX: 7.5; radiusY: 7.5; startAngle: 0; sweepAngle: 360 }
                }
            }
            Symbol {
                anchors.centerIn: parent
                name: "checkmark"
                size: 11
                color: Graphite.white
            }
        }
    }

    contentItem: Column {
        id: frontFace
        spacing: tile.compact ? 10 : 8
        transform: [
            Lean {
                face: frontFace
                axis { x: 0; y: 1; z: 0 }
                angle: tile.turnAcross
            },
            Lean {
                face: frontFace
                axis { x: 1; y: 0; z: 0 }
                angle: tile.turnUp
            }
        ]
        Item {
            objectName: "tilePicture"
            anchors.horizontalCenter: tile.compact ? parent.horizontalCenter : undefined
            width: tile.hasArt ? (tile.compact ? 68 : 54) : (tile.compact ? 46 : 38)
            height: width
            Image {
                id: picture
                objectName: "tileArt"
                anchors.fill: parent
                visible: tile.hasArt
                source: tile.art !== "" && tile.flow && tile.flow.hasPicture(tile.art) ? "image://onboarding/" + tile.art : ""
                sourceSize: Qt.size(136, 136)
                fillMode: Image.PreserveAspectFit
                smooth: true
                scale: tile.selected ? 1.08 : 1
                Behavior on scale { SpringAnimation { spring: 5; damping: 0.3; epsilon: 0.001 } }
                layer.enabled: Appearance.effects && tile.selected
                layer.effect: DropShadowEffect { color: Graphite.withOpacity(tile.tint, 0.6); radius: 14; samples: 29 }
            }
            Rectangle {
                objectName: "tileDisc"
                anchors.fill: parent
                visible: !tile.hasArt
                radius: width / 2
                gradient: Gradient {
                    GradientStop { position: 0; color: Graphite.blend(tile.tint, Graphite.white, 0.18) }
                    GradientStop { position: 1; color: tile.tint }
                }
                layer.enabled: Appearance.effects
                layer.effect: DropShadowEffect {
                    color: Graphite.withOpacity(tile.tint, tile.selected ? 0.8 : 0.3)
                    radius: tile.selected ? 14 : 6
                    samples: 29
                }
                Symbol {
                    anchors.centerIn: parent
                    name: tile.symbol
                    size: tile.compact ? 20 : 17
                    color: Graphite.white
                }
            }
        }
        Column {
            width: parent.width
            spacing: 2
            SizedText {
                objectName: "tileTitle"
                width: parent.width
                horizontalAlignment: tile.compact ? Text.AlignHCenter : Text.AlignLeft
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: tile.text
                color: tile.ink
                size: 13.5
                weight: Font.DemiBold
                // The system face runs taller than the tiles were laid out for: lines kept to
                // their size, so three rows of area tiles fit under the header.
                label.lineHeightMode: Text.FixedHeight
                label.lineHeight: 14 / drawnScale
            }
            SizedText {
                objectName: "tileDetail"
                width: parent.width
                visible: tile.detail !== ""
                horizontalAlignment: tile.compact ? Text.AlignHCenter : Text.AlignLeft
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: tile.detail
                color: Graphite.withOpacity(tile.ink, 0.5)
                size: 11.5
                weight: Font.Medium
                label.lineHeightMode: Text.FixedHeight
                label.lineHeight: 12 / drawnScale
            }
        }
    }
}
