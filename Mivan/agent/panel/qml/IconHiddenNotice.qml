import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// Tells the user that the status icon can't be seen and which keys open the panel instead.
Item {
    id: root

    property string shortcut
    signal dismiss()

    implicitHeight: box.implicitHeight + 6
    implicitWidth: box.implicitWidth + 4

    Rectangle {
        id: box
        x: 2
        width: parent.width - 4
        implicitHeight: row.implicitHeight + 20
        implicitWidth: row.implicitWidth + 20
        radius: 10
        color: Theme.alpha(Theme.violet, 0.12)

        RowLayout {
            id: row
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 8

            Symbol {
                name: "menubar.rectangle"
                size: 13
                font.weight: Font.Medium
                color: Theme.violet
                Layout.alignment: Qt.AlignTop
            }
            Text {
                objectName: "message"
                text: "Your desktop isn't showing Mivel's status icon, so it may be hidden. Press <b>"
                      + root.shortcut.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b> anywhere to open Mivel."
                textFormat: Text.StyledText
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.primary
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
            }
            T.AbstractButton {
                objectName: "dismissButton"
                implicitWidth: 14
                implicitHeight: 14
                hoverEnabled: true
                contentItem: ChipCloseGlyph { glyphSize: 9 }
                onClicked: root.dismiss()
                ToolTip.text: "Got it"
                ToolTip.visible: hovered
                ToolTip.delay: 700
                Accessible.role: Accessible.Button
                Accessible.name: "Got it"
                Layout.alignment: Qt.AlignTop
            }
        }
    }
}
