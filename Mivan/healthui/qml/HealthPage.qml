import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The dashboard's health page, over the health area's HealthModel (`health`): the header with
// today's readiness, the recovery section (the score's ring, last night's sleep, recovery, HRV
// and resting heart rate beside their usual values, the sentences behind the verdict), what the
// insights last concluded (`insights`, HealthInsights: the early warning, tomorrow's recovery,
// the sure findings) and the follow-ups card (`followUps`). A section without data is left out;
// with no value in the last 30 days the page says how data arrives. Every text from the stores
// is plain text. The page is always on the dark dashboard.
SectionScroll {
    id: root

    property var health: null   // HealthModel
    property var insights: null // HealthInsights, or null before the area has made it
    property var followUps: null // FollowUpsCardModel, or null
    property string focusKey: ""

    readonly property var readiness: health ? health.readiness : ({})
    readonly property var stats: readiness.stats || []
    readonly property bool hasData: health !== null && health.hasData
    readonly property bool loaded: health !== null && health.loaded
    readonly property var warning: insights ? insights.warning : ({})
    readonly property var forecast: insights ? insights.forecast : ({})
    readonly property var findings: insights ? insights.sureFindings : []
    readonly property bool hasInsights: (warning.title || "").length > 0 || forecast.value !== undefined
                                        || findings.length > 0

    objectName: "healthPage"

    // The recovery section is the page's first: the key is taken once the page has it.
    onFocusKeyChanged: if (focusKey === "recovery") focusKey = ""
    Component.onCompleted: if (focusKey === "recovery") focusKey = ""

    Arrive {
        index: 0
        shown: root.shown
        width: parent ? parent.width : 0
        height: header.height
        PageHeader {
            id: header
            width: parent.width
            eyebrow: "Health"
            title: "Health"
            subtitle: !root.loaded ? "" : root.hasData ? (root.readiness.title || "") : "No health numbers yet"
        }
    }

    // No daily value in the last 30 days: how they come in.
    HealthCard {
        objectName: "healthEmpty"
        visible: root.loaded && !root.hasData
        width: parent ? parent.width : 0
        height: visible ? emptyText.implicitHeight + 2 * padding : 0
        dark: true
        radius: 22
        padding: 22
        Text {
            id: emptyText
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: HealthKit.secondaryText
            text: "No health numbers from the last 30 days. Connect a wearable in Settings \u203a Health: its values show here after its first sync."
        }
    }

    Arrive {
        objectName: "recoverySection"
        index: 1
        shown: root.shown
        visible: root.hasData
        width: parent ? parent.width : 0
        height: visible ? recoveryCard.height : 0
        HealthCard {
            id: recoveryCard
            width: parent.width
            height: recoveryColumn.implicitHeight + 2 * padding
            dark: true
            radius: 22
            padding: 22
            ColumnLayout {
                id: recoveryColumn
                width: parent.width
                spacing: 14
                SectionTitle {
                    Layout.fillWidth: true
                    title: "Recovery"
                    detail: root.readiness.title || ""
                    symbol: "heart.fill"
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 22
                    Ring {
                        objectName: "readinessRing"
                        visible: root.readiness.score !== undefined
                        Layout.preferredWidth: 96
                        Layout.preferredHeight: 96
                        fraction: (root.readiness.score || 0) / 100
                        shown: root.shown
                        lineWidth: 8
                        Text {
                            objectName: "readinessScore"
                            textFormat: Text.PlainText
                            text: root.readiness.score !== undefined ? String(root.readiness.score) : ""
                            font.pixelSize: 28
                            font.weight: Font.DemiBold
                            color: HealthKit.text
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 12
                        Repeater {
                            model: root.stats
                            delegate: HealthCard {
                                id: tile
                                required property var modelData
                                objectName: "stat_" + modelData.key
                                dark: true
                                radius: 16
                                padding: 14
                                width: 168
                                height: tileColumn.implicitHeight + 2 * padding
                                Column {
                                    id: tileColumn
                                    width: parent.width
                                    spacing: 4
                                    Text {
                                        textFormat: Text.PlainText
                                        text: tile.modelData.title
                                        font.pixelSize: 12
                                        color: HealthKit.secondaryText
                                    }
                                    Text {
                                        objectName: "statValue"
                                        textFormat: Text.PlainText
                                        text: tile.modelData.value + (tile.modelData.unit.length > 0 ? " " + tile.modelData.unit : "")
                                        font.pixelSize: 22
                                        font.weight: Font.DemiBold
                                        color: tile.modelData.tint
                                    }
                                    Text {
                                        visible: tile.modelData.usual.length > 0
                                        textFormat: Text.PlainText
                                        text: tile.modelData.usual
                                        font.pixelSize: 12
                                        color: HealthKit.secondaryText
                                    }
                                }
                            }
                        }
                    }
                }
                Repeater {
                    model: root.readiness.notes || []
                    delegate: Text {
                        required property string modelData
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        text: modelData
                        font.pixelSize: 13
                        color: HealthKit.secondaryText
                    }
                }
            }
        }
    }

    Arrive {
        objectName: "insightsSection"
        index: 2
        shown: root.shown
        visible: root.hasInsights
        width: parent ? parent.width : 0
        height: visible ? insightsCard.height : 0
        HealthCard {
            id: insightsCard
            width: parent.width
            height: insightsColumn.implicitHeight + 2 * padding
            dark: true
            radius: 22
            padding: 22
            ColumnLayout {
                id: insightsColumn
                width: parent.width
                spacing: 12
                SectionTitle {
                    Layout.fillWidth: true
                    title: "Insights"
                    detail: "What your own days show"
                    symbol: "sparkles"
                    tint: Theme.violet
                }
                Text {
                    objectName: "healthWarning"
                    visible: (root.warning.title || "").length > 0
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    text: (root.warning.title || "") + ((root.warning.detail || "").length > 0 ? "\n" + root.warning.detail : "")
                    font.pixelSize: 14
                    color: PageKit.statusAmber
                }
                Text {
                    objectName: "healthForecast"
                    visible: root.forecast.value !== undefined
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    text: root.forecast.value === undefined ? ""
                          : "Tomorrow's recovery: about " + root.forecast.value + " (\u00b1" + root.forecast.range + ")"
                            + ((root.forecast.drivers || []).length > 0 ? "\n" + root.forecast.drivers.join(" \u00b7 ") : "")
                    font.pixelSize: 14
                    color: HealthKit.text
                }
                Repeater {
                    model: root.findings
                    delegate: Column {
                        required property var modelData
                        objectName: "finding"
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            width: parent.width
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            text: modelData.title
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: HealthKit.text
                        }
                        Text {
                            width: parent.width
                            visible: text.length > 0
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            text: modelData.advice || ""
                            font.pixelSize: 13
                            color: HealthKit.secondaryText
                        }
                    }
                }
            }
        }
    }

    Arrive {
        objectName: "followUpsSection"
        index: 3
        shown: root.shown
        visible: root.followUps !== null
        width: parent ? parent.width : 0
        height: visible ? followCard.height : 0
        HealthCard {
            id: followCard
            width: parent.width
            height: followUpsView.implicitHeight + 2 * padding
            dark: true
            radius: 22
            padding: 22
            FollowUpsCard {
                id: followUpsView
                width: parent.width
                model: root.followUps
            }
        }
    }
}
