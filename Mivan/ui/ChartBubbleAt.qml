import QtQuick
import Mivel.Ui

// Places a bubble over a chart: centred on `anchorX` but kept inside the chart's width (a bubble
// wider than the chart starts at its left edge), its top `anchorY` points down. Takes no
// pointer input, so hovering carries on underneath.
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
        x: ChartKit.bubbleLeft(root.anchorX, root.chartWidth, root.contentWidth)
        y: root.anchorY
        width: childrenRect.width
        height: childrenRect.height
    }
}
