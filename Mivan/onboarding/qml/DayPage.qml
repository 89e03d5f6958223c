import QtQuick
import Mivel.Ui

// Working hours and working days.
Column {
    id: page
    required property QtObject flow
    spacing: 18

    PageHeader {
        flow: page.flow
        title: "Your working day"
        subtitle: "I\u2019ll keep meetings free and find time around them."
    }

    // The working day on a half-circle sky, sun at the start and moon at the end.
    DayArc {
        objectName: "dayArc"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 420
        height: 110
        start: page.flow.workStart
        end: page.flow.workEnd
        textColour: page.flow.colours.text
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 28
        Repeater {
            model: [
                { label: "Starts", spoken: "Work starts", verb: "Start work", value: page.flow.workStart, low: 5, high: 12, which: "start" },
                { label: "Ends", spoken: "Work ends", verb: "End work", value: page.flow.workEnd, low: 12, high: 23, which: "end" }
            ]
            Column {
                required property var modelData
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData.label
                    color: Graphite.withOpacity(page.flow.colours.text, 0.5)
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Row {
                    spacing: 12
                    RoundButton {
                        flow: page.flow
                        symbol: "minus"
                        text: modelData.verb + " an hour earlier"
                        contentItem: Symbol { name: "minus"; size: 15; color: page.flow.colours.text }
                        enabled: modelData.value > modelData.low
                        onClicked: modelData.which === "start" ? page.flow.stepWorkStart(-1) : page.flow.stepWorkEnd(-1)
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "hour-" + modelData.which
                        width: 96
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: (modelData.value < 10 ? "0" : "") + modelData.value + ":00"
                        // Read out with what it is: "Work starts at 9:00".
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.spoken + " at " + text
                        color: page.flow.colours.text
                        font.pixelSize: 26
                        font.bold: true
                    }
                    RoundButton {
                        flow: page.flow
                        symbol: "plus"
                        text: modelData.verb + " an hour later"
                        contentItem: Symbol { name: "plus"; size: 15; color: page.flow.colours.text }
                        enabled: modelData.value < modelData.high
                        onClicked: modelData.which === "start" ? page.flow.stepWorkStart(1) : page.flow.stepWorkEnd(1)
                    }
                }
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: page.flow.weekdayChoices
            WeekdayButton {
                required property var modelData
                flow: page.flow
                day: modelData.day
                text: modelData.label
                accessibleName: modelData.name
            }
        }
    }
}
