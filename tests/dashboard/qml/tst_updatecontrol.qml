import QtQuick
import QtTest
import Mivel.Ui
import Mivel.Dashboard

Item {
    id: scene
    width: 400
    height: 100

    QtObject {
        id: control
        property bool updating: false
        property string label: updating ? "Updating" : "Update"
        property string symbol: "arrow.clockwise"
        property string help: "Read new mail now and add what was paid (Ctrl+R)"
        property int presses: 0
        function updateNow() { presses += 1 }
    }

    UpdateControl {
        id: full
        control: control
    }

    TestCase {
        name: "UpdateControl"
        when: windowShown

        function find(root, name) {
            const pending = [root]
            while (pending.length > 0) {
                const item = pending.shift()
                if (item.objectName === name)
                    return item
                for (let i = 0; i < item.children.length; ++i)
                    pending.push(item.children[i])
            }
            return null
        }

        function init() {
            full.compact = false
            full.control = control
            control.updating = false
            control.presses = 0
        }

        // Full form: the arrow and the label, the label following the update. The label is at
        // 13.5, laid out at 14 and drawn scaled down, inside the button.
        function test_fullFormShowsTheLabel() {
            const label = find(full, "updateLabel")
            verify(label.visible)
            compare(label.text, "Update")
            verify(label.label !== undefined, "drawn at a whole size")
            fuzzyCompare(label.label.font.pixelSize * label.label.scale, 13.5, 1e-6)
            verify(label.mapToItem(full, label.width, 0).x <= full.width - 12 + 0.5)
            verify(full.width > 34)
            control.updating = true
            compare(label.text, "Updating")
            full.compact = true
            compare(full.width, 34)
            compare(label.visible, false)
        }

        function test_aClickOrThePressActionUpdates() {
            mouseClick(full)
            compare(control.presses, 1)
            full.Accessible.pressAction()
            compare(control.presses, 2)
            full.control = null
            compare(full.visible, false)
        }
    }
}
