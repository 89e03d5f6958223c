import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Promises
import Mivel.Signals

// One promise the user made, and the place to settle it: who it was made to and where, when it
// was said, the promise as a task (and in the user's own words when those differ), its due
// date, the other person's reply, the messages it was found in, and four actions — open the
// conversation, make a reminder, Done, Not right. The card draws no background of its own; its
// holder insets it and sets it on a rounded shape. `value` is the promise card's value (the
// chat's item view sets `chat` and `value`).
ColumnLayout {
    id: root

    property QtObject chat // the conversation the card is shown in; only carried
    property var value: null
    property bool animated: true
    // The holder's hook, called 0.9 s after Done or Not right.
    signal settled()

    readonly property PromiseCardModel model: PromiseCardModel {
        value: root.value
        onSettled: root.settled()
    }
    readonly property bool moves: root.animated && !Design.still && !Appearance.reduceMotion
    property int revealed: 0
    readonly property var spring: Motion.spring(0.45, 0.85)

    objectName: "promiseCard"
    spacing: 12
    visible: model.valid

    Component.onCompleted: {
        if (!moves)
            revealed = 4
        else
            revealTimer.start()
    }
    Timer {
        id: revealTimer
        interval: 60
        repeat: true
        onTriggered: {
            root.revealed += 1
            if (root.revealed >= 4)
                stop()
        }
    }

    // The header: the avatar, the person and where and when.
    RowLayout {
        objectName: "header"
        spacing: 12
        Layout.fillWidth: true
        opacity: root.revealed >= 1 ? 1 : 0
        Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 21
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.pink }
                GradientStop { position: 1; color: Theme.violet }
            }
            Text {
                objectName: "initial"
                anchors.centerIn: parent
                text: root.model.initial
                Accessible.ignored: true // the person's name follows
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.onAccent
            }
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                objectName: "title"
                text: root.model.title
                Accessible.name: text
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.primary
                elide: Text.ElideRight
                CutTip {}
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            Text {
                objectName: "subtitle"
                text: root.model.subtitle
                Accessible.name: text
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.alpha(Theme.primary, 0.58)
                elide: Text.ElideRight
                CutTip {}
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
    }

    // The facts: when it was said, where, when it is due.
    GridLayout {
        objectName: "facts"
        columns: 2
        columnSpacing: 12
        rowSpacing: 7
        Layout.fillWidth: true
        opacity: root.revealed >= 2 ? 1 : 0
        Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
        Repeater {
            model: [
                { label: "Said", value: root.model.said },
                { label: "Where", value: root.model.where },
                { label: "Due", value: root.model.dueFact }
            ]
            delegate: SizedText {
                objectName: "factLabel"
                required property var modelData
                required property int index
                visible: modelData.value.length > 0
                text: modelData.label
                Accessible.name: text
                size: 12.5
                font.weight: Font.Medium
                color: Theme.alpha(Theme.primary, 0.58)
                Layout.row: index
                Layout.column: 0
                Layout.preferredWidth: 44
                Layout.alignment: Qt.AlignTop
            }
        }
        Repeater {
            model: [root.model.said, root.model.where, root.model.dueFact]
            delegate: SizedText {
                required property var modelData
                required property int index
                objectName: "fact" + index
                visible: modelData.length > 0
                text: modelData
                size: 12.5
                font.weight: Font.Medium
                color: Theme.alpha(Theme.primary, 0.78)
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
            }
        }
    }

    // The promise box.
    Rectangle {
        objectName: "promiseBox"
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 24
        radius: 14
        color: Theme.alpha(Theme.violet, 0.12)
        border.color: Theme.alpha(Theme.violet, 0.25)
        border.width: 1
        opacity: root.revealed >= 3 ? 1 : 0
        Behavior on opacity { enabled: root.moves; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
        ColumnLayout {
            id: box
            x: 12; y: 12
            width: parent.width - 24
            spacing: 4
            Text {
                text: "YOU PROMISED"
                Accessible.name: text
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 0.8
                color: Theme.violet
            }
            SizedText {
                objectName: "taskLine"
                text: root.model.taskLine
                Accessible.name: text
                size: 14.5
                font.weight: Font.DemiBold
                color: Theme.primary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            SizedText {
                objectName: "ownWords"
                visible: text.length > 0
                text: root.model.ownWords
                Accessible.name: text
                size: 12.5
                font.weight: Font.Medium
                color: Theme.alpha(Theme.primary, 0.78)
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                visible: root.model.replyLine.length > 0
                spacing: 6
                Layout.fillWidth: true
                Symbol {
                    name: "arrowshape.turn.up.left.fill"
                    size: 11
                    color: Theme.alpha(Theme.primary, 0.78)
                    Layout.alignment: Qt.AlignTop
                }
                SizedText {
                    objectName: "replyLine"
                    text: root.model.replyLine
                    Accessible.name: text
                    size: 12.5
                    font.weight: Font.Medium
                    color: Theme.alpha(Theme.primary, 0.78)
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            Text {
                objectName: "dueLine"
                text: root.model.dueLine
                Accessible.name: text
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.alpha(Theme.primary, 0.58)
                Layout.fillWidth: true
            }
        }
    }

    // Why it was found: where and when, the messages around it with the line itself marked.
    WhyView {
        objectName: "why"
        visible: root.model.excerpt.length > 0
        evidence: root.model.evidence
        open: !root.animated
        Layout.fillWidth: true
        opacity: root.revealed >= 3 ? 1 : 0
    }

    // The actions, until one has run; then its outcome.
    RowLayout {
        objectName: "actions"
        visible: root.model.note.length === 0 || root.model.noteIsProblem
        spacing: 8
        opacity: root.revealed >= 4 ? 1 : 0
        enabled: !root.model.busy
        GraphiteButton {
            objectName: "openButton"
            visible: root.model.canOpen
            text: root.model.openLabel
            controlSize: Graphite.Small
            Accessible.name: text
            onClicked: root.model.open()
        }
        GraphiteButton {
            objectName: "remindButton"
            text: "Remind me"
            controlSize: Graphite.Small
            Accessible.name: text
            onClicked: root.model.remind()
        }
        GraphiteButton {
            objectName: "doneButton"
            text: "Done"
            controlSize: Graphite.Small
            Accessible.name: text
            onClicked: root.model.markDone()
        }
        NotRightMenu {
            kind: "promise"
            label: "Not right"
            onPick: (reason) => root.model.markNotRight(reason)
        }
    }

    RowLayout {
        objectName: "note"
        visible: root.model.note.length > 0
        spacing: 6
        Layout.fillWidth: true
        Symbol {
            name: root.model.noteIsProblem ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
            size: 12.5
            color: root.model.noteIsProblem ? Theme.orange : Theme.green
            Layout.alignment: Qt.AlignTop
        }
        SizedText {
            objectName: "noteText"
            text: root.model.note
            Accessible.name: text
            size: 12.5
            font.weight: Font.DemiBold
            color: root.model.noteIsProblem ? Theme.orange : Theme.green
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
