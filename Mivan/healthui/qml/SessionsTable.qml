import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The recent sessions: the column titles and a row per workout (the first four, or all once
// asked), newest first as given. Clicking a row opens its detail under it and closes any other;
// clicking it again closes it. "Show fewer" keeps the open row open, out of sight.
Item {
    id: root

    property var workouts: [] // the model's session rows
    property bool shown: false
    // The id of the open row ("" for none), and whether every row shows.
    property string open: ""
    property bool all: false
    readonly property var rowSpring: Motion.spring(0.5, 0.85)
    readonly property var shownRows: all ? workouts : workouts.slice(0, 4)

    function toggle(id) {
        open = open === id ? "" : id
    }

    objectName: "sessionsTable"
    implicitHeight: card.implicitHeight

    HealthCard {
        id: card
        width: root.width
        radius: 22
        padding: 0
        dark: true
        implicitHeight: column.implicitHeight

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            Eyebrow {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 16
                Layout.bottomMargin: 12
                text: "Recent sessions"
                symbol: "list.bullet.rectangle.portrait.fill"
                tint: Theme.violet
                trailing: "Click one for its details"
            }

            RowLayout {
                objectName: "columnTitles"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 8
                spacing: 16
                Repeater {
                    model: [
                        { title: "Workout", width: -1, right: false },
                        { title: "Date", width: 130, right: false },
                        { title: "Time", width: 70, right: true },
                        { title: "Zones", width: 150, right: false },
                        { title: "Strain", width: 70, right: true },
                        { title: "Avg HR", width: 86, right: true },
                        { title: "Calories", width: 86, right: true },
                        { title: "", width: 14, right: false }
                    ]
                    SizedText {
                        objectName: "columnTitle"
                        required property var modelData
                        Layout.fillWidth: modelData.width < 0
                        Layout.preferredWidth: modelData.width < 0 ? 0 : modelData.width
                        horizontalAlignment: modelData.right ? Text.AlignRight : Text.AlignLeft
                        text: modelData.title
                        size: 11.5
                        color: PageKit.white(0.45)
                    }
                }
            }

            Repeater {
                model: root.shownRows
                ColumnLayout {
                    id: entry
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    spacing: 0
                    readonly property bool arrived: root.shown || Design.still
                    opacity: arrived ? 1 : 0
                    Layout.topMargin: arrived ? 0 : 10
                    Behavior on opacity {
                        enabled: !Design.still
                        SequentialAnimation {
                            PauseAnimation { duration: 700 + 50 * entry.index }
                            NumberAnimation { duration: root.rowSpring.duration; easing.type: Easing.OutCubic }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.leftMargin: 20
                        Layout.rightMargin: 20
                        Layout.preferredHeight: 1
                        color: PageKit.white(0.1 * 0.6)
                    }
                    SessionRow {
                        objectName: "session_" + entry.index
                        Layout.fillWidth: true
                        workout: entry.modelData
                        open: root.open === entry.modelData.id
                        onToggled: root.toggle(entry.modelData.id)
                    }
                }
            }

            Rectangle {
                visible: root.workouts.length >= 5
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.preferredHeight: 1
                color: PageKit.white(0.1 * 0.6)
            }
            Item {
                id: showAll
                objectName: "showAll"
                visible: root.workouts.length >= 5
                readonly property string text: root.all ? "Show fewer" : "Show all " + root.workouts.length
                Layout.fillWidth: true
                Layout.preferredHeight: showAllRow.implicitHeight + 24
                Row {
                    id: showAllRow
                    anchors.centerIn: parent
                    spacing: 8
                    SizedText {
                        objectName: "showAllText"
                        text: showAll.text
                        size: 12.5
                        font.weight: Font.DemiBold
                        color: Theme.violet
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.down"
                        size: 12
                        color: Theme.violet
                        rotation: root.all ? 180 : 0
                        Behavior on rotation { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.all = !root.all
                }
                activeFocusOnTab: true
                Keys.onSpacePressed: root.all = !root.all
                Keys.onReturnPressed: root.all = !root.all
                Accessible.role: Accessible.Button
                Accessible.name: showAll.text
                Accessible.onPressAction: root.all = !root.all
            }
            Item { Layout.preferredHeight: 8 }
        }
    }
}
