import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// "Thinking…" with a small spinner, while the turn runs and no tool is at work.
RowLayout {
    id: root

    property var context

    spacing: 6
    ViewWatch { id: watch; target: root; context: root.context }
    Spinner {
        opacity: watch.inside ? 1 : 0
        Layout.preferredWidth: 12
        Layout.preferredHeight: 12
        Layout.leftMargin: 4
    }
    SizedText {
        objectName: "thinkingText"
        text: "Thinking\u2026"
        size: 12.5
        font.weight: Font.Medium
        color: Theme.ink
        Layout.rightMargin: 4
    }
}
