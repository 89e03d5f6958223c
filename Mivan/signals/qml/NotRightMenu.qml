import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Signals

// A compact menu button that rejects a finding with a reason: always the four reasons in their
// fixed order, worded for the finding's `kind` (its raw value, "trip"). Choosing one sends
// `pick(reason)` with the reason's raw value ("notReal"); closing the menu sends nothing. It
// records nothing itself. The button shows `label` alone, no indicator.
GraphiteButton {
    id: root

    property string kind: "promise"
    property string label: "Not right"
    readonly property var items: SignalViews.reasons(kind)

    signal pick(string reason)

    objectName: "notRightMenu"
    text: label
    controlSize: Graphite.Small
    Accessible.name: label
    Accessible.role: Accessible.ButtonMenu
    onClicked: menu.popup(root, 0, root.height + 4)

    Menu {
        id: menu
        objectName: "notRightItems"
        Repeater {
            model: root.items
            delegate: PlainMenuItem {
                required property var modelData
                objectName: "reason_" + modelData.reason
                text: modelData.title
                onTriggered: root.pick(modelData.reason)
            }
        }
    }
}
