import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Mivel.Ui

// The day's calendar as rows: the all-day events, then the timed ones by start with the red Now
// line and the dashed free stretches of an hour or more (to 18:00). A row shows its time, the
// calendar's colour, the title, "until …" and the place, "in 12 min" within the hour and Join for
// a meeting link; a finished event is dimmed. The rows come from the model, rebuilt on the minute.
ColumnLayout {
    id: root

    property QtObject card: null
    readonly property color ink: Theme.primary

    spacing: 2

    RowLayout {
        visible: root.card && root.card.timeline.length === 0
        spacing: 6
        Symbol { name: "sun.max.fill"; size: 13; color: Theme.alpha(root.ink, 0.78) }
        Text {
            objectName: "timelineEmpty"
            text: root.card ? root.card.timelineEmpty : ""
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.alpha(root.ink, 0.78)
        }
    }

    Repeater {
        model: root.card ? root.card.timeline : []
        delegate: Loader {
            required property var modelData
            Layout.fillWidth: true
            sourceComponent: modelData.kind === "event" ? eventRow : modelData.kind === "free" ? freeRow : nowRow
            property var line: modelData
        }
    }

    Component {
        id: eventRow
        Rectangle {
            objectName: "timelineEvent"
            readonly property var line: parent ? parent.line : ({})
            implicitHeight: row.implicitHeight + 12
            radius: 12
            color: hover.hovered ? Theme.alpha(root.ink, 0.09) : Theme.alpha(root.ink, 0)
            opacity: line.past ? 0.62 : 1
            Accessible.role: Accessible.ListItem
            Accessible.name: [line.time, line.title, line.detail, line.soon].filter(part => !!part).join(", ")
            HoverHandler { id: hover }
            // A double click anywhere on the row brings up the calendar app.
            TapHandler {
                objectName: "eventDoubleTap"
                onDoubleTapped: if (root.card) root.card.openCalendar()
            }
            RowLayout {
                id: row
                x: 6
                y: 6
                width: parent.width - 12
                spacing: 12
                Text {
                    text: line.time || ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 62
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.alpha(root.ink, 0.78)
                }
                // The calendar's colour, lighter at the top as the plan's bars are.
                Rectangle {
                    id: colourBar
                    objectName: "colourBar"
                    readonly property color tint: Graphite.fromHex(line.tint || "")
                    width: 4
                    height: 34
                    radius: 2
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.lighter(colourBar.tint, 1.18) }
                        GradientStop { position: 1; color: colourBar.tint }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "eventTitle"
                        Layout.fillWidth: true
                        text: line.title || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        CutTip {}
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: root.ink
                    }
                    Text {
                        Layout.fillWidth: true
                        text: line.detail || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        CutTip {}
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: Theme.alpha(root.ink, 0.78)
                    }
                }
                SizedText {
                    objectName: "countdown"
                    visible: !!line.soon
                    text: line.soon || ""
                    size: 11.5
                    weight: Font.Bold
                    color: Graphite.accent
                }
                GraphiteButton {
                    objectName: "joinButton"
                    visible: !!line.join
                    controlSize: Graphite.Small
                    prominent: true
                    tint: Theme.green
                    symbol: "video.fill"
                    text: "Join"
                    onClicked: root.card.join(line.join)
                }
            }
        }
    }

    Component {
        id: freeRow
        RowLayout {
            objectName: "timelineFree"
            readonly property var line: parent ? parent.line : ({})
            spacing: 12
            Item { Layout.preferredWidth: 68; implicitHeight: 18 }
            // The dashed box: 2 points on, 3 off (the pattern counts in line widths).
            Shape {
                objectName: "freeMarker"
                implicitWidth: 4
                implicitHeight: 18
                ShapePath {
                    strokeColor: Theme.alpha(root.ink, 0.58)
                    strokeWidth: 1.5
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [2 / 1.5, 3 / 1.5]
                    capStyle: ShapePath.FlatCap
                    joinStyle: ShapePath.MiterJoin
                    fillColor: "transparent"
                    startX: 0; startY: 0
                    PathLine { x: 4; y: 0 }
                    PathLine { x: 4; y: 18 }
                    PathLine { x: 0; y: 18 }
                    PathLine { x: 0; y: 0 }
                }
            }
            Text {
                objectName: "freeText"
                Layout.fillWidth: true
                text: line.title || ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.alpha(root.ink, 0.58)
            }
        }
    }

    Component {
        id: nowRow
        RowLayout {
            objectName: "timelineNow"
            spacing: 6
            Text {
                text: "Now"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                Layout.preferredWidth: 68
                font.pixelSize: 11
                font.bold: true
                color: Theme.red
            }
            Rectangle { width: 7; height: 7; radius: 3.5; color: Theme.red }
            Rectangle { Layout.fillWidth: true; height: 1.5; color: Theme.alpha(Theme.red, 0.6) }
        }
    }
}
