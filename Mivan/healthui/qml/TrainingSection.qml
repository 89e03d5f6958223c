import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The health page's Training part: the header, the current week's four number tiles, the load
// of eight weeks beside what the training shows, the recent sessions (a row opens its detail)
// and the coming week's plan beside the strength log. It only reads (the plan card's button writes
// the calendar through `plan`): `training` is the model's map (healthui/trainingsection.h),
// `health` the HealthModel that writes a counting number. Sport names and sources come from the
// wearables and the phone: plain text everywhere.
Item {
    id: root

    property var health: null
    property var training: ({})
    property var strength: []
    // The coming week's plan (TrainingPlanCard), or null: no plan card.
    property var plan: null
    // The host wants the final state at once (no entrance, no counting).
    property bool shownAtOnce: false
    property bool showsTitle: true
    // The part has been seen; never turns back.
    property bool shown: false
    readonly property bool pageStill: Design.still
    // The entrance flag every block takes.
    readonly property bool on: shown || shownAtOnce || Appearance.reduceMotion || pageStill
    readonly property var tiles: training.tiles || []
    readonly property var sessions: training.sessions || []

    function numberText(format, value) {
        return health ? health.trainingText(format, value) : String(Math.round(value))
    }

    objectName: "trainingSection"
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: root.width
        spacing: 16
        Design.still: root.shownAtOnce || root.pageStill

        Arrive {
            index: 0
            shown: root.on
            visible: root.showsTitle
            Layout.fillWidth: true
            Layout.preferredHeight: header.implicitHeight
            SectionTitle {
                id: header
                objectName: "trainingHeader"
                width: parent.width
                title: "Training"
                detail: root.training.detail || ""
                symbol: "figure.run"
                tint: Theme.ember
            }
        }

        RowLayout {
            objectName: "trainingTiles"
            visible: root.training.hasSessions === true
            Layout.fillWidth: true
            spacing: 16
            Repeater {
                model: root.tiles
                TrainingTile {
                    required property var modelData
                    objectName: "tile_" + modelData.key
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignVCenter
                    tile: modelData
                    index: modelData.position
                    shown: root.on
                    section: root
                }
            }
        }

        RowLayout {
            id: loadRow
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(load.implicitHeight, insightsColumn.implicitHeight)
            spacing: 16
            Arrive {
                index: 5
                shown: root.on
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                LoadCard {
                    id: load
                    width: parent.width
                    height: parent.height
                    load: root.training.load || ({})
                    shown: root.on
                    section: root
                }
            }
            InsightsColumn {
                id: insightsColumn
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                insights: root.training.insights || []
                shown: root.on
            }
        }

        Arrive {
            index: 8
            shown: root.on
            visible: root.sessions.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: table.implicitHeight
            SessionsTable {
                id: table
                width: parent.width
                workouts: root.sessions
                shown: root.on
            }
        }

        // The coming week's plan beside the strength log (the plan alone fills the row until a
        // strength session is logged); stacked on a narrow page.
        Arrive {
            index: 9
            shown: root.on
            visible: root.plan !== null || root.strength.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: planRow.implicitHeight
            GridLayout {
                id: planRow
                objectName: "planRow"
                readonly property bool wide: root.width >= 760
                width: parent.width
                columns: wide ? 2 : 1
                columnSpacing: 16
                rowSpacing: 16
                readonly property real rowHeight: wide ? Math.max(planCard.visible ? planCard.implicitHeight : 0,
                                                                  strengthCard.visible ? strengthCard.implicitHeight : 0) : -1
                PlanCard {
                    id: planCard
                    visible: root.plan !== null
                    plan: root.plan
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredHeight: planRow.wide ? planRow.rowHeight : implicitHeight
                }
                StrengthCard {
                    id: strengthCard
                    visible: root.strength.length > 0
                    rows: root.strength
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredHeight: planRow.wide ? planRow.rowHeight : implicitHeight
                }
            }
        }
    }
}
