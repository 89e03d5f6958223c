import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// "Thinking…" with a small spinner, while the turn runs and no tool is at work.
RowLayout {
    spacing: 6
    Spinner { Layout.preferredWidth: 12; Layout.preferredHeight: 12; Layout.leftMargin: 4 }
    Text {
        text: "Thinking\u2026"
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.ink
        Layout.rightMargin: 4
    }
}
