import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The last 30 days of recovery above the base line and of strain below it, on one time axis:
// the usual recovery band with its label, the grid, both scales, five date labels, the two
// curves, the latest recovery's dot, the hard days' marks and, under the pointer, the day's
// read-out. Every number is the model's (`chartGeometry`, `chartHover`: healthbento.h). The
// recovery line's and the latest dot's rose glows are shadows where the renderer draws effects,
// else wide faint strokes and a halo, which the software renderer draws. Plain text only.
HealthCard {
    id: root
    readonly property bool effects: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software

    property var health: null // HealthModel
    property bool shown: false

    readonly property var summary: health ? health.chart : ({})
    // The chart's own colours (the model's, healthbento.h).
    readonly property var colours: summary.colours || ({ recovery: HealthKit.accent, strain: HealthKit.secondaryText,
                                                          band: HealthKit.accent, hard: HealthKit.text,
                                                          hardEdge: HealthKit.text, dot: HealthKit.text })
    readonly property real plotWidth: Math.max(0, width - 48)
    // Worked out again when the figures or the width change.
    readonly property var geometry: { root.summary; return health ? health.chartGeometry(plotWidth) : ({}) }
    property real hoverX: -1
    readonly property var hover: { root.summary; return health && hoverX >= 0 ? health.chartHover(plotWidth, hoverX) : ({}) }

    objectName: "recoveryStrainChart"
    dark: true
    radius: 22
    padding: 0
    implicitHeight: column.implicitHeight + 40
    Accessible.role: Accessible.Chart
    Accessible.name: "Recovery over 30 days above the line, strain below it, the hard days marked"

    ColumnLayout {
        id: column
        x: 24
        y: 20
        width: root.width - 48
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: "Recovery and strain"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: HealthKit.text
            }
            SizedText {
                objectName: "spanLabel"
                text: "30 days"
                size: 12.5
                color: HealthKit.secondaryText
            }
        }
        Item {
            id: plot
            objectName: "strainPlot"
            Layout.fillWidth: true
            Layout.preferredHeight: 236
            opacity: root.shown || Design.still ? 1 : 0
            Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: 450 } }

            // The usual band and its label.
            Rectangle {
                objectName: "usualBand"
                visible: root.geometry.band !== undefined
                x: visible ? root.geometry.band.x : 0
                y: visible ? root.geometry.band.y : 0
                width: visible ? root.geometry.band.width : 0
                height: visible ? root.geometry.band.height : 0
                color: Theme.alpha(root.colours.band, 0.13)
            }
            Text {
                objectName: "usualLabel"
                visible: root.geometry.band !== undefined
                x: visible ? root.geometry.band.labelX : 0
                y: visible ? root.geometry.band.labelY : 0
                width: visible ? root.geometry.band.width : 0
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                text: visible ? root.geometry.band.label : ""
                font.pixelSize: 12
                color: HealthKit.secondaryText
            }
            // The grid at 100 % and at the base line.
            Repeater {
                model: [8, 134]
                delegate: Rectangle {
                    required property var modelData
                    x: root.geometry.axisLeft || 54
                    y: modelData
                    width: (root.geometry.axisRight || 54) - x
                    height: 1
                    color: PageKit.white(0.08)
                }
            }
            // The scales.
            Repeater {
                model: [{ text: "100%", y: 8, size: 12, fade: 1 }, { text: "50%", y: 71, size: 12, fade: 1 },
                        { text: "0%", y: 134, size: 12, fade: 1 }, { text: "0", y: 170, size: 11.5, fade: 0.8 },
                        { text: "10", y: 201, size: 11.5, fade: 0.8 }, { text: "21", y: 232, size: 11.5, fade: 0.8 }]
                delegate: SizedText {
                    objectName: "scaleLabel"
                    required property var modelData
                    x: 0
                    y: modelData.y - 8
                    width: 42
                    horizontalAlignment: Text.AlignRight
                    text: modelData.text
                    size: modelData.size
                    color: HealthKit.secondaryText
                    opacity: modelData.fade
                }
            }
            Repeater {
                model: root.geometry.labels || []
                delegate: Text {
                    required property var modelData
                    required property int index
                    objectName: "dateLabel_" + index
                    x: modelData.x
                    y: 143
                    width: modelData.width
                    horizontalAlignment: modelData.align === "left" ? Text.AlignLeft
                                       : modelData.align === "right" ? Text.AlignRight : Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: modelData.text
                    font.pixelSize: 12
                    color: HealthKit.secondaryText
                }
            }
            // The recovery line with its rose glow: a shadow where the renderer draws effects, else
            // a faint wide stroke under it. The strain line has none.
            Shape {
                objectName: "recoveryLine"
                anchors.fill: parent
                layer.enabled: root.effects
                layer.effect: DropShadowEffect { color: Theme.alpha(root.colours.band, 0.95); radius: 6; samples: 13; transparentBorder: true }
                ShapePath {
                    strokeColor: root.effects ? "transparent" : Theme.alpha(root.colours.band, 0.22)
                    strokeWidth: root.effects ? 0 : 8
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: !root.effects && (root.geometry.recovery || []).length > 1 ? root.geometry.recoveryPath : "" }
                }
                ShapePath {
                    strokeColor: root.colours.recovery
                    strokeWidth: 2.6
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: (root.geometry.recovery || []).length > 1 ? root.geometry.recoveryPath : "" }
                }
            }
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: root.colours.strain
                    strokeWidth: 2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: (root.geometry.strain || []).length > 1 ? root.geometry.strainPath : "" }
                }
            }
            // The latest recovery, white with a rose glow (a shadow where effects are drawn, else a halo).
            Item {
                objectName: "latestDot"
                visible: root.geometry.latest !== undefined
                x: visible ? root.geometry.latest.x : 0
                y: visible ? root.geometry.latest.y : 0
                Rectangle { visible: !root.effects; anchors.centerIn: parent; width: 20; height: 20; radius: 10; color: Theme.alpha(root.colours.band, 0.3) }
                Rectangle {
                    anchors.centerIn: parent; width: 10; height: 10; radius: 5; color: root.colours.dot
                    layer.enabled: root.effects
                    layer.effect: DropShadowEffect { color: root.colours.band; radius: 7; samples: 15; transparentBorder: true }
                }
            }
            Repeater {
                model: root.geometry.hard || []
                delegate: Rectangle {
                    required property var modelData
                    objectName: "hardDay"
                    x: modelData.x - 4.5
                    y: modelData.y - 4.5
                    width: 9
                    height: 9
                    radius: 4.5
                    color: root.colours.hard
                    border.width: 2
                    border.color: root.colours.hardEdge
                }
            }
            // The hovered day.
            Item {
                objectName: "chartHover"
                visible: root.hover.x !== undefined
                anchors.fill: parent
                Rectangle { x: (root.hover.x || 0) - 0.5; y: 8; width: 1; height: 224; color: PageKit.white(0.3) }
                Rectangle {
                    visible: root.hover.recoveryY !== undefined
                    x: (root.hover.x || 0) - 4.5; y: (root.hover.recoveryY || 0) - 4.5
                    width: 9; height: 9; radius: 4.5
                    color: root.colours.recovery; border.width: 1.5; border.color: root.colours.dot
                }
                Rectangle {
                    visible: root.hover.strainY !== undefined
                    x: (root.hover.x || 0) - 4.5; y: (root.hover.strainY || 0) - 4.5
                    width: 9; height: 9; radius: 4.5
                    color: root.colours.strain; border.width: 1.5; border.color: root.colours.dot
                }
                ChartBubbleAt {
                    anchorX: root.hover.x || 0
                    chartWidth: plot.width
                    anchorY: 8
                    ChartBubble {
                        objectName: "chartBubble"
                        title: root.hover.title || ""
                        rows: (root.hover.rows || []).map(r => ({ color: r.colour, label: r.label, value: r.value }))
                        note: root.hover.note || ""
                    }
                }
            }
            HoverHandler {
                id: pointer
                onPointChanged: root.hoverX = hovered ? point.position.x : -1
                onHoveredChanged: if (!hovered) root.hoverX = -1
            }
        }
        ChartLegend {
            Layout.fillWidth: true
            Layout.topMargin: 4
            items: [{ mark: "line", color: root.colours.recovery, label: "Recovery" },
                    { mark: "line", color: root.colours.strain, label: "Strain" },
                    { mark: "ring", color: root.colours.hard, label: "Hard day, strain 14+" },
                    { mark: "band", color: root.colours.band, label: "Your usual recovery" }]
        }
    }
}
