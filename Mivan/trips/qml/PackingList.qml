import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// The trip's packing list as tickable rows; each tick is saved at once by the owner's `toggled`.
// A screen reader hears the title as a heading and each row as a check box it can tick.
ColumnLayout {
    id: root
    property string title: ""
    property string weather: ""
    // Why the earlier lists are missing, when their file couldn't be read.
    property string note: ""
    // [{"id", "title", "checked"}]
    property var items: []
    property color doneTint: Theme.green
    signal toggled(string itemId)

    spacing: 8
    width: 300

    Text {
        objectName: "packingTitle"
        text: root.title
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.primary
        Layout.fillWidth: true
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
        Accessible.name: text
        CutTip {}
    }
    Text {
        visible: root.weather !== ""
        text: root.weather
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        objectName: "packingNote"
        visible: root.note !== ""
        text: root.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.orange
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Repeater {
        model: root.items
        delegate: Item {
            required property var modelData
            objectName: "packingRow"
            Layout.fillWidth: true
            implicitHeight: line.implicitHeight + 4
            Accessible.role: Accessible.CheckBox
            Accessible.name: modelData.title
            Accessible.checkable: true
            Accessible.checked: modelData.checked
            Accessible.onToggleAction: root.toggled(modelData.id)
            Accessible.onPressAction: root.toggled(modelData.id)
            RowLayout {
                id: line
                anchors.fill: parent
                spacing: 8
                Symbol {
                    name: modelData.checked ? "checkmark.circle.fill" : "circle"
                    size: 13
                    color: modelData.checked ? root.doneTint : Theme.secondary
                }
                Text {
                    text: modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.strikeout: modelData.checked
                    color: modelData.checked ? Theme.secondary : Theme.primary
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    CutTip {}
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.toggled(modelData.id)
            }
        }
    }
}
