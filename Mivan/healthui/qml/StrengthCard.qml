import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The strength log's card: the newest session of each exercise (at most six, newest first) with
// its sets and day, and the weight to try next with why (the model's `strength` rows,
// training/strengthcard.h). A raised weight is drawn in the status green. Names come from the
// user's words through the assistant: plain text only.
HealthCard {
    id: root

    property var rows: []

    objectName: "strengthCard"
    dark: true
    radius: 22
    padding: 20
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 12
        Eyebrow {
            Layout.fillWidth: true
            text: "Strength"
            symbol: "dumbbell.fill"
            tint: Theme.violet
            trailing: "Say \u201cbench 3\u00d78 at 60\u201d to log"
        }
        Repeater {
            model: root.rows
            delegate: RowLayout {
                id: row
                required property var modelData
                required property int index
                objectName: "strengthRow_" + index
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        objectName: "exercise"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: row.modelData.exercise
                        elide: Text.ElideRight
                        CutTip {}
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                    SizedText {
                        objectName: "strengthSets"
                        Layout.fillWidth: true
                        text: row.modelData.detail
                        elide: Text.ElideRight
                        size: 11.5
                        color: HealthKit.secondaryText
                    }
                }
                ColumnLayout {
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 2
                    Text {
                        objectName: "next"
                        Layout.alignment: Qt.AlignRight
                        textFormat: Text.PlainText
                        text: row.modelData.next
                        font.pixelSize: 13
                        font.weight: Font.Bold
                        color: row.modelData.raised ? PageKit.statusGreen : HealthKit.text
                    }
                    SizedText {
                        objectName: "strengthReason"
                        Layout.alignment: Qt.AlignRight
                        text: row.modelData.reason
                        size: 10.5
                        color: Graphite.textTertiary
                    }
                }
                Accessible.role: Accessible.StaticText
                Accessible.name: row.modelData.exercise + ", " + row.modelData.detail + ". " + row.modelData.next + ", " + row.modelData.reason
            }
        }
    }
}
