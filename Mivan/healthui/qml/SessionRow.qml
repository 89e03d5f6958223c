import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// One recent session: its kind's icon, the sport and the "hard" mark, the day and time, the
// length, the zone strip, the strain badge, the average heart rate, the calories and a chevron.
// A click (or Space) calls `toggled`; while `open` the session's detail unfolds under it.
Item {
    id: root

    property var workout: ({})
    property bool open: false
    signal toggled()
    readonly property bool hover: hoverHandler.hovered
    readonly property color kind: workout.kindColour || Theme.emberDeep
    readonly property var openSpring: Motion.spring(0.46, 0.86)

    implicitHeight: cells.implicitHeight + 16 + unfold.height

    HoverHandler { id: hoverHandler }

    Rectangle {
        objectName: "surface"
        x: 8
        width: root.width - 16
        height: root.height
        radius: 14
        color: Theme.alpha(root.kind, root.open ? 0.08 : root.hover ? 0.06 : 0)
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }

    Item {
        id: button
        objectName: "rowButton"
        width: root.width
        height: cells.implicitHeight + 16
        activeFocusOnTab: true
        Keys.onSpacePressed: root.toggled()
        Keys.onReturnPressed: root.toggled()
        Accessible.role: Accessible.Button
        // Read as a toggle: checked while the detail shows.
        Accessible.checkable: true
        Accessible.checked: root.open
        Accessible.name: (root.workout.sport || "") + ", " + (root.workout.date || "") + " " + (root.workout.time || "")
                         + ", " + (root.workout.duration || "")
        Accessible.onPressAction: root.toggled()
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.toggled()
        }

        RowLayout {
            id: cells
            x: 20
            y: 8
            width: root.width - 40
            spacing: 16

            RowLayout {
                id: workoutCell
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                spacing: 12
                Rectangle {
                    implicitWidth: 30
                    implicitHeight: 30
                    radius: 9
                    scale: root.hover ? 1.08 : 1
                    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.lighter(root.kind, 1.2) }
                        GradientStop { position: 1; color: root.kind }
                    }
                    Symbol {
                        anchors.centerIn: parent
                        name: root.workout.symbol || ""
                        size: 13
                        color: Theme.onAccent
                    }
                }
                SizedText {
                    objectName: "sport"
                    // Its own width, cut to one line when the cell is narrower (the row's other
                    // columns and their gaps take 718 points).
                    Layout.maximumWidth: Math.max(0, cells.width - 718 - 42 - (hardMark.visible ? hardMark.implicitWidth + 12 : 0))
                    text: root.workout.sport || ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    size: 13.5
                    font.weight: Font.DemiBold
                    color: HealthKit.text
                }
                Rectangle {
                    id: hardMark
                    objectName: "hardMark"
                    visible: root.workout.hard === true
                    implicitWidth: hardText.implicitWidth + 8
                    implicitHeight: hardText.implicitHeight + 4
                    radius: 4
                    color: Theme.alpha(Theme.orange, 0.15)
                    Text {
                        id: hardText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: "hard"
                        font.pixelSize: 11
                        color: Theme.orange
                    }
                }
                Item { Layout.fillWidth: true }
            }

            Column {
                Layout.preferredWidth: 130
                spacing: 1
                SizedText {
                    objectName: "date"
                    width: 130
                    text: root.workout.date || ""
                    elide: Text.ElideRight
                    size: 12.5
                    font.weight: Font.Medium
                    color: HealthKit.text
                }
                Text {
                    objectName: "time"
                    textFormat: Text.PlainText
                    text: root.workout.time || ""
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: PageKit.white(0.45)
                }
            }

            Text {
                objectName: "duration"
                Layout.preferredWidth: 70
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                text: root.workout.duration || ""
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: HealthKit.text
            }

            ZoneBar {
                objectName: "zoneBar"
                Layout.preferredWidth: 150
                Layout.preferredHeight: root.hover || root.open ? 10 : 8
                strip: root.workout.strip || ({})
                Behavior on Layout.preferredHeight { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            }

            Item {
                Layout.preferredWidth: 70
                Layout.preferredHeight: strainBadge.height
                readonly property bool hasStrain: (root.workout.strainColour || "").length > 0
                Rectangle {
                    id: strainBadge
                    anchors.right: parent.right
                    visible: parent.hasStrain
                    width: strainText.implicitWidth + 16
                    height: strainText.implicitHeight + 8
                    radius: height / 2
                    color: parent.hasStrain ? Theme.alpha(root.workout.strainColour, root.hover ? 0.24 : 0.15) : "transparent"
                }
                SizedText {
                    id: strainText
                    objectName: "strain"
                    anchors.right: parent.right
                    anchors.rightMargin: parent.hasStrain ? 8 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.workout.strain || "\u2014"
                    size: 12.5
                    font.weight: parent.hasStrain ? Font.DemiBold : Font.Normal
                    color: parent.hasStrain ? root.workout.strainColour : PageKit.white(0.45)
                }
            }

            SizedText {
                objectName: "heartRate"
                Layout.preferredWidth: 86
                horizontalAlignment: Text.AlignRight
                text: root.workout.heartRate || "\u2014"
                size: 12.5
                font.weight: Font.Medium
                color: HealthKit.secondaryText
            }
            Text {
                objectName: "calories"
                Layout.preferredWidth: 86
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                text: root.workout.calories || "\u2014"
                font.pixelSize: 13
                font.weight: Font.Medium
                color: HealthKit.secondaryText
            }
            Symbol {
                Layout.preferredWidth: 14
                horizontalAlignment: Text.AlignHCenter
                name: "chevron.down"
                size: 10
                color: PageKit.white(0.45)
                rotation: root.open ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: root.openSpring.duration; easing.type: root.openSpring.easingType } }
            }
        }
    }

    // The detail, unfolding under the row while it is open; made anew each time it opens.
    Item {
        id: unfold
        y: button.height
        width: root.width
        clip: true
        height: root.open ? (detailLoader.item ? detailLoader.item.implicitHeight + 12 : 0) : 0
        opacity: root.open ? 1 : 0
        Behavior on height { NumberAnimation { duration: root.openSpring.duration; easing.type: root.openSpring.easingType } }
        Behavior on opacity { NumberAnimation { duration: root.openSpring.duration } }
        Loader {
            id: detailLoader
            x: 20
            width: root.width - 40
            active: root.open || unfold.height > 0
            sourceComponent: SessionDetail {
                objectName: "sessionDetail"
                workout: root.workout
            }
        }
    }
}
