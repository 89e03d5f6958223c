import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.LifeCards

// Where the range's money went: the ring of the five largest categories (the rest folded into
// Other), the total with the range's budget in its middle, and the legend.
LifeCard {
    id: root

    required property LifeBento bento
    readonly property var view: bento.ring
    // The ring is 172 across where the card holds it beside the legend, smaller down to 120 in
    // a narrow card; the legend's titles give way after that (their tooltips hold them).
    readonly property real ringSize: Math.max(120, Math.min(172, contentWidth - 18 - naturalLegendWidth))
    // The legend's width with every title whole: a dot, the title, the percentage, their gaps.
    readonly property real naturalLegendWidth: {
        let widest = 0
        for (const entry of (view.legend || []))
            widest = Math.max(widest, 8 + 4 + 3 * 9 + Math.ceil(titleMetrics.advanceWidth(entry.title))
                                      + Math.ceil(percentMetrics.advanceWidth(entry.percent)))
        return widest
    }
    FontMetrics { id: titleMetrics; font.pixelSize: 14 }
    FontMetrics { id: percentMetrics; font.pixelSize: 14; font.weight: Font.Medium; font.family: "DejaVu Sans" }
    readonly property var arcs: bento.revision >= 0 ? bento.ringArcs(ringSize, 15) : []

    LifeCardHeader {
        id: header
        width: parent.width
        title: "Where it went"
        note: root.view.note || ""
    }

    Item {
        anchors.top: header.bottom
        anchors.bottom: emptyText.visible ? emptyText.top : parent.bottom
        width: parent.width

        Row {
            anchors.centerIn: parent
            spacing: 18

            Item {
                width: root.ringSize
                height: root.ringSize
                SpendRing {
                    objectName: "ring"
                    anchors.fill: parent
                    lineWidth: 15
                    arcs: root.arcs
                }
                Column {
                    anchors.centerIn: parent
                    width: root.ringSize - 52
                    spacing: 2
                    Text {
                        objectName: "total"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.view.total || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 34
                        font.weight: Font.Medium
                        font.family: "DejaVu Sans"
                        font.letterSpacing: -1
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 20
                        color: LifeLook.ink
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "under"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: root.view.under || ""
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: LifeLook.whiteAt(0.5)
                    }
                }
            }

            Column {
                id: legend
                objectName: "legend"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(root.naturalLegendWidth, root.contentWidth - 18 - root.ringSize)
                spacing: 14
                Repeater {
                    model: root.view.legend || []
                    Row {
                        id: legendRow
                        required property var modelData
                        readonly property real fixedWidth: 8 + 4 + percentText.implicitWidth + 3 * spacing
                        spacing: 9
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: modelData.colour
                        }
                        Text {
                            objectName: "legendTitle"
                            width: Math.min(implicitWidth, legend.width - legendRow.fixedWidth)
                            text: modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            color: LifeLook.whiteAt(0.75)
                        }
                        Item { width: 4; height: 1 }
                        Text {
                            id: percentText
                            objectName: "percent"
                            text: modelData.percent
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            font.family: "DejaVu Sans"
                            color: LifeLook.ink
                        }
                        HoverHandler { id: legendHover }
                        PlainToolTip {
                            visible: legendHover.hovered
                            text: modelData.tooltip
                        }
                    }
                }
            }
        }
    }

    SizedText {
        id: emptyText
        objectName: "nothingSpent"
        visible: root.view.empty === true
        anchors.bottom: parent.bottom
        text: "Nothing spent yet this period"
        size: 13.5
        color: LifeLook.whiteAt(0.4)
    }
}
