import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui as Ui

// "What Mivel did": the outcome of the last Undo, then every logged action, newest first, each
// with its Undo while the change can still be put back. `activity` (an ActivityListModel) keeps
// itself current while it is active.
ColumnLayout {
    id: root

    property QtObject activity // ActivityListModel: count, message, undo(row)
    property real maxListHeight: 480

    spacing: 4

    // The last Undo's outcome; one that failed is drawn as an error: a warning mark, in red.
    RowLayout {
        id: messageLine
        readonly property bool failed: root.activity !== null && root.activity.failed
        visible: root.activity !== null && root.activity.message.length > 0
        spacing: 6
        Layout.fillWidth: true
        Layout.leftMargin: 8
        Layout.rightMargin: 8
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        Ui.Symbol {
            objectName: "messageMark"
            visible: messageLine.failed
            name: "exclamationmark.triangle.fill"
            size: 12
            color: Ui.Theme.red
            Layout.alignment: Qt.AlignTop
        }
        Label {
            objectName: "message"
            text: root.activity ? root.activity.message : ""
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Medium
            color: messageLine.failed ? Ui.Theme.red : Ui.Theme.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.name: messageLine.failed ? "Error: " + text : text
        }
    }

    Ui.SizedText {
        objectName: "emptyText"
        visible: root.activity !== null && root.activity.count === 0
        text: qsTr("Nothing yet. Every change Mivel makes \u2014 from a chat, an automation or a mode \u2014 shows up here, with Undo.")
        size: 12.5
        font.weight: Font.Medium
        color: Ui.Theme.ink
        wrapMode: Text.Wrap
        padding: 10
        Layout.fillWidth: true
    }

    ListView {
        id: list
        objectName: "actions"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(root.maxListHeight, 48 * count + 10)
        clip: true
        spacing: 2
        model: root.activity
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: DidRow {
            required property int index
            width: ListView.view.width
            onUndo: root.activity.undo(index)
        }
    }
}
