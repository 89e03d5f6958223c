import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// A chart's key: its items {mark, color, label} in a row, 14 points apart, hugging the leading
// edge of the full width offered.
RowLayout {
    id: root

    property var items: []

    spacing: 14

    Repeater {
        model: root.items
        Row {
            required property var modelData
            spacing: 6
            Layout.alignment: Qt.AlignVCenter
            ChartSwatch {
                anchors.verticalCenter: parent.verticalCenter
                mark: parent.modelData.mark
                color: parent.modelData.color || "transparent"
            }
            SizedText {
                objectName: "legendLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: parent.modelData.label
                elide: Text.ElideRight
                maximumLineCount: 1
                size: 11.5
                color: ChartKit.legendLabel
            }
        }
    }
    Item { Layout.fillWidth: true }
}
