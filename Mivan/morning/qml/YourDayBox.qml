import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// "Mivel suggests" in the morning window, unframed: the day's movement first (the coach's plan
// or today's session, `movement`), then, while the day's suggestions are live, a row per pick
// (its icon in the area's tint, the title, the reason, its action button when it has steps to
// run, and a menu of Done, Skip today and Not for me); in the learning period the button that
// opens the review of what Mivel would suggest. Asks its model for a new pick each time it is
// shown (at most once per five minutes). A running pick shows the step under way and, in the
// row, any question a step must put to the user; then what failed, or Undo for what it did.
ColumnLayout {
    id: box

    property var model: null
    property QtObject movement: null
    readonly property color ink: Theme.primary
    readonly property bool live: model ? model.live : false
    // A pick the coach handles is the movement card above when that shows.
    readonly property var rows: model ? model.items.filter(r => r.handle !== "coach" || movement === null) : []

    spacing: 10
    Component.onCompleted: if (model) model.refresh(false)

    SuggestionView {
        objectName: "moveSuggestion"
        visible: box.movement !== null
        Layout.fillWidth: true
        move: box.movement
    }

    Repeater {
        model: box.live ? box.rows : []
        delegate: RowLayout {
            id: row
            required property var modelData
            readonly property color tint: modelData.done ? Theme.green : Graphite.fromHex(modelData.tint)
            objectName: "yourDayRow"
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                Layout.alignment: Qt.AlignTop
                width: 28
                height: 28
                radius: 8
                color: Theme.alpha(row.tint, 0.14)
                Symbol {
                    anchors.centerIn: parent
                    name: row.modelData.done ? "checkmark.circle.fill" : row.modelData.symbol
                    size: 13
                    color: row.tint
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                SizedText {
                    objectName: "yourDayTitle"
                    Layout.fillWidth: true
                    text: row.modelData.title
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    wrapMode: Text.Wrap
                    size: 13.5
                    font.weight: Font.DemiBold
                    font.strikeout: row.modelData.done
                    color: row.modelData.done ? Theme.alpha(box.ink, 0.78) : box.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.why
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.alpha(box.ink, 0.78)
                }
                Text {
                    objectName: "yourDayProgress"
                    visible: row.modelData.running && text.length > 0
                    Layout.fillWidth: true
                    text: row.modelData.progress
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.alpha(box.ink, 0.58)
                }
                SizedText {
                    objectName: "yourDayRunProblem"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: row.modelData.problem
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    wrapMode: Text.Wrap
                    size: 11.5
                    color: Theme.red
                }
                // A step's question that only the user may answer, asked every time.
                Rectangle {
                    id: questionBox
                    objectName: "yourDayQuestion"
                    readonly property var question: row.modelData.question
                    readonly property bool asking: question !== undefined && question !== null && question.title !== undefined
                    visible: asking
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    implicitHeight: asked.implicitHeight + 16
                    radius: 10
                    color: Theme.alpha(box.ink, 0.06)
                    ColumnLayout {
                        id: asked
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 4
                        Text {
                            Layout.fillWidth: true
                            text: questionBox.asking ? questionBox.question.title : ""
                            textFormat: Text.PlainText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: box.ink
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: text.length > 0
                            text: questionBox.asking ? questionBox.question.detail : ""
                            textFormat: Text.PlainText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            color: Theme.alpha(box.ink, 0.78)
                        }
                        Repeater {
                            model: questionBox.asking ? questionBox.question.items : []
                            delegate: Text {
                                required property var modelData
                                Layout.fillWidth: true
                                text: modelData
                                textFormat: Text.PlainText
                                elide: Text.ElideMiddle
                                CutTip {}
                                font.pixelSize: 11
                                color: Theme.alpha(box.ink, 0.58)
                            }
                        }
                        RowLayout {
                            spacing: 8
                            GraphiteButton {
                                objectName: "yourDayAllow"
                                prominent: true
                                controlSize: Graphite.Small
                                text: questionBox.asking ? questionBox.question.confirm : ""
                                onClicked: box.model.answerQuestion(row.modelData.key, true)
                            }
                            GraphiteButton {
                                objectName: "yourDayDecline"
                                controlSize: Graphite.Small
                                text: "Don't"
                                onClicked: box.model.answerQuestion(row.modelData.key, false)
                            }
                        }
                    }
                }
            }
            GraphiteButton {
                objectName: "yourDayAction"
                Layout.alignment: Qt.AlignTop
                visible: !row.modelData.done && row.modelData.action.length > 0
                controlSize: Graphite.Small
                text: row.modelData.action
                enabled: !row.modelData.running && !row.modelData.undoing
                onClicked: box.model.run(row.modelData.key)
            }
            GraphiteButton {
                objectName: "yourDayUndo"
                Layout.alignment: Qt.AlignTop
                visible: row.modelData.undoable
                controlSize: Graphite.Small
                symbol: "arrow.uturn.backward"
                text: "Undo"
                enabled: !row.modelData.undoing
                onClicked: box.model.undoRun(row.modelData.key)
            }
            IconButton {
                objectName: "yourDayMenu"
                Layout.alignment: Qt.AlignTop
                symbol: "ellipsis.circle"
                Accessible.name: "Answer: " + row.modelData.title
                onClicked: answers.popup()
                Menu {
                    id: answers
                    // Not while its steps run or are taken back: the run records its own answer.
                    readonly property bool busy: row.modelData.running || row.modelData.undoing
                    MenuItem { text: "Done"; enabled: !answers.busy; onTriggered: box.model.choose(row.modelData.key, "done") }
                    MenuItem { text: "Skip today"; enabled: !answers.busy; onTriggered: box.model.choose(row.modelData.key, "skipped") }
                    MenuSeparator {}
                    MenuItem { text: "Not for me — don't suggest this"; enabled: !answers.busy; onTriggered: box.model.choose(row.modelData.key, "notForMe") }
                }
            }
        }
    }

    LinkButton {
        objectName: "yourDayReviewButton"
        labelName: "yourDayReviewText"
        visible: !box.live && box.rows.length > 0
        Layout.fillWidth: true
        Layout.maximumWidth: implicitWidth
        symbol: "lightbulb"
        text: "See what Mivel would suggest (" + (box.model ? box.model.daysLeft : 0) + " days left)"
        tip: "For its first two weeks Mivel only shows its day plan here, for you to say what you'd do. Turn it on sooner in Settings › Suggestions."
        onClicked: review.open()
    }

    Text {
        objectName: "yourDayProblem"
        visible: text.length > 0
        Layout.fillWidth: true
        text: box.model ? box.model.problem : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.red
    }

    YourDayReview {
        id: review
        model: box.model
    }
}
