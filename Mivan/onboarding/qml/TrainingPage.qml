import QtQuick
import Mivel.Ui

// Training days a week, and the usual workout length.
Column {
    id: page
    required property QtObject flow
    spacing: 18

    PageHeader {
        flow: page.flow
        title: "How often do you train?"
        subtitle: "Roughly \u2014 I\u2019ll calibrate from what you actually do."
    }

    // The week as a ring of seven, the training days lit, around their count.
    WeekRing {
        objectName: "weekRing"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 136
        height: 136
        count: page.flow.trainingDays
        textColour: page.flow.colours.text
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14
        RoundButton {
            flow: page.flow
            symbol: "minus"
            text: "Fewer days"
            enabled: page.flow.trainingDays > 0
            onClicked: page.flow.stepTraining(-1)
        }
        Text {
            textFormat: Text.PlainText
            objectName: "frequency"
            width: 140
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: page.flow.frequencyLabel
            color: Graphite.withOpacity(page.flow.colours.text, 0.75)
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        RoundButton {
            flow: page.flow
            symbol: "plus"
            text: "More days"
            enabled: page.flow.trainingDays < 7
            onClicked: page.flow.stepTraining(1)
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: page.flow.minuteChoices
            Pill {
                required property var modelData
                flow: page.flow
                text: modelData.title
                selected: page.flow.sessionMinutes === modelData.minutes
                onClicked: page.flow.setSessionMinutes(modelData.minutes)
            }
        }
    }
}
