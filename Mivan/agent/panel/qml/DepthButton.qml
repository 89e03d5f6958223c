import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// How hard the agent thinks: bars (all lit for Deep, fewer for Fast), "Deep" or "Fast", and a
// chevron; a click opens the two-item menu.
T.AbstractButton {
    id: root

    required property ComposerModel composer

    implicitHeight: 24
    implicitWidth: row.implicitWidth + 16
    hoverEnabled: true

    function showMenu() {
        const items = root.composer.depthMenu().map((item, i) => ({
            title: item.title, checked: item.checked, enabled: true,
            action: () => root.composer.chooseDepth(i)
        }))
        PopMenu.show(items)
    }
    onClicked: showMenu()

    contentItem: Item {
        RowLayout {
            id: row
            anchors.centerIn: parent
            spacing: 4
            // The bars stand for the depth: four, lit to 1.0 (Deep) or 0.4 (Fast).
            Row {
                objectName: "bars"
                spacing: 1
                Layout.alignment: Qt.AlignVCenter
                Repeater {
                    model: 4
                    Rectangle {
                        required property int index
                        width: 2
                        height: 3 + index * 2
                        y: 9 - height
                        radius: 1
                        color: Theme.ink
                        opacity: (index + 1) / 4 <= (root.composer.deep ? 1.0 : 0.4) + 0.01 ? 1 : 0.3
                    }
                }
            }
            SizedText {
                objectName: "depthLabel"
                text: root.composer.depthLabel
                size: 11.5
                font.weight: Font.Medium
                color: Theme.ink
            }
            Symbol {
                name: "chevron.down"
                size: 8
                font.bold: true
                color: Theme.inkSoft
            }
        }
    }

    background: Rectangle {
        radius: 7
        color: root.hovered ? Theme.softFill : "transparent"
    }

    ToolTip.text: "How hard Mivel thinks"
    ToolTip.visible: hovered
    ToolTip.delay: 700
    Accessible.role: Accessible.Button
    Accessible.name: "Depth: " + root.composer.depthLabel
}
