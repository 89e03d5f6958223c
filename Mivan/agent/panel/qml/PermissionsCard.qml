import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// Asks for what the app needs to see other apps until every row is granted: the rows Settings ›
// General shows, each with its state, what its button does here, and the button only where
// something can be asked for. Takes no space once every row is granted or the user closed it.
Item {
    id: root

    required property PermissionsModel model

    visible: model.shown
    implicitHeight: visible ? box.implicitHeight : 0

    Rectangle {
        id: box
        width: parent.width
        implicitHeight: column.implicitHeight + 24
        radius: 14
        color: Theme.alpha(Theme.violet, 0.12)
        border.width: 1
        border.color: Theme.alpha(Theme.violet, 0.25)

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8

            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                Symbol { name: "lock.shield.fill"; size: 13; font.weight: Font.DemiBold; color: Theme.violet }
                SizedText {
                    objectName: "permissionsTitle"
                    text: "Let Mivel see your screen"
                    size: 13.5
                    font.weight: Font.DemiBold
                    color: Theme.primary
                    Layout.fillWidth: true
                }
                T.AbstractButton {
                    objectName: "permissionsDismiss"
                    implicitWidth: 14
                    implicitHeight: 14
                    hoverEnabled: true
                    contentItem: ChipCloseGlyph { glyphSize: 9 }
                    onClicked: root.model.dismiss()
                    ToolTip.text: "Not now (Settings \u203A General keeps these)"
                    ToolTip.visible: hovered
                    ToolTip.delay: 700
                    Accessible.role: Accessible.Button
                    Accessible.name: "Not now"
                }
            }
            Text {
                text: "So it can remember what you do and understand \"this file\". Everything stays on this computer."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.ink
                Layout.fillWidth: true
            }
            Repeater {
                model: root.model.rows
                delegate: PermissionRow {
                    required property var modelData
                    objectName: modelData.id + "Row"
                    granted: modelData.granted
                    title: modelData.title
                    detail: modelData.detail
                    note: modelData.note
                    action: modelData.action
                    onAllow: root.model.allow(modelData.id)
                    Layout.fillWidth: true
                }
            }
        }
    }
}
