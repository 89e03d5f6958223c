import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// The day's plan: the to-dos fitted into today's free time (each can be left out until the plan
// is added), how much of the free time they take, what found no room, "Add to calendar", then
// "In your calendar" in green with Undo, which takes every block out again; a failed add or
// undo says why. Each time the plan opens its rows come in one by one, 120 ms after it opens and
// 70 ms apart, each fading in, rising 8 points and sharpening from a blur; a row left out
// shrinks to 95 % from its top as it fades, then leaves, and the others show at once.
ColumnLayout {
    id: root

    property QtObject card: null
    readonly property color ink: Theme.primary
    readonly property bool moves: !Appearance.reduceMotion
    readonly property var rowSpring: Motion.spring(0.5, 0.84)
    readonly property var spring: Motion.spring(0.46, 0.86)
    readonly property int blockCount: card ? card.planBlocks.length : 0
    readonly property bool open: card !== null && card.planOpen
    // How many rows, from the top, are shown; the others keep their place, unseen.
    property int revealed: 0

    function startReveal() {
        revealTimer.stop()
        if (!root.moves) {
            revealed = blockCount
            return
        }
        revealed = 0
        if (blockCount > 0)
            revealTimer.start()
    }

    spacing: 10

    onOpenChanged: if (open) startReveal()
    // A row left out (or a plan changed while open): what is left shows at once.
    onBlockCountChanged: if (!revealTimer.running) revealed = blockCount
    Component.onCompleted: if (open) startReveal()

    Timer {
        id: revealTimer
        interval: root.revealed === 0 ? 120 : 70
        repeat: true
        onTriggered: {
            root.revealed = Math.min(root.revealed + 1, root.blockCount)
            if (root.revealed >= root.blockCount)
                stop()
        }
    }

    RowLayout {
        visible: planEmpty.text.length > 0
        Layout.fillWidth: true
        Layout.margins: 4
        spacing: 6
        Symbol {
            objectName: "planEmptySymbol"
            name: root.card && root.card.planLeft.length > 0 ? "calendar" : "sun.max.fill"
            size: 13
            color: Theme.alpha(root.ink, 0.78)
            Layout.alignment: Qt.AlignTop
        }
        Text {
            id: planEmpty
            objectName: "planEmpty"
            Layout.fillWidth: true
            text: root.card ? root.card.planEmpty : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Theme.alpha(root.ink, 0.78)
        }
    }
    // The rows, 2 apart.
    ColumnLayout {
        visible: root.blockCount > 0
        Layout.fillWidth: true
        spacing: 2
        Repeater {
            model: root.card ? root.card.planBlocks : []
            delegate: Item {
                id: planRow
                required property var modelData
                required property int index
                readonly property bool shown: index < root.revealed
                // Left out: the row shrinks and fades, and only then leaves the plan.
                property bool leaving: false
                function leaveOut() {
                    if (!root.moves) {
                        root.card.leaveOut(modelData.key)
                        return
                    }
                    leaving = true
                    leaveTimer.start()
                }
                objectName: "planRow"
                Layout.fillWidth: true
                implicitHeight: rowContent.implicitHeight + 12
                opacity: shown && !leaving ? 1 : 0
                scale: leaving ? 0.95 : 1
                transformOrigin: Item.Top
                Behavior on scale { enabled: root.moves; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
                Timer {
                    id: leaveTimer
                    interval: root.spring.duration
                    onTriggered: root.card.leaveOut(planRow.modelData.key)
                }
                property real blur: shown ? 0 : 4
                transform: Translate {
                    y: planRow.shown ? 0 : 8
                    Behavior on y { enabled: root.moves; NumberAnimation { duration: root.rowSpring.duration; easing.type: root.rowSpring.easingType } }
                }
                Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.rowSpring.duration; easing.type: root.rowSpring.easingType } }
                Behavior on blur { enabled: root.moves; NumberAnimation { duration: root.rowSpring.duration; easing.type: root.rowSpring.easingType } }
                layer.enabled: root.moves && blur > 0.05 && Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
                layer.effect: FastBlurEffect { radius: planRow.blur * 2; transparentBorder: true }
                HoverHandler { id: planHover }
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: planHover.hovered ? Theme.alpha(root.ink, 0.09) : "transparent"
                    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
                }
                RowLayout {
                    id: rowContent
                    x: 6
                    y: 6
                    width: parent.width - 12
                    spacing: 12
                    Text {
                        text: planRow.modelData.time
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignRight
                        Layout.preferredWidth: 62
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.alpha(root.ink, 0.78)
                    }
                    // Outlined while proposed, filled with the accent's gradient once in the calendar.
                    Item {
                        id: planBar
                        readonly property bool added: root.card !== null && root.card.planAdded
                        Layout.preferredWidth: 4
                        Layout.preferredHeight: 34
                        Rectangle {
                            objectName: "planBarFill"
                            anchors.fill: parent
                            radius: 2
                            opacity: planBar.added ? 1 : 0
                            Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
                            gradient: Gradient {
                                GradientStop { position: 0; color: Qt.lighter(Theme.violet, 1.18) }
                                GradientStop { position: 1; color: Theme.violet }
                            }
                        }
                        Rectangle {
                            objectName: "planBarOutline"
                            anchors.fill: parent
                            radius: 2
                            color: "transparent"
                            border.width: 1.5
                            border.color: Theme.violet
                            opacity: planBar.added ? 0 : 1
                            Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Symbol { name: planRow.modelData.symbol; size: 10; color: Theme.violet }
                            Text {
                                objectName: "planBlockTitle"
                                Layout.fillWidth: true
                                text: planRow.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                CutTip {}
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: root.ink
                            }
                        }
                        Text {
                            objectName: "planBlockWhy"
                            Layout.fillWidth: true
                            text: planRow.modelData.why
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            CutTip {}
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.alpha(root.ink, 0.78)
                        }
                    }
                    AbstractButton {
                        id: leaveOutButton
                        objectName: "leaveOutButton"
                        visible: root.card && !root.card.planAdded
                        Layout.leftMargin: 6
                        implicitWidth: 20
                        implicitHeight: 20
                        hoverEnabled: true
                        opacity: planHover.hovered ? 1 : 0
                        Accessible.name: "Leave this out"
                        enabled: !planRow.leaving
                        onClicked: planRow.leaveOut()
                        background: Rectangle { radius: 10; color: Theme.alpha(root.ink, 0.1) }
                        contentItem: Item {
                            Symbol { anchors.centerIn: parent; name: "xmark"; size: 9; color: root.ink }
                        }
                        PlainToolTip { visible: leaveOutButton.hovered; delay: 600; text: "Leave this out" }
                    }
                }
            }
        }
    }
    SizedText {
        objectName: "planSummary"
        visible: text.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        text: root.card ? root.card.planSummary : ""
        wrapMode: Text.Wrap
        size: 11.5
        font.weight: Font.Medium
        color: Theme.alpha(root.ink, 0.58)
    }
    RowLayout {
        visible: root.card && root.card.planLeft.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        spacing: 6
        Symbol {
            name: "tray.full"
            size: 12
            color: Theme.alpha(root.ink, 0.58)
            Layout.alignment: Qt.AlignTop
        }
        Text {
            objectName: "planLeft"
            Layout.fillWidth: true
            text: root.card ? "Didn't fit today: " + root.card.planLeft.join(", ") : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            CutTip {}
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.alpha(root.ink, 0.58)
        }
    }
    RowLayout {
        visible: root.card && root.card.planBlocks.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        spacing: 8
        // In the calendar: a green label that grows in from 90 % at its leading edge as it fades
        // in, and Undo at the trailing end.
        RowLayout {
            id: inCalendar
            objectName: "planInCalendar"
            readonly property bool on: root.card !== null && root.card.planAdded
            visible: on || opacity > 0.01
            opacity: on ? 1 : 0
            scale: on ? 1 : 0.9
            transformOrigin: Item.Left
            spacing: 5
            Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
            Behavior on scale { enabled: root.moves; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
            Symbol {
                objectName: "planInCalendarSymbol"
                name: "checkmark.circle.fill"
                size: 12.5
                color: Theme.green
            }
            SizedText {
                objectName: "planInCalendarText"
                text: "In your calendar"
                size: 12.5
                font.weight: Font.DemiBold
                color: Theme.green
            }
        }
        GraphiteButton {
            objectName: "addPlanButton"
            visible: root.card && !root.card.planAdded
            prominent: true
            symbol: "calendar.badge.plus"
            text: "Add to calendar"
            onClicked: root.card.addPlan()
        }
        SizedText {
            objectName: "planNothingChanges"
            visible: root.card && !root.card.planAdded
            text: "Nothing changes until you do."
            size: 11.5
            font.weight: Font.Medium
            color: Theme.alpha(root.ink, 0.58)
        }
        Item { Layout.fillWidth: true }
        GraphiteButton {
            objectName: "undoPlanButton"
            visible: root.card && root.card.planAdded
            controlSize: Graphite.Small
            enabled: root.card && !root.card.planBusy
            text: "Undo"
            onClicked: root.card.undoPlan()
        }
    }
    RowLayout {
        visible: planProblem.text.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        spacing: 6
        Symbol {
            objectName: "planProblemSymbol"
            name: "exclamationmark.triangle.fill"
            size: 12
            color: Theme.orange
            Layout.alignment: Qt.AlignTop
        }
        Text {
            id: planProblem
            objectName: "planProblem"
            Layout.fillWidth: true
            text: root.card ? root.card.planProblem : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.orange
        }
    }
}
