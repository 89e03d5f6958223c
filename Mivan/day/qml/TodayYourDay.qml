import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// The today page's framed box of the day's suggestions, over the one your-day model the morning
// window shows too (`model`, handed by the root). While the suggestions are live: "Suggested for
// today" and a row per pick (its icon in the area's tint, the title, the reason, then "Plan it"
// for a pick the day plan handles, which runs `openPlan`, else its action button when it has
// steps to run, and a menu of Done, Skip today and Not for me); during the learning period:
// "Suggested from last night" with the button that opens the review sheet (`reviewSource`, the
// morning window's sheet). Nothing at all without picks. A running pick shows the step under
// way and any question a step must put to the user; then what failed, or Undo for what it did.
// Asks its model for a new pick when it is made, when the page is first shown and when the
// day changes (the model keeps to once per five minutes). Text is plain text.
Rectangle {
    id: box

    property var model: null
    // Opens the today page's day plan; null: no "Plan it" (a plan pick shows its action button).
    property var openPlan: null
    property url reviewSource
    // The page is on screen; the day the page shows (a new day asks again).
    property bool shown: false
    property string day: ""

    readonly property color ink: Graphite.text
    readonly property bool live: model ? model.live : false
    // The movement card isn't on this page: a pick the coach handles is left out here.
    readonly property var rows: model ? model.items.filter(r => r.handle !== "coach") : []
    readonly property bool hasContent: rows.length > 0 && (live || reviewSource.toString().length > 0)

    function refresh() {
        if (box.model)
            box.model.refresh(false)
    }
    Component.onCompleted: refresh()
    onShownChanged: if (shown) refresh()
    onDayChanged: refresh()
    onModelChanged: refresh()

    objectName: "todayYourDay"
    visible: hasContent
    implicitHeight: hasContent ? column.implicitHeight + 24 : 0
    radius: 14
    color: Theme.alpha(box.ink, 0.06)

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        RowLayout {
            spacing: 6
            Symbol {
                name: box.live ? "lightbulb" : "figure.mind.and.body"
                size: 11
                color: Theme.alpha(box.ink, 0.58)
            }
            SizedText {
                objectName: "yourDayHeader"
                text: box.live ? "Suggested for today" : "Suggested from last night"
                size: 11.5
                font.weight: Font.DemiBold
                color: Theme.alpha(box.ink, 0.58)
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        Repeater {
            model: box.live ? box.rows : []
            delegate: RowLayout {
                id: row
                required property var modelData
                readonly property bool done: modelData.done === true
                readonly property color tint: done ? Theme.green : Graphite.fromHex(modelData.tint)
                readonly property bool plans: modelData.handle === "dayPlan" && box.openPlan !== null
                objectName: "todayYourDayRow"
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    width: 28
                    height: 28
                    radius: 8
                    color: Theme.alpha(row.tint, 0.14)
                    Behavior on color { ColorAnimation { duration: 300 } }
                    Symbol {
                        objectName: "yourDayIcon"
                        anchors.centerIn: parent
                        name: row.done ? "checkmark.circle.fill" : row.modelData.symbol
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
                        font.strikeout: row.done
                        color: row.done ? Theme.alpha(box.ink, 0.78) : box.ink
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
                        visible: row.modelData.running === true && text.length > 0
                        Layout.fillWidth: true
                        text: row.modelData.progress || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Theme.alpha(box.ink, 0.58)
                    }
                    SizedText {
                        objectName: "yourDayRunProblem"
                        visible: text.length > 0
                        Layout.fillWidth: true
                        text: row.modelData.problem || ""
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
                Item { Layout.minimumWidth: 6; Layout.fillWidth: false }
                GraphiteButton {
                    objectName: "yourDayPlanIt"
                    Layout.alignment: Qt.AlignTop
                    visible: !row.done && row.plans
                    controlSize: Graphite.Small
                    text: "Plan it"
                    onClicked: box.openPlan()
                }
                GraphiteButton {
                    objectName: "yourDayAction"
                    Layout.alignment: Qt.AlignTop
                    visible: !row.done && !row.plans && (row.modelData.action || "").length > 0
                    controlSize: Graphite.Small
                    text: row.modelData.action || ""
                    enabled: !row.modelData.running && !row.modelData.undoing
                    onClicked: box.model.run(row.modelData.key)
                }
                GraphiteButton {
                    objectName: "yourDayUndo"
                    Layout.alignment: Qt.AlignTop
                    visible: row.modelData.undoable === true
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
                    help: "Answer: " + row.modelData.title
                    onClicked: answers.popup()
                    Menu {
                        id: answers
                        objectName: "yourDayAnswers"
                        // Not while its steps run or are taken back: the run records its own answer.
                        readonly property bool busy: row.modelData.running === true || row.modelData.undoing === true
                        MenuItem { objectName: "yourDayDone"; text: "Done"; enabled: !answers.busy; onTriggered: box.model.choose(row.modelData.key, "done") }
                        MenuItem { objectName: "yourDaySkip"; text: "Skip today"; enabled: !answers.busy; onTriggered: box.model.choose(row.modelData.key, "skipped") }
                        MenuSeparator {}
                        MenuItem { objectName: "yourDayNotForMe"; text: "Not for me — don't suggest this"; enabled: !answers.busy; onTriggered: box.model.choose(row.modelData.key, "notForMe") }
                    }
                }
            }
        }

        // The learning period: the review of what Mivel would suggest.
        LinkButton {
            id: reviewButton
            objectName: "yourDayReviewButton"
            labelName: "yourDayReviewText"
            visible: !box.live && box.rows.length > 0
            // As wide as its words, and no wider than the box: a narrow box wraps them.
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            symbol: "lightbulb"
            text: "See what Mivel would suggest (" + (box.model ? box.model.daysLeft : 0) + " days left)"
            tip: "For its first two weeks Mivel only shows its day plan here, for you to say what you'd do. Turn it on sooner in Settings › Suggestions."
            onClicked: {
                if (review.item)
                    review.item.open()
                else
                    review.active = true
            }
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
    }

    // The morning window's review sheet, made the first time it is asked for.
    Loader {
        id: review
        active: false
        source: box.reviewSource
        onLoaded: {
            item.model = Qt.binding(() => box.model)
            item.open()
        }
    }
}
