import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The health page's Training part: the header, the current week's four number tiles, the load
// of eight weeks beside what the training shows, the recent sessions (a row opens its detail)
// and the strength log. It only reads: `training` is the model's map (healthui/trainingsection.h),
// `health` the HealthModel that writes a counting number. Sport names and sources come from the
// wearables and the phone: plain text everywhere.
Item {
    id: root

    property var health: null
    property var training: ({})
    property var strength: []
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

        Arrive {
            index: 9
            shown: root.on
            visible: root.strength.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: strengthCard.height
            StrengthCard {
                id: strengthCard
                width: parent.width
                rows: root.strength
            }
        }
    }
}
