import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// An automation run from the panel, as it goes: its name with a spinner while it runs, then
// whether it finished or failed and what the agent said it did; the cross puts it away.
Item {
    id: root

    required property var panelState

    implicitHeight: box.implicitHeight

    Rectangle {
        id: box
        width: parent.width
        implicitHeight: row.implicitHeight + 20
        radius: 12
        color: Theme.alpha(root.panelState.runFailed ? Theme.red : Theme.violet, 0.12)

        RowLayout {
            id: row
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8

            Item {
                implicitWidth: 14
                implicitHeight: 14
                Layout.alignment: Qt.AlignTop
                Spinner {
                    objectName: "runSpinner"
                    anchors.centerIn: parent
                    visible: !root.panelState.runFinished
                    size: 12
                    color: Theme.violet
                }
                Symbol {
                    anchors.centerIn: parent
                    visible: root.panelState.runFinished
                    name: root.panelState.runFailed ? "xmark" : "checkmark"
                    size: 11
                    font.bold: true
                    color: root.panelState.runFailed ? Theme.red : Theme.green
                }
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    objectName: "runTitle"
                    text: (!root.panelState.runFinished ? "Running \u201C"
                           : root.panelState.runFailed ? "Didn't finish \u201C" : "Ran \u201C")
                          + root.panelState.runName + "\u201D" + (!root.panelState.runFinished ? "\u2026" : "")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "runText"
                    visible: text !== ""
                    text: root.panelState.runText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    CutTip {}
                    font.pixelSize: 12
                    color: Theme.secondary
                    Layout.fillWidth: true
                    CutTip {}
                }
            }
            T.AbstractButton {
                objectName: "dismissRun"
                implicitWidth: 14
                implicitHeight: 14
                hoverEnabled: true
                contentItem: ChipCloseGlyph { glyphSize: 9 }
                onClicked: root.panelState.dismissRun()
                ToolTip.text: "Put away"
                ToolTip.visible: hovered
                ToolTip.delay: 700
                Accessible.role: Accessible.Button
                Accessible.name: "Put away the run"
                Layout.alignment: Qt.AlignTop
            }
        }
    }
}
