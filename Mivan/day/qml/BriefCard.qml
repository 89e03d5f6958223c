import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Day

// Today's brief as the chat shows it: the greeting and date with the weather, the day's events,
// the open to-dos with their tick and the promises with "Done" and "Not needed"; a settled row
// leaves and the undo bar offers it back; "Read it to me" reads the whole brief aloud. The chat's
// item view sets `chat` and `value`.
Item {
    id: root

    property QtObject chat // the conversation the card is shown in; only carried
    property var value: null
    readonly property alias model: brief

    objectName: "briefCard"
    implicitWidth: 320
    implicitHeight: stack.implicitHeight + 28

    BriefCardModel {
        id: brief
        value: root.value
    }

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Theme.alpha(Theme.primary, 0.06)
    }

    component Heading: RowLayout {
        property string symbol
        property string text
        spacing: 6
        Symbol { name: parent.symbol; size: 11; font.weight: Font.DemiBold; color: Theme.violet }
        Text {
            text: parent.text
            textFormat: Text.PlainText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.capitalization: Font.AllUppercase
            color: Theme.ink
        }
    }

    component Line: Text {
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        Layout.fillWidth: true
    }

    ColumnLayout {
        id: stack
        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        // The greeting, the date and the weather.
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Symbol { name: "sun.max"; size: 16; font.weight: Font.DemiBold; color: Theme.violet }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1
                Line {
                    objectName: "greeting"
                    text: brief.greeting
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Line { objectName: "dateLine"; text: brief.dateLine; font.pixelSize: 12; color: Theme.ink }
            }
        }
        RowLayout {
            objectName: "weather"
            visible: !!brief.weather.line
            Layout.fillWidth: true
            spacing: 8
            Symbol { name: brief.weather.symbol || ""; size: 13; color: Theme.ink }
            Line { text: brief.weather.line || ""; font.pixelSize: 13; color: Theme.primary }
        }

        // The day's events.
        Heading { visible: brief.events.length > 0; symbol: "calendar"; text: "Today" }
        Repeater {
            objectName: "events"
            model: brief.events
            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 10
                Text {
                    text: modelData.time
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.ink
                    Layout.preferredWidth: 62
                }
                Line {
                    text: modelData.title + (modelData.place ? " · " + modelData.place : "")
                    font.pixelSize: 13
                    color: Theme.primary
                }
            }
        }

        // The open to-dos, each ticked off with one click.
        Heading { visible: brief.reminders.length > 0; symbol: "checklist"; text: "To-dos" }
        Repeater {
            objectName: "reminders"
            model: brief.reminders
            RowLayout {
                id: todo
                required property var modelData
                objectName: "reminder_" + modelData.id
                Layout.fillWidth: true
                spacing: 10
                IconButton {
                    objectName: "tick"
                    visible: brief.canTick
                    symbol: "circle"
                    help: "Mark done"
                    size: 14
                    onClicked: brief.tick(todo.modelData.id)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Line { text: todo.modelData.title; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.primary }
                    Line {
                        visible: text.length > 0
                        text: todo.modelData.detail
                        font.pixelSize: 12
                        color: Theme.ink
                    }
                }
            }
        }

        // The promises still open, settled as done or not needed.
        Heading { visible: brief.promises.length > 0; symbol: "quote.opening"; text: "You said you'd" }
        Repeater {
            objectName: "promises"
            model: brief.promises
            RowLayout {
                id: promise
                required property var modelData
                objectName: "promise_" + modelData.id
                Layout.fillWidth: true
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Line { text: promise.modelData.title; font.pixelSize: 13; font.weight: Font.Medium; color: Theme.primary }
                    Line {
                        visible: text.length > 0
                        text: promise.modelData.detail
                        font.pixelSize: 12
                        color: Theme.ink
                    }
                }
                GraphiteButton {
                    objectName: "done"
                    visible: brief.canSettle
                    text: "Done"
                    onClicked: brief.settle(promise.modelData.id, false)
                }
                GraphiteButton {
                    objectName: "notNeeded"
                    visible: brief.canSettle
                    text: "Not needed"
                    onClicked: brief.settle(promise.modelData.id, true)
                }
            }
        }

        Text {
            objectName: "nothingOpen"
            visible: brief.events.length === 0 && brief.reminders.length === 0 && brief.promises.length === 0
            // Without the calendars there is no saying the day is free.
            text: brief.calendarBlocked ? "No open to-dos and no promises waiting."
                                        : "Nothing on the calendar, no open to-dos and no promises waiting."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.ink
            Layout.fillWidth: true
        }
        Repeater {
            model: brief.notes
            Text {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.ink
                Layout.fillWidth: true
            }
        }
        Text {
            objectName: "problem"
            visible: text.length > 0
            text: brief.problem
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.red
            Layout.fillWidth: true
        }
        UndoBar {
            objectName: "briefUndo"
            model: brief.undoBar
            Layout.fillWidth: true
        }
        // The whole brief read aloud, and stopped with a second press.
        GraphiteButton {
            objectName: "readAloud"
            visible: brief.canSpeak
            text: brief.speaking ? "Stop" : "Read it to me"
            symbol: brief.speaking ? "stop.fill" : "speaker.wave.2.fill"
            onClicked: brief.toggleSpeaking()
        }
    }
}
