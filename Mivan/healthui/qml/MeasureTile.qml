import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// One measure no story tells: its symbol and title with where it stands against the usual, the
// value and day shown (the latest, or the one pointed at), whose value it is (the source line)
// and its chart over the range, with the measure's life marks along its top (on the chart only).
HealthCard {
    id: root

    property var measure: ({})
    property var health: null
    // The measure's life marks, [{day, symbol, lead}] (the model's `marks` of its key).
    property var marks: []
    property var selected: null

    readonly property var points: measure.points || []
    readonly property int at: {
        if (points.length === 0)
            return -1
        if (!selected)
            return points.length - 1
        let best = 0
        for (let i = 1; i < points.length; ++i)
            if (Math.abs(points[i].day.getTime() - selected.getTime()) < Math.abs(points[best].day.getTime() - selected.getTime()))
                best = i
        return best
    }

    objectName: "measure_" + (measure.key || "")
    dark: true
    radius: 22
    padding: 16
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                radius: 8
                color: Theme.alpha(root.measure.colour || HealthKit.accent, 0.14)
                Symbol { anchors.centerIn: parent; name: root.measure.symbol || ""; size: 12; color: root.measure.colour || HealthKit.accent }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                elide: Text.ElideRight
                CutTip {}
                text: root.measure.title || ""
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: HealthKit.secondaryText
            }
            StandingPill { compact: true; standing: (root.measure.trend || {}).standing || "usual" }
        }
        Row {
            spacing: 4
            Text {
                id: value
                objectName: "measureValue"
                textFormat: Text.PlainText
                text: root.at >= 0 ? root.points[root.at].text : "\u2014"
                font.pixelSize: 30
                font.weight: Font.Medium
                color: HealthKit.text
            }
            Text {
                anchors.baseline: value.baseline
                textFormat: Text.PlainText
                text: root.measure.unit || ""
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: HealthKit.secondaryText
            }
            SizedText {
                objectName: "pastDay"
                anchors.baseline: value.baseline
                text: root.at >= 0 ? root.points[root.at].label : ""
                size: 11.5
                font.weight: Font.Medium
                color: PageKit.white(0.45)
            }
        }
        // Whose value it is (empty: no line).
        SizedText {
            objectName: "sourceLine"
            Layout.fillWidth: true
            visible: text.length > 0
            elide: Text.ElideRight
            maximumLineCount: 1
            text: root.at >= 0 ? (root.points[root.at].source || "") : ""
            size: 10.5
            font.weight: Font.Medium
            color: PageKit.white(0.45)
        }
        Sparkline {
            objectName: "measureChart"
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            trend: root.measure.trend || undefined
            marks: root.marks
            color: root.measure.colour || HealthKit.accent
            days: root.measure.from ? { from: root.measure.from, to: root.measure.to } : null
            describe: v => root.health ? root.health.valueText(root.measure.key, v) : String(v)
            background: Theme.alpha(Theme.glassMaterial, 1)
            label: (root.measure.title || "") + ", last " + (root.health ? root.health.range : 30) + " days"
            onSelectedChanged: root.selected = selected
        }
    }
}
