import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Mivel.Ui
import Mivel.Health

// The glucose sensor's last 14 days (the model's `body.glucose`, bodyfigures.h): the share of
// the time from 70 to 140 mg/dL, the last 288 readings as a line on 50 to 220 mg/dL with the
// hovered reading's time and value, the average, and the month's steadiest meal and biggest
// rise when there are enough meals to tell. The line's geometry and read-out are the model's
// (`glucosePath`, `glucoseSnap`, `glucoseX`, `glucoseBubble`). Plain text.
HealthCard {
    id: root

    property var health: null // HealthModel
    property var glucose: ({})

    readonly property color tint: Theme.amber

    objectName: "glucoseCard"
    dark: true
    radius: 22
    padding: 20
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: root.contentWidth
        spacing: 10
        Eyebrow {
            Layout.fillWidth: true
            text: "Glucose"
            symbol: "chart.line.uptrend.xyaxis"
            tint: root.tint
            trailing: "Last 14 days"
        }
        RowLayout {
            spacing: 6
            Text {
                objectName: "timeInRange"
                textFormat: Text.PlainText
                text: (root.glucose.percent !== undefined ? root.glucose.percent : "") + "%"
                font.pixelSize: 28
                font.weight: Font.Medium
                color: root.glucose.colour || HealthKit.text
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                textFormat: Text.PlainText
                text: "of the time between 70 and 140 mg/dL"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: HealthKit.secondaryText
            }
        }
        Item {
            id: plot
            objectName: "glucoseChart"
            Layout.fillWidth: true
            Layout.preferredHeight: 90
            // Read again when the readings change (the model tells `changed`).
            readonly property string line: root.health && width > 0 ? (root.glucose, root.health.glucosePath(width, height)) : ""
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: root.tint
                    strokeWidth: 2
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    joinStyle: ShapePath.RoundJoin
                    PathSvg { path: plot.line }
                }
            }
            ChartHover {
                anchors.fill: parent
                valueAt: function(x) { return x }
                snap: function(x) { return root.health ? root.health.glucoseSnap(plot.width, x) : null }
                positionOf: function(date) { return root.health ? root.health.glucoseX(plot.width, date) : NaN }
                bubble: function(date) {
                    const b = root.health ? root.health.glucoseBubble(date) : ({})
                    return b.title !== undefined ? b : null
                }
            }
            Accessible.role: Accessible.Graphic
            Accessible.name: "Glucose over the last 14 days"
        }
        SizedText {
            objectName: "glucoseAverage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.glucose.average || ""
            size: 11.5
            color: HealthKit.secondaryText
        }
        SizedText {
            objectName: "mealRises"
            visible: (root.glucose.mealLine || "").length > 0
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.glucose.mealLine || ""
            size: 11.5
            font.weight: Font.Medium
            color: HealthKit.text
        }
    }
}
