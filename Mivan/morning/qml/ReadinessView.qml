import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health

// "Last night": the day's readiness as the card gives it: the score ring (none without a
// score), the tier's title in its tint, where the recovery figure comes from, up to three stat
// boxes sharing the row, and the notes as dotted lines.
ColumnLayout {
    id: root

    property var value: ({})
    readonly property color ink: Theme.primary
    readonly property color tint: value.tint ? Graphite.fromHex(value.tint) : Theme.alpha(ink, 0.58)

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Ring {
            objectName: "readinessRing"
            visible: root.value.score !== undefined
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            fraction: root.value.score !== undefined ? root.value.score / 100 : 0
            tint: root.tint
            shown: true
            Text {
                objectName: "readinessScore"
                text: root.value.score !== undefined ? String(root.value.score) : ""
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.bold: true
                color: root.ink
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "readinessTitle"
                text: root.value.title || ""
                textFormat: Text.PlainText
                font.pixelSize: 17
                font.bold: true
                color: root.tint
            }
            SizedText {
                objectName: "readinessSource"
                text: root.value.source || ""
                size: 11.5
                font.weight: Font.Medium
                color: Theme.alpha(root.ink, 0.78)
                Layout.fillWidth: true
                wrapMode: Text.Wrap
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: stats.count > 0
        spacing: 8
        Repeater {
            id: stats
            model: root.value.stats || []
            delegate: MorningTile {
                required property var modelData
                objectName: "readinessStat"
                title: modelData.title
                value: modelData.value
                symbol: modelData.symbol
                tint: Graphite.fromHex(modelData.tint)
                note: modelData.note || ""
                fillOpacity: 0.08
                keepsNoteLine: false
            }
        }
    }

    Repeater {
        model: root.value.notes || []
        delegate: RowLayout {
            required property string modelData
            Layout.fillWidth: true
            spacing: 7
            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 6
                width: 4
                height: 4
                radius: 2
                color: Theme.alpha(root.ink, 0.78)
            }
            SizedText {
                objectName: "readinessNote"
                Layout.fillWidth: true
                text: modelData
                wrapMode: Text.Wrap
                size: 12.5
                font.weight: Font.Medium
                color: Theme.alpha(root.ink, 0.78)
            }
        }
    }
}
