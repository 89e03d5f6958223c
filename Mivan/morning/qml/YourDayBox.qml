import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// "Mivel suggests" in the morning window, unframed: the day's movement first (the coach's plan
// or today's session, `movement`), then, while the day's suggestions are live, a row per pick
// (its icon in the area's tint, the title, the reason, and a menu of Done, Skip today and
// Not for me); in the learning period the button that opens the review of what Mivel would
// suggest. Asks its model for a new pick each time it is shown (at most once per five minutes).
ColumnLayout {
    id: box

    property var model: null
    property QtObject movement: null
    readonly property color ink: Theme.primary
    readonly property bool live: model ? model.live : false
    readonly property var rows: model ? model.items : []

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
                Text {
                    objectName: "yourDayTitle"
                    Layout.fillWidth: true
                    text: row.modelData.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    font.strikeout: row.modelData.done
                    color: row.modelData.done ? Theme.alpha(box.ink, 0.78) : box.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.why
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    color: Theme.alpha(box.ink, 0.78)
                }
            }
            IconButton {
                objectName: "yourDayMenu"
                Layout.alignment: Qt.AlignTop
                symbol: "ellipsis.circle"
                Accessible.name: "Answer: " + row.modelData.title
                onClicked: answers.popup()
                Menu {
                    id: answers
                    MenuItem { text: "Done"; onTriggered: box.model.choose(row.modelData.key, "done") }
                    MenuItem { text: "Skip today"; onTriggered: box.model.choose(row.modelData.key, "skipped") }
                    MenuSeparator {}
                    MenuItem { text: "Not for me — don't suggest this"; onTriggered: box.model.choose(row.modelData.key, "notForMe") }
                }
            }
        }
    }

    GraphiteButton {
        objectName: "yourDayReviewButton"
        visible: !box.live && box.rows.length > 0
        symbol: "lightbulb"
        text: "See what Mivel would suggest (" + (box.model ? box.model.daysLeft : 0) + " days left)"
        ToolTip.visible: hovered
        ToolTip.text: "For its first two weeks Mivel only shows its day plan here, for you to say what you'd do. Turn it on sooner in Settings › Suggestions."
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
