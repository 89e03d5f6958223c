import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health

// The blood pressure card (BodyHabitsModel's `pressure`): the 30 days' average and its category,
// the latest reading with its day and time. Plain text.
HealthCard {
    id: root

    property var pressure: ({})

    objectName: "pressureCard"
    dark: true
    radius: 22
    padding: 20
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: root.contentWidth
        spacing: 10
        Eyebrow {
            Layout.fillWidth: true
            text: "Blood pressure"
            symbol: "heart.text.square.fill"
            tint: Theme.red
            trailing: root.pressure.trailing || ""
        }
        RowLayout {
            spacing: 6
            Text {
                objectName: "pressureAverage"
                textFormat: Text.PlainText
                text: root.pressure.average || ""
                font.pixelSize: 28
                font.weight: Font.Medium
                color: HealthKit.text
            }
            Text {
                Layout.alignment: Qt.AlignBaseline
                textFormat: Text.PlainText
                text: "mmHg average"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: HealthKit.secondaryText
            }
        }
        SizedText {
            objectName: "pressureCategory"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.pressure.category || ""
            size: 12.5
            font.weight: Font.DemiBold
            color: root.pressure.colour || HealthKit.text
        }
        SizedText {
            objectName: "pressureLatest"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.pressure.latest || ""
            size: 11.5
            color: HealthKit.secondaryText
        }
    }
}
