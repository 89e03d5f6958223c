import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health

// Where today falls in the menstrual cycle (the model's `body.cycle`, bodyfigures.h): the day
// of the cycle, its usual length and phase, then when the next period is expected. Plain text.
HealthCard {
    id: root

    property var cycle: ({})

    objectName: "cycleCard"
    dark: true
    radius: 22
    padding: 18
    implicitHeight: row.implicitHeight + 2 * padding

    RowLayout {
        id: row
        width: root.contentWidth
        spacing: 14
        Symbol {
            Layout.alignment: Qt.AlignVCenter
            name: "circle.dotted.circle"
            size: 22
            color: Theme.pink
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Text {
                objectName: "cycleTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: root.cycle.title || ""
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: HealthKit.text
            }
            Text {
                objectName: "cycleDetail"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: root.cycle.detail || ""
                font.pixelSize: 12
                color: HealthKit.secondaryText
            }
        }
    }
}
