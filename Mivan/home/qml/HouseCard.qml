import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Home

// The house card: the rooms as tiles on a three-column grid (the room with the most devices
// takes the biggest block), each painted with the light in it and carrying a mark per device,
// and beside them the panel of the picked room. A tile's click picks its room; the mark of a
// device that can be switched switches it.
GlassCard {
    id: root

    property var home: null // HomeSection
    property bool editable: false
    signal edit(string room)

    readonly property var rooms: home ? home.rooms : []
    readonly property var picked: home ? home.pickedRoom : ({})
    readonly property int rows: home ? home.gridRows : 3
    readonly property real gridHeight: rows * 140 + (rows - 1) * 10

    // Shadows and glows are drawn only where the renderer draws effects.
    readonly property bool effects: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software

    radius: 26
    implicitHeight: Math.max(gridHeight, panel.implicitHeight) + 40

    // A patch of a room's light: a radial glow around `centre` (in the light's coordinates, out to
    // `reach`), `inner` at the centre, `middle` at 0.62 (halfway for the screen's), `outer` at the edge.
    component LightPatch: Shape {
        id: patch
        property point centre
        property real reach: 1
        property color inner
        property color middle
        property color outer
        property real middleAt: 0.62
        ShapePath {
            strokeColor: HomeLook.clear
            fillGradient: RadialGradient {
                centerX: patch.centre.x - patch.x; centerY: patch.centre.y - patch.y
                centerRadius: patch.reach
                focalX: centerX; focalY: centerY
                GradientStop { position: 0; color: patch.inner }
                GradientStop { position: patch.middleAt; color: patch.middle }
                GradientStop { position: 1; color: patch.outer }
            }
            startX: 0; startY: 0
            PathLine { x: patch.width; y: 0 }
            PathLine { x: patch.width; y: patch.height }
            PathLine { x: 0; y: patch.height }
            PathLine { x: 0; y: 0 }
        }
    }

    component RoomLight: Item {
        id: light
        // The tile's corners' radius: the lights stay clear of them.
        readonly property real corner: 16
        property real warm: 0
        property real cool: 0
        property real screen: 0
        // A change of the light eases in rather than jumping.
        Behavior on warm { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 350 } }
        Behavior on cool { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 350 } }
        Behavior on screen { enabled: !Appearance.reduceMotion; NumberAnimation { duration: 350 } }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: light.warm > 0 || light.cool > 0 || light.screen > 0 ? HomeLook.tileLit : HomeLook.tileDark
        }
        // The warm light, clear of the tile's rounded top corners (where it has faded out).
        Item {
            anchors.fill: parent
            opacity: light.warm
            LightPatch {
                x: light.corner; width: light.width - 2 * light.corner; height: light.corner
                centre: Qt.point(light.width / 2, light.height * 0.3); reach: Math.max(light.width, light.height * 0.6) / 2
                inner: HomeLook.orange; middle: HomeLook.faded(HomeLook.fill, 0.34); outer: HomeLook.faded(HomeLook.fill, 0)
            }
            LightPatch {
                y: light.corner; width: light.width; height: light.height * 0.6 - light.corner
                centre: Qt.point(light.width / 2, light.height * 0.3); reach: Math.max(light.width, light.height * 0.6) / 2
                inner: HomeLook.orange; middle: HomeLook.faded(HomeLook.fill, 0.34); outer: HomeLook.faded(HomeLook.fill, 0)
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            opacity: light.cool
            gradient: Gradient {
                GradientStop { position: 0; color: HomeLook.arc }
                GradientStop { position: 0.62; color: HomeLook.faded(HomeLook.arc, 0) }
            }
        }
        // The screen's light in the lower right, clear of the tile's rounded corner.
        Item {
            anchors.fill: parent
            opacity: light.screen
            LightPatch {
                x: light.width * 0.72; y: light.height * 0.68; width: light.width * 0.28; height: light.height * 0.32 - light.corner
                centre: Qt.point(light.width * 0.86, light.height * 0.84); reach: light.width * 0.14
                inner: HomeLook.screen; middle: HomeLook.faded(HomeLook.screen, 0.5); outer: HomeLook.faded(HomeLook.screen, 0)
            }
            LightPatch {
                x: light.width * 0.72; y: light.height - light.corner; width: light.width * 0.28 - light.corner; height: light.corner
                centre: Qt.point(light.width * 0.86, light.height * 0.84); reach: light.width * 0.14
                inner: HomeLook.screen; middle: HomeLook.faded(HomeLook.screen, 0.5); outer: HomeLook.faded(HomeLook.screen, 0)
            }
        }
    }

    component RoomTile: Item {
        id: tile
        property var room: ({})
        property bool isPicked: false
        readonly property bool glowing: room.warm > 0 || room.cool > 0 || room.screen > 0
        readonly property color textColour: glowing || isPicked ? HomeLook.ink : HomeLook.grey
        readonly property var devices: room.devices || []
        // How many marks fit along the bottom: one at least.
        readonly property int capacity: Math.max(1, Math.floor((width - 32 + 6) / 40))
        readonly property int marks: capacity >= devices.length ? devices.length : capacity - 1

        // The tile's glow in the room's light: a soft shadow where the renderer draws effects, a
        // thin ring of the same colour under the software renderer, which draws no blur.
        RectangularGlowEffect {
            objectName: "tileGlow"
            anchors.fill: parent
            visible: root.effects
            glowRadius: (tile.room.warm || 0) > 0 ? 15 : 12
            cornerRadius: 16 + glowRadius
            color: tile.room.glowTint || HomeLook.clear
        }
        Rectangle {
            objectName: "tileGlowRing"
            visible: !root.effects
            anchors.fill: parent
            anchors.margins: -4
            radius: 20
            color: HomeLook.clear
            border.width: 4
            border.color: tile.room.glowTint || HomeLook.clear
        }
        Item {
            anchors.fill: parent
            RoomLight {
                anchors.fill: parent
                warm: tile.room.warm || 0
                cool: tile.room.cool || 0
                screen: tile.room.screen || 0
            }
        }
        MouseArea {
            objectName: "tileButton"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: if (root.home) root.home.pick(tile.room.name)
            Accessible.role: Accessible.Button
            Accessible.name: "Open " + tile.room.name
            Accessible.onPressAction: if (root.home) root.home.pick(tile.room.name)
        }
        Column {
            x: 16
            y: 16
            width: tile.width - 32
            height: tile.height - 32
            spacing: 4
            Item {
                width: parent.width
                height: nameText.implicitHeight
                Text {
                    id: nameText
                    width: parent.width - degreesText.implicitWidth - 8
                    text: tile.room.name || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: tile.textColour
                    CutTip {}
                }
                Text {
                    textFormat: Text.PlainText
                    id: degreesText
                    anchors.right: parent.right
                    anchors.baseline: nameText.baseline
                    text: tile.room.temperature || ""
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: tile.textColour
                }
            }
            Text {
                objectName: "roomSummary"
                width: parent.width
                text: tile.room.summary || ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 12
                color: HomeLook.grey
                CutTip {}
            }
        }
        Row {
            x: 16
            y: tile.height - 16 - 34
            spacing: 8
            Repeater {
                model: tile.devices.slice(0, tile.marks)
                delegate: DeviceMark {
                    id: mark
                    required property var modelData
                    objectName: "mark:" + modelData.id
                    device: modelData
                    size: 34
                    MouseArea {
                        id: markArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: mark.modelData.canSwitch ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: if (mark.modelData.canSwitch && root.home) root.home.toggle(mark.modelData.id)
                        PlainToolTip {
                            visible: markArea.containsMouse
                            text: mark.modelData.canSwitch ? mark.modelData.name
                                                           : mark.modelData.name + ": " + mark.modelData.stateLine
                        }
                        Accessible.role: mark.modelData.canSwitch ? Accessible.Button : Accessible.StaticText
                        Accessible.name: mark.modelData.canSwitch ? "Switch " + mark.modelData.name
                                                                  : mark.modelData.name + ": " + mark.modelData.stateLine
                        Accessible.description: mark.modelData.on ? "On" : "Off"
                        Accessible.onPressAction: if (mark.modelData.canSwitch && root.home) root.home.toggle(mark.modelData.id)
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "moreBadge"
                visible: tile.marks < tile.devices.length
                width: 34
                height: 34
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "+" + (tile.devices.length - tile.marks)
                font.pixelSize: 12
                font.weight: Font.Medium
                color: HomeLook.grey
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: HomeLook.clear
            border.width: 1.5
            border.color: tile.isPicked ? HomeLook.white(0.62)
                        : tile.room.warm > 0 ? HomeLook.faded(HomeLook.orange, 0.44)
                        : tile.room.cool > 0 ? HomeLook.faded(HomeLook.coolEdge, 0.4)
                        : tile.room.screen > 0 ? HomeLook.faded(HomeLook.screenEdge, 0.42)
                        : HomeLook.white(0.09)
            Behavior on border.color { enabled: !Appearance.reduceMotion; ColorAnimation { duration: 200 } }
        }
        // The upper half of the outline lit: white at 0.12 on the top edge, nothing from the middle.
        EdgeHighlight {
            anchors.fill: parent
            radius: 16
            strength: 0.12
            reach: tile.height / 2
        }
    }

    Row {
        x: 20
        y: 20
        width: root.width - 40
        spacing: 16

        Item {
            id: grid
            objectName: "roomGrid"
            width: Math.max(0, parent.width - 344 - 16)
            height: root.gridHeight
            readonly property real cell: Math.max(0, (width - 20) / 3)
            readonly property real cellHeight: (height - (root.rows - 1) * 10) / root.rows

            Repeater {
                model: root.rooms
                delegate: RoomTile {
                    required property var modelData
                    objectName: "tile:" + modelData.name
                    room: modelData
                    isPicked: modelData.name === (root.picked.name || "")
                    x: modelData.x * (grid.cell + 10)
                    y: modelData.y * (grid.cellHeight + 10)
                    width: modelData.w * grid.cell + (modelData.w - 1) * 10
                    height: modelData.h * grid.cellHeight + (modelData.h - 1) * 10
                }
            }
        }
        RoomPanel {
            id: panel
            objectName: "roomPanel"
            width: 344
            height: Math.max(root.gridHeight, implicitHeight)
            room: root.picked
            home: root.home
            editable: root.editable
            onEdit: root.edit(root.picked.name)
        }
    }
}
