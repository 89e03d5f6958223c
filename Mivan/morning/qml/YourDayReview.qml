import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

// The review sheet of the learning period: today's picks and then the unsure ones, each with
// "I'd do this" and "Not for me" (recorded at once; the answer replaces the buttons for this
// opening), and "Show it in my day from now on", which starts the suggestions now (off again:
// the automatic rule). Each opening starts with no answers and the switch off.
Popup {
    id: sheet

    property var model: null
    property var answered: ({})
    property bool startNow: false
    readonly property color ink: Theme.primary

    objectName: "yourDayReview"
    modal: true
    focus: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, parent ? parent.width - 40 : 560)
    padding: 24
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: {
        answered = ({})
        startNow = false
    }
    background: Rectangle { radius: 14; color: Theme.windowFill; border.color: Theme.outline }

    contentItem: ColumnLayout {
        spacing: 14
        Text {
            text: "What Mivel would suggest today"
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            color: sheet.ink
        }
        SizedText {
            objectName: "yourDayReviewExplanation"
            Layout.fillWidth: true
            text: "For its first two weeks Mivel only shows its day plan here (" + (sheet.model ? sheet.model.daysLeft : 0)
                  + " days left). Say what you'd do: it learns from that before it starts."
            wrapMode: Text.Wrap
            size: 12.5
            color: Theme.alpha(sheet.ink, 0.78)
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(360, list.implicitHeight)
            clip: true
            ColumnLayout {
                id: list
                width: sheet.availableWidth
                spacing: 12
                Repeater {
                    model: sheet.model ? sheet.model.reviewRows : []
                    delegate: RowLayout {
                        id: reviewRow
                        required property var modelData
                        readonly property string given: sheet.answered[modelData.key] || ""
                        objectName: "yourDayReviewRow"
                        Layout.fillWidth: true
                        spacing: 10
                        Symbol {
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 22
                            name: reviewRow.modelData.symbol
                            size: 14
                            color: Graphite.fromHex(reviewRow.modelData.tint)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            SizedText {
                                objectName: "reviewTitle"
                                Layout.fillWidth: true
                                text: reviewRow.modelData.title
                                wrapMode: Text.Wrap
                                size: 13.5
                                font.weight: Font.DemiBold
                                color: sheet.ink
                            }
                            Text {
                                Layout.fillWidth: true
                                text: reviewRow.modelData.why
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 12
                                color: Theme.alpha(sheet.ink, 0.78)
                            }
                        }
                        SizedText {
                            objectName: "yourDayReviewAnswer"
                            visible: reviewRow.given.length > 0
                            text: reviewRow.given === "wouldDo" ? "You'd do it" : "Not for you"
                            size: 11.5
                            font.weight: Font.DemiBold
                            color: Theme.alpha(sheet.ink, 0.78)
                        }
                        GraphiteButton {
                            objectName: "yourDayWouldDo"
                            visible: reviewRow.given.length === 0
                            controlSize: Graphite.Small
                            text: "I'd do this"
                            onClicked: sheet.answer(reviewRow.modelData.key, "wouldDo")
                        }
                        GraphiteButton {
                            objectName: "yourDayNotForMe"
                            visible: reviewRow.given.length === 0
                            controlSize: Graphite.Small
                            text: "Not for me"
                            onClicked: sheet.answer(reviewRow.modelData.key, "notForMe")
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            SwitchRow {
                objectName: "yourDayStartNow"
                Layout.fillWidth: true
                title: "Show it in my day from now on"
                checked: sheet.startNow
                onToggled: on => {
                    sheet.startNow = on
                    if (sheet.model) sheet.model.setStartNow(on)
                }
            }
            GraphiteButton {
                objectName: "yourDayReviewDone"
                prominent: true
                text: "Done"
                onClicked: sheet.close()
            }
        }
    }

    function answer(key, choice) {
        if (!sheet.model || !sheet.model.answer(key, choice))
            return
        const next = Object.assign({}, sheet.answered)
        next[key] = choice
        sheet.answered = next
    }
}
