import QtQuick
import Mivel.Ui
import Mivel.Insights

// A row of tinted chips, one per text, in order; it doesn't wrap.
Row {
    id: root

    property var items: []
    property color tint: InsightKit.caution

    spacing: 8

    Repeater {
        model: root.items
        delegate: Rectangle {
            required property var modelData
            objectName: "chip"
            width: chipText.implicitWidth + 16
            height: chipText.implicitHeight + 8
            radius: height / 2
            color: Theme.alpha(root.tint, 0.13)
            Text {
                id: chipText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: String(parent.modelData)
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: root.tint
                Accessible.name: text
            }
        }
    }
}
