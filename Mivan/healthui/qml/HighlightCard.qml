import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// One highlight of the week (the model's `highlights`, healthbento.h): its tinted head, the
// sentence, and a soft line of its last values with the highest and lowest written at the right,
// the first and last day under it and the hovered day's read-out. The line's geometry is the
// model's (`softLine`). Plain text only.
HealthCard {
    id: root

    property var health: null // HealthModel
    property var highlight: ({})

    readonly property color tint: highlight.tint || HealthKit.accent
    readonly property var values: highlight.values || []

    objectName: "highlight_" + (highlight.kind || "")
    dark: true
    radius: 24
    padding: 0

    ColumnLayout {
        x: 26
        y: 24
        width: root.width - 52
        height: root.height - 48
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Symbol { name: "sparkles"; size: 12; color: root.tint }
            Text {
                textFormat: Text.PlainText
                text: root.highlight.title || ""
                font.pixelSize: 14
                font.weight: Font.Medium
                color: root.tint
            }
            Item { Layout.fillWidth: true }
            SizedText {
                objectName: "highlightWord"
                text: "Highlight"
                size: 13.5
                color: PageKit.white(0.4)
            }
        }
        Text {
            objectName: "sentence"
            Layout.fillWidth: true
            Layout.topMargin: 10
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: root.highlight.sentence || ""
            font.pixelSize: 17
            font.weight: Font.Medium
            color: HealthKit.text
            Accessible.name: text
        }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 12 }
        // The soft line.
        Item {
            id: line
            objectName: "softLine"
            Layout.fillWidth: true
            Layout.preferredHeight: 92
            readonly property var geometry: root.health ? root.health.softLine(root.values, (root.highlight.dayTitles || []).length,
                                                                                width, height) : ({})
            readonly property var points: geometry.points || []
            property int hovered: -1
            readonly property bool hovering: hovered >= 0 && hovered < points.length

            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: root.tint
                    strokeWidth: 2.2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathSvg { path: line.geometry.path || "" }
                }
            }
            Item {
                objectName: "endDot"
                visible: !line.hovering && line.points.length > 0
                x: visible ? line.points[line.points.length - 1].x : 0
                y: visible ? line.points[line.points.length - 1].y : 0
                Rectangle { anchors.centerIn: parent; width: 16; height: 16; radius: 8; color: Theme.alpha(root.tint, 0.25) }
                Rectangle { anchors.centerIn: parent; width: 7; height: 7; radius: 3.5; color: HealthKit.text }
            }
            Text {
                visible: line.geometry.labelled === true
                x: (line.geometry.plotWidth || 0) + 4
                y: 0
                width: 42
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                objectName: "hiLabel"
                text: root.highlight.hiText || ""
                font.pixelSize: 11
                color: Graphite.textTertiary
            }
            Text {
                visible: line.geometry.labelled === true
                x: (line.geometry.plotWidth || 0) + 4
                y: (line.geometry.plotHeight || 0) - 14
                width: 42
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                objectName: "loLabel"
                text: root.highlight.loText || ""
                font.pixelSize: 11
                color: Graphite.textTertiary
            }
            RowLayout {
                visible: line.geometry.labelled === true
                y: (line.geometry.plotHeight || 0) + 3
                width: line.geometry.plotWidth || 0
                Text { objectName: "firstDay"; textFormat: Text.PlainText; text: root.highlight.first || ""; font.pixelSize: 11; color: Graphite.textTertiary }
                Item { Layout.fillWidth: true }
                Text { objectName: "lastDay"; textFormat: Text.PlainText; text: root.highlight.last || ""; font.pixelSize: 11; color: Graphite.textTertiary }
            }
            Item {
                visible: line.hovering
                anchors.fill: parent
                readonly property var at: line.hovering ? line.points[line.hovered] : ({ x: 0, y: 0 })
                Rectangle { x: parent.at.x - 0.5; y: 0; width: 1; height: line.geometry.plotHeight || 0; color: PageKit.white(0.3) }
                Rectangle {
                    x: parent.at.x - 4.5; y: parent.at.y - 4.5; width: 9; height: 9; radius: 4.5
                    color: root.tint; border.width: 1.5; border.color: HealthKit.text
                }
                ChartBubbleAt {
                    visible: line.geometry.labelled === true
                    anchorX: parent.at.x
                    chartWidth: line.width
                    anchorY: -46
                    ChartBubble {
                        title: line.hovering ? (root.highlight.dayTitles || [])[line.hovered] || "" : ""
                        rows: line.hovering ? [{ color: root.tint, label: "That day", value: (root.highlight.texts || [])[line.hovered] || "" }] : []
                    }
                }
            }
            HoverHandler {
                onPointChanged: {
                    if (!hovered) { line.hovered = -1; return }
                    const xs = line.points.map(p => p.x)
                    line.hovered = xs.length > 0 ? ChartKit.nearestIndex(xs, point.position.x) : -1
                }
                onHoveredChanged: if (!hovered) line.hovered = -1
            }
        }
    }
}
