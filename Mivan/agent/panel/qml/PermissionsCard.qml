import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Panel

// Asks for what the app needs to see other apps until both are granted: one row each with its
// state and "Allow…", and, after screen capture was asked for but isn't in force yet, the
// advice to restart with a button that does it. Takes no space once both are granted.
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
                Symbol { name: "lock.shield.fill"; size: 13; font.weight: Font.DemiBold; color: Theme.violet }
                Text {
                    text: "Let Mivel see your screen"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.primary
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
            PermissionRow {
                objectName: "accessibilityRow"
                granted: root.model.accessibilityGranted
                title: "Accessibility"
                detail: "Window titles and open documents"
                onAllow: root.model.allowAccessibility()
                Layout.fillWidth: true
            }
            PermissionRow {
                objectName: "screenRow"
                granted: root.model.screenGranted
                title: "Screen Recording"
                detail: root.model.screenDetail
                onAllow: root.model.allowScreenRecording()
                Layout.fillWidth: true
            }
            RowLayout {
                visible: root.model.restartShown
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                GlassButton {
                    objectName: "restartButton"
                    text: "Restart Mivel"
                    prominent: true
                    onClicked: root.model.restart()
                }
            }
        }
    }
}
