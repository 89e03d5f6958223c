import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// A segmented tab strip: one tab per item ({value, label}), told apart by position, so two
// items with the same label are still two tabs. A tab is selected when its value equals
// `selection` (none is, when no value does). Clicking a tab sets `selection` to its value and
// emits `picked(value)`.
Item {
    id: root

    property var items: []
    property var selection
    signal picked(var value)

    implicitWidth: strip.implicitWidth + 8
    implicitHeight: strip.implicitHeight + 8
    Accessible.role: Accessible.PageTabList

    Rectangle {
        anchors.fill: parent
        radius: 13
        color: PageKit.white(0.05)
        border.width: 1
        border.color: PageKit.white(0.07)
    }

    Row {
        id: strip
        x: 4
        y: 4
        spacing: 2

        Repeater {
            model: root.items
            delegate: Item {
                id: tab
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === root.selection
                implicitWidth: label.implicitWidth + 26
                implicitHeight: 30
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: selected
                Accessible.onPressAction: tab.choose()

                function choose() {
                    root.selection = modelData.value
                    root.picked(modelData.value)
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: tab.selected ? PageKit.white(0.12) : PageKit.white(0)
                    Behavior on color { enabled: !root.Design.still; ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }
                }
                SizedText {
                    objectName: "tabLabel"
                    id: label
                    anchors.centerIn: parent
                    text: tab.modelData.label
                    size: 13.5
                    font.weight: tab.selected ? Font.Medium : Font.Normal
                    color: tab.selected ? PageKit.ink : PageKit.white(0.6)
                    maximumLineCount: 1
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: tab.choose()
                }
            }
        }
    }
}
