import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health
import Mivel.Insights

// What the insights learned from the user's own days (`insights`, HealthInsights): the early
// warning, tomorrow's recovery and the sleep need, the links it is sure of as cards (two columns),
// the ones it isn't sure of behind a disclosure, and the learning card while there is nothing yet.
// "Ask your AI about these" hands the sure links to the chat beside the page, only on a click.
// "Your <month>" opens the month review when one is handed in (`monthReview`).
// Each time the section comes into view it asks for a refresh once the last is three hours old.
// `topShown`: the page above shows recovery already, so the forecast and the links whose outcome
// is recovery stay out here.
Item {
    id: root

    property var insights: null
    property bool shown: false
    property bool topShown: false
    property bool showMaybe: false
    // The month review's window (`label`, `open()`), or null: then no month button.
    property var monthReview: null

    readonly property var sure: insights ? insights.sureFindings : []
    readonly property var maybe: insights ? insights.maybeFindings : []
    readonly property var warning: insights ? insights.warning : ({})
    readonly property var forecast: insights ? insights.forecast : ({})
    readonly property var sleep: insights ? insights.sleep : ({})
    readonly property int recordedDays: insights ? insights.recordedDays : 0
    readonly property bool hasWarning: (warning.title || "").length > 0
    readonly property bool hasForecast: forecast.value !== undefined
    readonly property bool hasSleep: sleep.need !== undefined
    readonly property var visibleFindings: topShown ? sure.filter(f => f.outcome !== "recovery") : sure
    readonly property bool nothingYet: sure.length === 0 && !hasForecast && !hasWarning
    readonly property bool drawn: insights !== null
                                  && !(topShown && !nothingYet && visibleFindings.length === 0 && !hasWarning
                                       && !hasSleep && maybe.length === 0)

    function idsOf(findings) { return findings.map(f => f.id) }
    function refreshWhenSeen() {
        if (visible && drawn && shown && insights)
            insights.refreshWhenStale()
    }
    onVisibleChanged: refreshWhenSeen()
    onShownChanged: refreshWhenSeen()
    onDrawnChanged: refreshWhenSeen()
    Component.onCompleted: refreshWhenSeen()

    objectName: "insightsView"
    visible: drawn
    implicitHeight: drawn ? stack.implicitHeight : 0

    ColumnLayout {
        id: stack
        width: root.width
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SectionTitle {
                objectName: "insightsTitle"
                Layout.fillWidth: true
                title: "Mivel noticed"
                detail: InsightKit.subtitle(root.recordedDays)
                symbol: "lightbulb"
                tint: InsightKit.accent
            }
            GraphiteButton {
                id: monthButton
                objectName: "monthButton"
                visible: root.monthReview !== null && root.monthReview !== undefined
                text: visible ? root.monthReview.label : ""
                symbol: "calendar"
                controlSize: Graphite.Small
                Accessible.name: text
                Accessible.description: "The month so far, against the same days last month"
                PlainToolTip {
                    visible: monthButton.hovered
                    delay: 600
                    text: monthButton.Accessible.description
                }
                onClicked: root.monthReview.open()
            }
            GraphiteButton {
                id: askButton
                objectName: "askAboutFindings"
                visible: root.sure.length > 0
                text: "Ask your AI about these"
                symbol: "bubble.left.and.text.bubble.right"
                controlSize: Graphite.Small
                Accessible.name: text
                Accessible.description: "Sends these findings \u2014 the sentences and their numbers \u2014 to your AI in the chat. Nothing goes unless you click."
                PlainToolTip {
                    visible: askButton.hovered
                    delay: 600
                    text: askButton.Accessible.description
                }
                onClicked: root.insights.askAbout(root.idsOf(root.sure))
            }
        }

        InsightArrive {
            visible: root.hasWarning
            Layout.fillWidth: true
            implicitHeight: warningCard.implicitHeight
            index: 0
            shown: root.shown
            WarningCard { id: warningCard; width: parent.width; warning: root.warning }
        }

        InsightArrive {
            id: bodyArrive
            readonly property bool withForecast: root.hasForecast && !root.topShown
            visible: withForecast || root.hasSleep
            Layout.fillWidth: true
            implicitHeight: bodyRow.implicitHeight
            index: 1
            shown: root.shown
            RowLayout {
                id: bodyRow
                width: parent.width
                spacing: 16
                ForecastCard {
                    visible: bodyArrive.withForecast
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    forecast: root.forecast
                    shown: root.shown
                }
                SleepCard {
                    visible: root.hasSleep
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    sleep: root.sleep
                }
            }
        }

        LearningCard {
            visible: root.nothingYet
            Layout.fillWidth: true
            days: root.recordedDays
        }

        GridLayout {
            objectName: "findingGrid"
            visible: !root.nothingYet && root.visibleFindings.length > 0
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 16
            rowSpacing: 16
            Repeater {
                model: root.visibleFindings
                delegate: Item {
                    id: cell
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: card.implicitHeight
                    InsightArrive {
                        width: cell.width
                        index: cell.index + 2
                        shown: root.shown
                        FindingCard {
                            id: card
                            width: cell.width
                            finding: cell.modelData
                            onAsk: root.insights.askAbout([cell.modelData.id])
                            onConfirm: root.insights.confirmFinding(cell.modelData.id)
                            onDismiss: reason => root.insights.dismissFinding(cell.modelData.id, reason)
                        }
                    }
                }
            }
        }

        ColumnLayout {
            visible: root.maybe.length > 0
            Layout.fillWidth: true
            spacing: 8
            Item {
                objectName: "maybeToggle"
                implicitWidth: toggleRow.implicitWidth
                implicitHeight: toggleRow.implicitHeight
                Accessible.role: Accessible.Button
                Accessible.name: toggleText.text
                Accessible.onPressAction: root.showMaybe = !root.showMaybe
                TapHandler { onTapped: root.showMaybe = !root.showMaybe }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                Row {
                    id: toggleRow
                    spacing: 6
                    Symbol { name: root.showMaybe ? "chevron.down" : "chevron.right"; size: 11; color: HealthKit.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    Symbol { name: "questionmark.circle"; size: 13; color: HealthKit.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        id: toggleText
                        textFormat: Text.PlainText
                        text: root.maybe.length + " Mivel isn't sure of yet"
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: HealthKit.secondaryText
                    }
                }
            }
            ColumnLayout {
                visible: root.showMaybe
                Layout.fillWidth: true
                // 8 under the toggle: the column's own spacing.
                spacing: 12
                Repeater {
                    model: root.maybe
                    delegate: LinkMaybeRow {
                        required property var modelData
                        Layout.fillWidth: true
                        finding: modelData
                        onConfirm: root.insights.confirmFinding(modelData.id)
                        onDismiss: root.insights.dismissFinding(modelData.id, "notReal")
                    }
                }
            }
        }
    }
}
