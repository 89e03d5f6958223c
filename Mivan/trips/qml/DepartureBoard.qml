import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Trips

// The countdown to the next departure in the trips page's header: the means of travel, where it
// goes and its number, over three split-flap tiles of days, hours and minutes. A tile whose
// number changes flips to it.
Column {
    id: root

    // TripsPage.board: {"symbol", "heading", "days", "hours", "minutes", "help"}.
    property var board: ({})

    spacing: 8
    objectName: "departureBoard"
    Accessible.role: Accessible.StaticText
    Accessible.name: (board.heading || "") + ", " + (board.days || "") + " days " + (board.hours || "") + " hours "
                     + (board.minutes || "") + " minutes"

    HoverHandler { id: hover }
    PlainToolTip {
        visible: hover.hovered && (board.help || "").length > 0
        text: board.help || ""
    }

    component Tile: Column {
        id: tile
        property string number
        property string label
        spacing: 2
        Item {
            width: digits.implicitWidth + 16
            height: digits.implicitHeight + 8
            anchors.horizontalCenter: parent.horizontalCenter
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 3
                anchors.bottomMargin: -3
                radius: 8
                color: TripLook.flapShadow
                opacity: 0.6
            }
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: TripLook.flap
                border.width: 1
                border.color: TripLook.track
            }
            Text {
                id: digits
                anchors.centerIn: parent
                text: tile.number
                textFormat: Text.PlainText
                font.pixelSize: 26
                font.weight: Font.Medium
                font.family: "monospace"
                color: TripLook.boardDigit
                Behavior on text {
                    enabled: !Design.still && !Appearance.reduceMotion
                    SequentialAnimation {
                        NumberAnimation { target: digits; property: "scale"; to: 0.86; duration: 140; easing.type: Easing.InQuad }
                        PropertyAction {}
                        NumberAnimation { target: digits; property: "scale"; to: 1; duration: 360; easing.type: Easing.OutBack }
                    }
                }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: TripLook.flapSplit
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.label
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: TripLook.faint
        }
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: root.board.symbol || "airplane.departure"
            size: 12
            color: TripLook.boardHeading
        }
        SizedText {
            objectName: "boardHeading"
            anchors.verticalCenter: parent.verticalCenter
            text: root.board.heading || ""
            size: 12.5
            color: TripLook.boardHeading
        }
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        Tile { objectName: "boardDays"; number: root.board.days || "00"; label: "days" }
        Tile { objectName: "boardHours"; number: root.board.hours || "00"; label: "hrs" }
        Tile { objectName: "boardMinutes"; number: root.board.minutes || "00"; label: "min" }
    }
}
