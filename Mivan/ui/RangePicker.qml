import QtQuick
import QtQuick.Controls
import Mivel.Ui

// The days every chart below shows: one segment per choice ("7 d", "30 d", "90 d"), the chosen
// one lit. `range` is the number of days.
Row {
    id: root

    property int range: 7
    property var choices: [7, 30, 90]

    spacing: 2

    Repeater {
        model: root.choices
        Rectangle {
            id: segment
            required property int modelData
            readonly property bool chosen: modelData === root.range
            width: words.implicitWidth + 16
            height: 22
            radius: 6
            color: chosen ? Graphite.controlHigh : press.hovered ? Graphite.control : "transparent"
            Text {
                id: words
                anchors.centerIn: parent
                text: qsTr("%1 d").arg(segment.modelData)
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                color: segment.chosen ? Graphite.text : Graphite.textSecondary
            }
            HoverHandler { id: press }
            TapHandler { onTapped: root.range = segment.modelData }
            Accessible.role: Accessible.RadioButton
            Accessible.name: words.text
            Accessible.checked: chosen
            Accessible.onPressAction: root.range = segment.modelData
        }
    }

    HoverHandler { id: over }
    ToolTip.visible: over.hovered
    ToolTip.delay: 600
    ToolTip.text: qsTr("The days every chart below shows")
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Days")
}
