import QtQuick
import Mivel.Ui

// Five tiles in two rows on a three-column grid: `wide` (two columns) and `side` above `a`,
// `b` and `c`. Columns share the width with 16-point gaps and never get narrower than 300
// points; below that the second row is wider than the layout, centred under the first.
// Each row is exactly `rowHeight` high; a tile is placed at the top centre of its cell.
Item {
    id: root

    property real rowHeight: 356
    // The last measured width; the grid is laid out for this width.
    property real measuredWidth: Bento.startWidth
    readonly property real columnWidth: Bento.columnWidth(measuredWidth)

    property alias wide: wideCell.data
    property alias side: sideCell.data
    property alias a: cellA.data
    property alias b: cellB.data
    property alias c: cellC.data

    implicitWidth: Bento.secondRowWidth(measuredWidth)
    implicitHeight: 2 * rowHeight + Bento.gap

    onWidthChanged: if (width > 0) measuredWidth = width
    Component.onCompleted: if (width > 0) measuredWidth = width

    component Cell: Item {
        height: root.rowHeight
        // The tile keeps its own size, at the top centre of the cell.
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i) {
                const tile = children[i]
                tile.x = Qt.binding(() => (width - tile.width) / 2)
                tile.y = 0
            }
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Bento.gap

        Row {
            objectName: "firstRow"
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.measuredWidth
            height: root.rowHeight
            spacing: Bento.gap
            Cell { id: wideCell; objectName: "wideCell"; width: Bento.wideWidth(root.measuredWidth) }
            Cell { id: sideCell; objectName: "sideCell"; width: root.columnWidth }
        }

        Row {
            objectName: "secondRow"
            anchors.horizontalCenter: parent.horizontalCenter
            height: root.rowHeight
            spacing: Bento.gap
            Cell { id: cellA; objectName: "cellA"; width: root.columnWidth }
            Cell { id: cellB; objectName: "cellB"; width: root.columnWidth }
            Cell { id: cellC; objectName: "cellC"; width: root.columnWidth }
        }
    }
}
