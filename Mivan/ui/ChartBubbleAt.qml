import QtQuick
import Mivel.Ui

// Places a bubble over a chart: centred on `anchorX` but kept inside the chart's width, its top
// `anchorY` points down.
Item {
    id: root

    property real anchorX: 0
    property real chartWidth: 0
    property real anchorY: 0
    default property alias content: holder.data
    readonly property real contentWidth: holder.childrenRect.width

    Item {
        id: holder
        objectName: "holder"
        x: Math.min(Math.max(root.anchorX - root.contentWidth / 2, 0), Math.max(root.chartWidth - root.contentWidth, 0))
        y: root.anchorY
        width: childrenRect.width
        height: childrenRect.height
    }
}
