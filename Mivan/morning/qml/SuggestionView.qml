import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// The day's movement over its MoveSuggestion (`move`): the activity's tile, its length, its time
// and window and the coach's reason; "Add to calendar" and "Not today" (off while an add or undo
// runs), "Other time" and "Something else"; once booked "In your calendar, with a reminder" with
// Undo, and after a few adds by hand the offer to plan every morning; the skipped line after "Not today"; the no-free-time line without a plan. A failed add or
// undo says why.
ColumnLayout {
    id: view

    property QtObject move: null
    readonly property color ink: Theme.primary
    readonly property string state: move ? move.state : "none"
    readonly property color tint: move && move.tint.length > 0 ? Graphite.fromHex(move.tint) : Graphite.accent

    spacing: 12

    component PlainButton: AbstractButton {
        id: plain
        property string symbol
        implicitWidth: plainRow.implicitWidth
        implicitHeight: plainRow.implicitHeight + 4
        hoverEnabled: true
        opacity: enabled ? (hovered ? 0.8 : 1) : 0.5
        contentItem: RowLayout {
            id: plainRow
            spacing: 4
            Symbol { name: plain.symbol; size: 12; color: Graphite.accent }
            Text {
                text: plain.text
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Graphite.accent
            }
        }
        background: null
        Accessible.name: text
    }

    // Skipped for today.
    RowLayout {
        objectName: "moveSkipped"
        visible: view.state === "skipped"
        spacing: 6
        Symbol { name: "moon.fill"; size: 13; color: Theme.alpha(view.ink, 0.78) }
        Text {
            text: "Skipped for today \u2014 Mivel will remember."
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.alpha(view.ink, 0.78)
        }
    }

    // No free time left.
    RowLayout {
        objectName: "moveNoTime"
        visible: view.state === "none"
        spacing: 6
        Symbol { name: "calendar"; size: 13; color: Theme.alpha(view.ink, 0.78) }
        Text {
            text: "No free time left in today's calendar."
            textFormat: Text.PlainText
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.alpha(view.ink, 0.78)
        }
    }

    // The plan.
    RowLayout {
        visible: view.state === "plan"
        Layout.fillWidth: true
        spacing: 12
        Rectangle {
            width: 50
            height: 50
            radius: 14
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.lighter(view.tint, 1.15) }
                GradientStop { position: 1; color: view.tint }
            }
            Symbol {
                anchors.centerIn: parent
                name: view.move ? view.move.symbol : ""
                size: 22
                color: Theme.onAccent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "moveTitle"
                Layout.fillWidth: true
                text: view.move ? view.move.title : ""
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                color: view.ink
            }
            SizedText {
                objectName: "moveTime"
                Layout.fillWidth: true
                text: view.move ? view.move.timeLine : ""
                size: 12.5
                font.weight: Font.Medium
                color: Theme.alpha(view.ink, 0.78)
            }
        }
    }
    SizedText {
        objectName: "moveReason"
        visible: view.state === "plan" && text.length > 0
        Layout.fillWidth: true
        text: view.move ? view.move.reason : ""
        wrapMode: Text.Wrap
        size: 12.5
        font.weight: Font.Medium
        color: Theme.alpha(view.ink, 0.78)
    }

    // Booked.
    RowLayout {
        objectName: "movePlanned"
        visible: view.state === "plan" && view.move && view.move.planned
        Layout.fillWidth: true
        spacing: 8
        Symbol { name: "checkmark.circle.fill"; size: 12.5; color: Theme.green }
        SizedText {
            objectName: "movePlannedText"
            text: "In your calendar, with a reminder"
            size: 12.5
            font.weight: Font.DemiBold
            color: Theme.green
        }
        Item { Layout.fillWidth: true }
        GraphiteButton {
            objectName: "moveUndo"
            visible: view.move && view.move.canUndo
            enabled: view.move && !view.move.busy
            controlSize: Graphite.Small
            text: "Undo"
            onClicked: view.move.undo()
        }
    }

    // The offer to plan every morning, once a few adds were made by hand.
    Rectangle {
        objectName: "moveOffer"
        visible: view.state === "plan" && view.move !== null && view.move.offerAuto
        Layout.fillWidth: true
        implicitHeight: offerRow.implicitHeight + 20
        radius: 12
        color: Theme.alpha(Graphite.accent, 0.1)
        RowLayout {
            id: offerRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            Symbol { name: "calendar.badge.clock"; size: 13; color: Graphite.accent }
            SizedText {
                objectName: "offerText"
                Layout.fillWidth: true
                text: "Plan this for me every morning?"
                wrapMode: Text.Wrap
                size: 12.5
                font.weight: Font.DemiBold
                color: view.ink
            }
            GraphiteButton {
                objectName: "moveEveryDay"
                prominent: true
                controlSize: Graphite.Small
                text: "Yes, every day"
                onClicked: view.move.planEveryMorning()
            }
            PlainButton {
                objectName: "moveNotNow"
                text: "Not now"
                onClicked: view.move.notNow()
            }
        }
    }

    // Not booked yet.
    RowLayout {
        visible: view.state === "plan" && view.move && !view.move.planned
        spacing: 8
        GraphiteButton {
            objectName: "moveAdd"
            prominent: true
            enabled: view.move && !view.move.busy
            symbol: "calendar.badge.plus"
            text: "Add to calendar"
            onClicked: view.move.add()
        }
        GraphiteButton {
            objectName: "moveNotToday"
            enabled: view.move && !view.move.busy
            text: "Not today"
            onClicked: view.move.notToday()
        }
    }
    RowLayout {
        visible: view.state === "plan" && view.move && !view.move.planned
        spacing: 14
        PlainButton {
            objectName: "moveOtherTime"
            enabled: view.move && !view.move.busy
            symbol: "clock.arrow.circlepath"
            text: "Other time"
            onClicked: view.move.otherTime()
        }
        PlainButton {
            objectName: "moveSomethingElse"
            enabled: view.move && !view.move.busy
            symbol: "shuffle"
            text: "Something else"
            onClicked: view.move.somethingElse()
        }
    }

    RowLayout {
        objectName: "moveProblem"
        visible: view.move !== null && view.move.problem.length > 0
        Layout.fillWidth: true
        spacing: 6
        Symbol { Layout.alignment: Qt.AlignTop; name: "exclamationmark.triangle.fill"; size: 12; color: Theme.orange }
        Text {
            Layout.fillWidth: true
            text: view.move ? view.move.problem : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.orange
        }
    }
}
