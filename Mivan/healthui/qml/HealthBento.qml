import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The Today part's bento: two rows of the grid (the 30-day recovery and strain chart beside what
// made today's recovery; the sleep columns, this week's training and today's food), a placeholder
// where the data is still too thin, and under it, when there is anything to tell, the outlook
// row: tomorrow's likely recovery and the week's highlights sharing the width. Each time the grid
// comes into view the insights are asked to refresh when they are three hours old.
Column {
    id: root

    property var health: null   // HealthModel
    property var insights: null // HealthInsights, or null
    property bool shown: false
    // The grid is on screen (the page shown, its Today part picked).
    property bool inView: false
    // The height of the grid's rows and of the outlook row (the page holds the bento's room with
    // them until it is made).
    property real rowHeight: 356
    property real outlookHeight: 300

    readonly property var bento: health ? health.bento : ({})
    readonly property var forecast: insights ? insights.forecast : ({})
    readonly property bool hasForecast: forecast !== undefined && forecast.value !== undefined
    readonly property var highlights: health ? health.highlights : []

    objectName: "healthBento"
    spacing: 16

    onInViewChanged: if (inView) refresh()
    Component.onCompleted: if (inView) refresh()
    function refresh() {
        if (insights && typeof insights.refreshWhenStale === "function")
            insights.refreshWhenStale()
    }

    component Placeholder: HealthCard {
        id: placeholder
        property string title
        property string line
        dark: true
        radius: 24
        padding: 0
        Column {
            x: 26
            y: 24
            width: parent.width - 52
            spacing: 8
            Text { textFormat: Text.PlainText; text: placeholder.title; font.pixelSize: 17; font.weight: Font.Medium; color: PageKit.white(0.82) }
            SizedText {
                objectName: "placeholderLine"
                width: parent.width
                elide: Text.ElideRight
                text: placeholder.line
                size: 13.5
                color: PageKit.white(0.4)
            }
        }
    }

    BentoLayout {
        id: grid
        objectName: "bentoGrid"
        width: parent.width
        rowHeight: root.rowHeight
        wide: [
            RecoveryStrainChart {
                visible: root.health !== null && root.health.chart.shown === true
                width: parent ? parent.width : 0
                height: grid.rowHeight
                health: root.health
                shown: root.shown && root.inView
            },
            Placeholder {
                objectName: "chartPlaceholder"
                visible: !(root.health !== null && root.health.chart.shown === true)
                width: parent ? parent.width : 0
                height: grid.rowHeight
                title: "Recovery and strain"
                line: "A week of recovery and the chart starts"
            }
        ]
        side: RecoveryContributors {
            width: parent ? parent.width : 0
            height: grid.rowHeight
            contributors: root.health ? root.health.contributors : ({})
        }
        a: [
            SleepColumns {
                visible: (root.bento.sleepCount || 0) >= 3
                width: parent ? parent.width : 0
                height: grid.rowHeight
                sleep: root.health ? root.health.sleepColumns : ({})
                shown: root.shown && root.inView
            },
            Placeholder {
                objectName: "sleepPlaceholder"
                visible: (root.bento.sleepCount || 0) < 3
                width: parent ? parent.width : 0
                height: grid.rowHeight
                title: "Sleep, night by night"
                line: "Three nights and they show here"
            }
        ]
        b: BentoCards {
            kind: "training"
            card: root.bento.training || ({})
            width: parent ? parent.width : 0
            height: grid.rowHeight
        }
        c: BentoCards {
            kind: "food"
            card: root.bento.food || ({})
            width: parent ? parent.width : 0
            height: grid.rowHeight
        }
    }

    // Tomorrow's likely recovery and the week's highlights, when there is anything to tell.
    Row {
        id: outlookRow
        objectName: "outlookRow"
        readonly property var shownHighlights: root.highlights.slice(0, root.hasForecast ? 2 : 3)
        readonly property int count: (root.hasForecast ? 1 : 0) + shownHighlights.length
        readonly property real cell: count > 0 ? (width - (count - 1) * spacing) / count : width
        visible: count > 0
        width: parent.width
        height: visible ? root.outlookHeight : 0
        spacing: 16
        TomorrowCard {
            visible: root.hasForecast
            width: outlookRow.cell
            height: outlookRow.height
            health: root.health
            forecast: root.hasForecast ? root.forecast : ({})
        }
        Repeater {
            model: outlookRow.shownHighlights
            delegate: HighlightCard {
                required property var modelData
                width: outlookRow.cell
                height: outlookRow.height
                health: root.health
                highlight: modelData
            }
        }
    }
}
