import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The last seven nights side by side, over the model's `sleepColumns` (healthcards.h): each
// night's hours (orange when clearly short of the usual), its stages as one column on a shared
// scale, and its weekday; a dashed line at the usual night. The pointer over a column dims the
// others and shows the night's stages; the legend names them. Plain text only.
HealthCard {
    id: root

    property var sleep: ({})
    property bool shown: false
    property var hovered: null

    readonly property var nights: sleep.nights || []
    readonly property real ceiling: sleep.ceiling || 9

    objectName: "sleepColumns"
    dark: true
    radius: 22
    padding: 0
    implicitHeight: column.implicitHeight + 40

    // Inside the card at whatever size the grid gives it: the chart takes the height the title
    // and the legend leave.
    ColumnLayout {
        id: column
        x: 24
        y: 20
        width: root.width - 48
        height: root.height - 40
        spacing: 8
        // The usual night's key beside the title where both fit whole, under it where not.
        GridLayout {
            id: head
            readonly property bool oneLine: !usualKey.visible
                                            || sleepTitle.implicitWidth + columnSpacing + usualKey.implicitWidth <= width
            Layout.fillWidth: true
            columns: oneLine ? 2 : 1
            columnSpacing: 8
            rowSpacing: 2
            CutText {
                id: sleepTitle
                objectName: "sleepTitle"
                Layout.fillWidth: true
                text: "Sleep, night by night"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: PageKit.white(0.95)
            }
            Row {
                id: usualKey
                visible: (root.sleep.usualText || "").length > 0
                spacing: 6
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 4; height: 1.5; color: PageKit.white(0.5) }
                Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 4; height: 1.5; color: PageKit.white(0.5) }
                SizedText {
                    objectName: "usualKey"
                    text: root.sleep.usualText || ""
                    size: 12.5
                    color: HealthKit.secondaryText
                }
            }
        }
        Item {
            id: chart
            objectName: "sleepChart"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 196
            Layout.minimumHeight: 120
            readonly property real plotHeight: height - 44
            readonly property real columnWidth: root.nights.length > 0 ? width / root.nights.length : width
            // 36 wide with room between, narrower where seven of them would touch
            readonly property real barWidth: Math.max(8, Math.min(36, columnWidth - 8))

            Row {
                anchors.fill: parent
                Repeater {
                    model: root.nights
                    delegate: Item {
                        id: night
                        required property var modelData
                        required property int index
                        objectName: "night_" + index
                        width: chart.columnWidth
                        height: chart.height
                        readonly property bool dimmed: root.hovered !== null && root.hovered !== index
                        // Smaller where seven of them don't fit side by side at 12.
                        SizedText {
                            objectName: "hours"
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: bar.y - height - 4
                            width: chart.columnWidth - 2
                            horizontalAlignment: Text.AlignHCenter
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 9
                            text: night.modelData.hours
                            size: 11.5
                            font.weight: Font.Medium
                            color: night.modelData.short ? Theme.orange : PageKit.white(0.9)
                            opacity: root.shown || Design.still ? 1 : 0
                            Behavior on opacity {
                                enabled: !Design.still && !Appearance.reduceMotion
                                SequentialAnimation {
                                    PauseAnimation { duration: 600 + 70 * night.index }
                                    NumberAnimation { duration: 500 }
                                }
                            }
                        }
                        GlassColumn {
                            id: bar
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: chart.height - 20 - height
                            height: Math.max(4, chart.plotHeight * night.modelData.value / root.ceiling)
                            columnWidth: chart.barWidth
                            parts: night.modelData.parts
                            topValue: night.modelData.value
                            delay: 0.1 + 0.07 * night.index
                            shown: root.shown
                            opacity: night.dimmed ? 0.45 : 1
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: chart.height - height
                            textFormat: Text.PlainText
                            text: night.modelData.day
                            font.pixelSize: 12
                            color: root.hovered === night.index ? PageKit.white(0.95) : HealthKit.secondaryText
                        }
                    }
                }
            }
            // The usual night, dashed.
            Shape {
                visible: root.sleep.usual !== undefined
                anchors.fill: parent
                ShapePath {
                    strokeWidth: 1
                    strokeColor: PageKit.white(0.32)
                    fillColor: "transparent"
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [4, 4]
                    capStyle: ShapePath.FlatCap
                    readonly property real lineY: chart.height - 20 - chart.plotHeight * (root.sleep.usual || 0) / root.ceiling
                    startX: 0
                    startY: lineY
                    PathLine { x: chart.width; y: chart.height - 20 - chart.plotHeight * (root.sleep.usual || 0) / root.ceiling }
                }
            }
            HoverHandler {
                id: hover
                onPointChanged: {
                    if (!hovered || root.nights.length === 0 || chart.columnWidth <= 0) {
                        root.hovered = null
                        return
                    }
                    const i = Math.trunc(point.position.x / chart.columnWidth)
                    root.hovered = Math.max(0, Math.min(root.nights.length - 1, i))
                }
                onHoveredChanged: if (!hovered) root.hovered = null
            }
            ChartBubbleAt {
                visible: root.hovered !== null && root.hovered < root.nights.length
                anchorX: ((root.hovered || 0) + 0.5) * chart.columnWidth
                chartWidth: chart.width
                anchorY: 0
                ChartBubble {
                    objectName: "sleepBubble"
                    readonly property var night: root.hovered !== null ? root.nights[root.hovered] || ({}) : ({})
                    title: night.title || ""
                    rows: night.rows || []
                }
            }
        }
        SleepLegend {
            objectName: "sleepLegend"
            Layout.topMargin: 6
            room: column.width
            stages: root.sleep.stages || ["deep", "light", "rem"]
        }
    }
}
