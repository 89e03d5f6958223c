import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Home

// The room editor's sheet: a row per device of the room with its name, its room and Forget;
// Done keeps the changes, Cancel drops them. `editor` is the HomeRoomEditor; the page shows this
// in a modal Popup (or a window) of its own and closes it on the editor's closed().
Rectangle {
    id: root

    property var editor: null

    objectName: "homeRoomEditor"
    implicitWidth: 520
    implicitHeight: column.implicitHeight + 44
    color: Graphite.surface

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 22
        spacing: 14

        Text { textFormat: Text.PlainText; text: root.editor ? root.editor.title : ""; font.pixelSize: 17; font.weight: Font.DemiBold; color: Graphite.text }

        Repeater {
            model: root.editor ? root.editor.rows : []
            delegate: RowLayout {
                id: device
                required property var modelData
                required property int index
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    Layout.fillWidth: true
                    placeholderText: "Name"
                    Accessible.name: "Name"
                    text: device.modelData.name
                    onTextEdited: root.editor.setName(device.index, text)
                }
                TextField {
                    Layout.preferredWidth: 130
                    placeholderText: "Room"
                    Accessible.name: "Room"
                    text: device.modelData.room
                    onTextEdited: root.editor.setRoom(device.index, text)
                }
                GraphiteButton {
                    text: "Forget"
                    ToolTip.visible: hovered
                    ToolTip.text: "Mivel lets go of it. The device itself isn't changed."
                    onClicked: root.editor.forget(device.index)
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "editorProblem"
            visible: root.editor !== null && root.editor.problem.length > 0
            Layout.fillWidth: true
            text: root.editor ? root.editor.problem : ""
            wrapMode: Text.WordWrap
            font.pixelSize: 13; color: Graphite.bad
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            GraphiteButton { text: "Cancel"; onClicked: root.editor.cancel() }
            GraphiteButton { text: "Done"; prominent: true; onClicked: root.editor.save() }
        }
    }
}
