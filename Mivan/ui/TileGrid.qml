import QtQuick

// Tiles in as many equal columns of at least `minimumCell` as the width holds (one where even
// that doesn't fit), `spacing` apart, each tile at the top of its row; a tile takes `cell` as its
// width. The grid's width comes from outside (a layout's fillWidth, an anchor) and its height
// follows the tiles: nothing it holds feeds back into its width, so a layout around it settles
// at once at every width.
Item {
    id: root

    property real minimumCell: 200
    property real spacing: 12
    readonly property int columns: Math.max(1, Math.floor((width + spacing) / (minimumCell + spacing)))
    readonly property real cell: Math.max(0, Math.floor((width - (columns - 1) * spacing) / columns))
    default property alias tiles: flow.data

    implicitHeight: flow.implicitHeight

    Flow {
        id: flow
        width: root.width
        spacing: root.spacing
    }
}
