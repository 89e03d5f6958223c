import QtQuick
import QtTest
import QtQuick.Controls
import Mivel.Ui
import Mivel.SideChat

// The side chat's keys: send and stop, the glass keys, suggestions.
Item {
    id: host
    width: 500
    height: 400

    property int sends: 0
    property int glass: 0
    property int suggested: 0

    Column {
        spacing: 10
        SendKey {
            id: send
            onClicked: host.sends += 1
        }
        Item {
            id: container
            width: 40
            height: 40
            GlassKey {
                id: key
                symbol: "xmark"
                help: "Close (Esc)"
                onClicked: host.glass += 1
            }
        }
        SuggestionKey {
            id: suggestion
            width: 380
            text: "Why is my Mac slow?"
            onClicked: host.suggested += 1
        }
    }

    TestCase {
        name: "SideChatKeys"
        when: windowShown

        // The kit's plain-text tooltip an item declares, or null.
        function plainTip(item) {
            for (let i = 0; i < item.data.length; ++i) {
                if (String(item.data[i]).startsWith("PlainToolTip"))
                    return item.data[i]
            }
            return null
        }

        function init() {
            host.sends = 0
            host.glass = 0
            host.suggested = 0
            send.running = false
            send.ready = false
            container.enabled = true
        }

        function test_sendKeyStates() {
            // Neither ready nor running: "Send", faded, inert, Ctrl+Return ignored.
            compare(send.text, "Send")
            verify(!send.enabled)
            compare(send.opacity, 0.35)
            mouseClick(send)
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(host.sends, 0)
            // Running and not ready: "Stop", enabled, opaque.
            send.running = true
            compare(send.text, "Stop")
            verify(send.enabled)
            compare(send.opacity, 1)
            mouseClick(send)
            compare(host.sends, 1)
            // Ready: Ctrl+Return presses it.
            send.running = false
            send.ready = true
            compare(send.text, "Send")
            keyClick(Qt.Key_Return, Qt.ControlModifier)
            compare(host.sends, 2)
            compare(send.height, 30)
        }

        function test_glassKeyInADisabledContainer() {
            compare(key.width, 30)
            compare(key.height, 30)
            compare(key.Accessible.name, "Close (Esc)")
            const tip = plainTip(key)
            verify(tip, "the key has a tooltip")
            verify(!tip.visible)
            mouseMove(key, 15, 15)
            tryVerify(() => tip.visible)
            compare(tip.text, "Close (Esc)")
            compare(tip.contentItem.textFormat, Text.PlainText)
            mouseMove(host, 490, 390)
            tryVerify(() => !tip.visible)
            mouseClick(key)
            compare(host.glass, 1)
            container.enabled = false
            compare(key.opacity, 0.4)
            mouseClick(key)
            compare(host.glass, 1)
        }

        function test_suggestionArrowOnlyUnderThePointer() {
            const arrow = findChild(suggestion, "arrow")
            verify(arrow)
            mouseMove(host, 490, 390)
            tryCompare(arrow, "opacity", 0)
            mouseMove(suggestion, 20, 10)
            tryCompare(arrow, "opacity", 1)
            mouseClick(suggestion)
            compare(host.suggested, 1)
            mouseMove(host, 490, 390)
            tryCompare(arrow, "opacity", 0)
        }
    }
}
