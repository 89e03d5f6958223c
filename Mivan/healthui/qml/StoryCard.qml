import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// One vitals story (sleep, heart or activity): the lead measure's value on the day shown, its
// day, the usual band and its chart; then up to three further measures as small rows. Pointing at
// any chart of the card moves the whole card to that day (`selected`). The measures come made
// from the model's vitals (healthfigures.h); the card only picks the point nearest the day.
HealthCard {
    id: root

    property var story: ({})
    property var health: null
    // The lead measure's life marks, [{day, symbol, lead}] (the model's `marks` of its key).
    property var marks: []
    property bool shown: false
    property var selected: null

    readonly property var lead: story.lead || ({})
    readonly property var rows: story.rows || []

    // The index of the point nearest `day` (the earlier on a tie), else the last one; -1 without points.
    function nearest(points, day) {
        if (!points || points.length === 0)
            return -1
        if (!day)
            return points.length - 1
        const t = day.getTime()
        let best = 0
        for (let i = 1; i < points.length; ++i)
            if (Math.abs(points[i].day.getTime() - t) < Math.abs(points[best].day.getTime() - t))
                best = i
        return best
    }
    function describe(key) { return v => root.health ? root.health.valueText(key, v) : String(v) }

    readonly property int leadIndex: nearest(lead.points, selected)
    readonly property var leadPoint: leadIndex >= 0 ? lead.points[leadIndex] : null
    // The first mark on the shown point's calendar day: its lead stands where "Usually …" would.
    readonly property var shownMark: {
        if (!leadPoint || !marks)
            return null
        const day = new Date(leadPoint.day).toDateString()
        for (let i = 0; i < marks.length; ++i)
            if (new Date(marks[i].day).toDateString() === day)
                return marks[i]
        return null
    }

    dark: true
    radius: 24
    padding: 20
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                radius: 8
                color: Theme.alpha(root.story.colour || HealthKit.accent, 0.14)
                Symbol { anchors.centerIn: parent; name: root.story.symbol || ""; size: 12; color: root.story.colour || HealthKit.accent }
            }
            Text {
                textFormat: Text.PlainText
                text: root.story.title || ""
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: HealthKit.text
            }
            Item { Layout.fillWidth: true }
            StandingPill { standing: (root.lead.trend || {}).standing || "usual" }
        }
        Row {
            spacing: 5
            Text {
                objectName: "leadValue"
                textFormat: Text.PlainText
                text: root.leadPoint ? root.leadPoint.text : "\u2014"
                font.pixelSize: 38
                font.weight: Font.Medium
                color: HealthKit.text
            }
            Text {
                anchors.baseline: parent.children[0].baseline
                visible: text.length > 0
                textFormat: Text.PlainText
                text: root.lead.unit || ""
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: HealthKit.secondaryText
            }
            Text {
                objectName: "leadCaption"
                anchors.baseline: parent.children[0].baseline
                textFormat: Text.PlainText
                text: (root.lead.title || "").toLowerCase() + (root.leadPoint ? " \u00b7 " + root.leadPoint.label : "")
                font.pixelSize: 12
                font.weight: Font.Medium
                color: PageKit.white(0.45)
            }
        }
        Row {
            objectName: "markNote"
            visible: root.shownMark !== null
            spacing: 4
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: root.shownMark ? root.shownMark.symbol : ""
                size: 11
                color: HealthKit.secondaryText
            }
            SizedText {
                objectName: "markLead"
                anchors.verticalCenter: parent.verticalCenter
                text: root.shownMark ? root.shownMark.lead : ""
                size: 11.5
                font.weight: Font.Medium
                color: HealthKit.secondaryText
            }
        }
        SizedText {
            objectName: "leadBand"
            Layout.fillWidth: true
            visible: root.shownMark === null && text.length > 0
            elide: Text.ElideRight
            maximumLineCount: 1
            text: root.lead.band || ""
            size: 11.5
            font.weight: Font.Medium
            color: HealthKit.secondaryText
        }
        // Whose value it is (empty: no line).
        SizedText {
            objectName: "sourceLine"
            Layout.fillWidth: true
            visible: text.length > 0
            elide: Text.ElideRight
            maximumLineCount: 1
            text: root.leadPoint ? (root.leadPoint.source || "") : ""
            size: 10.5
            font.weight: Font.Medium
            color: PageKit.white(0.45)
        }
        Sparkline {
            objectName: "leadChart"
            Layout.fillWidth: true
            Layout.preferredHeight: 78
            trend: root.lead.trend || undefined
            marks: root.marks
            color: root.story.colour || HealthKit.accent
            days: root.lead.from ? { from: root.lead.from, to: root.lead.to } : null
            describe: root.describe(root.lead.key)
            background: Theme.alpha(Theme.glassMaterial, 1)
            label: (root.lead.title || "") + ", last " + (root.health ? root.health.range : 30) + " days"
            onSelectedChanged: root.selected = selected
        }
        Rectangle {
            visible: root.rows.length > 0
            Layout.fillWidth: true
            height: 1
            color: PageKit.white(0.1)
            opacity: 0.6
        }
        Repeater {
            model: root.rows
            delegate: RowLayout {
                id: measureRow
                required property var modelData
                readonly property int at: root.nearest(modelData.points, root.selected)
                objectName: "storyRow_" + modelData.key
                Layout.fillWidth: true
                spacing: 12
                SizedText {
                    Layout.preferredWidth: 104
                    elide: Text.ElideRight
                    text: measureRow.modelData.shortTitle
                    size: 12.5
                    font.weight: Font.Medium
                    color: HealthKit.secondaryText
                }
                Sparkline {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 26
                    trend: measureRow.modelData.trend
                    color: root.story.colour || HealthKit.accent
                    dots: false
                    days: { "from": measureRow.modelData.from, "to": measureRow.modelData.to }
                    describe: root.describe(measureRow.modelData.key)
                    background: Theme.alpha(Theme.glassMaterial, 1)
                    label: measureRow.modelData.title
                    onSelectedChanged: root.selected = selected
                }
                // The value and, smaller on its baseline, its unit, at the frame's right end.
                Item {
                    Layout.preferredWidth: 74
                    implicitHeight: rowValue.implicitHeight
                    SizedText {
                        id: rowValue
                        objectName: "rowValue"
                        anchors.right: rowUnit.visible ? rowUnit.left : parent.right
                        anchors.rightMargin: rowUnit.visible ? 2 : 0
                        width: Math.min(implicitWidth, parent.width - (rowUnit.visible ? rowUnit.width + 2 : 0))
                        elide: Text.ElideRight
                        text: measureRow.at >= 0 ? measureRow.modelData.points[measureRow.at].text : "\u2014"
                        size: 13.5
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                    SizedText {
                        id: rowUnit
                        objectName: "rowUnit"
                        visible: text.length > 0
                        anchors.right: parent.right
                        anchors.baseline: rowValue.baseline
                        text: measureRow.modelData.unit
                        size: 10.5
                        font.weight: Font.Medium
                        color: PageKit.white(0.45)
                    }
                }
            }
        }
    }
}
