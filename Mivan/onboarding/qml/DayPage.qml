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
        subtitle: "Kept with your answers in Settings \u203A General \u203A About you."
    }

    // The day as a bar from 0 to 24 h with the working hours lit.
    Item {
        width: parent.width
        height: 56
        Rectangle {
            id: track
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 10
            radius: 5
            color: Graphite.withOpacity(page.flow.colours.text, 0.08)
            Rectangle {
                x: track.width * page.flow.workStart / 24
                width: track.width * Math.max(0, page.flow.workEnd - page.flow.workStart) / 24
                height: parent.height
                radius: 5
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: page.flow.colours.accentStart }
                    GradientStop { position: 1; color: page.flow.colours.accentEnd }
                }
                Behavior on x { NumberAnimation { duration: 250 } }
                Behavior on width { NumberAnimation { duration: 250 } }
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: track.top
            anchors.bottomMargin: 6
            text: page.flow.dayArcText
            color: Graphite.withOpacity(page.flow.colours.text, 0.75)
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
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
                    color: Graphite.withOpacity(page.flow.colours.text, 0.6)
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Row {
                    spacing: 10
                    RoundButton {
                        contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                        flow: page.flow
                        symbol: "minus"
                        text: modelData.verb + " an hour earlier"
                        enabled: modelData.value > modelData.low
                        onClicked: modelData.which === "start" ? page.flow.stepWorkStart(-1) : page.flow.stepWorkEnd(-1)
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "hour-" + modelData.which
                        width: 64
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.value + ":00"
                        // Read out with what it is: "Work starts at 9:00".
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.spoken + " at " + text
                        color: page.flow.colours.text
                        font.pixelSize: 20
                        font.weight: Font.DemiBold
                    }
                    RoundButton {
                        contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                        flow: page.flow
                        symbol: "plus"
                        text: modelData.verb + " an hour later"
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
