import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Mivel.Ui
import Mivel.Panel

// The panel's last row: which engine answers (a readiness dot and a menu), the hot key's caps,
// and buttons for the app's other places and the panel itself; a button whose place isn't part
// of this build is hidden. Ctrl+N starts a new chat
// and Ctrl+. stops the answer from anywhere in the panel.
RowLayout {
    id: root

    required property PanelContext context
    readonly property FooterModel footer: context.footer
    readonly property var panelState: context.state

    // The icon buttons carry their own padding; tight spacing leaves the engine's name room
    // beside a long hot key.
    spacing: 2

    // The engine's own name (the label before " · ", or the whole health summary) is never cut
    // while the panel has room for it: the hot key's caps give way first, the model's name after.
    readonly property real engineNameWidth: 6 + engineRow.spacing + Math.ceil(engineName.implicitWidth) + 1
                                            + engineRow.spacing + chevron.implicitWidth
    readonly property real engineMinimum: Math.min(engineRow.implicitWidth, engineNameWidth, engineMaximum)
    readonly property real engineMaximum: 220
    readonly property real roomBesideButtons: width - buttons.implicitWidth - 3 * spacing
    readonly property bool keycapsFit: roomBesideButtons - keycaps.implicitWidth >= engineMinimum

    Shortcut {
        sequence: "Ctrl+N"
        onActivated: root.footer.newChatKey()
    }
    Shortcut {
        sequence: "Ctrl+."
        onActivated: root.footer.stop()
    }

    T.AbstractButton {
        id: engineButton
        objectName: "engineButton"
        implicitWidth: Math.max(24, Math.min(engineRow.implicitWidth, root.engineMaximum,
                                             root.roomBesideButtons - (keycaps.visible ? keycaps.implicitWidth : 0)))
        implicitHeight: 22
        hoverEnabled: true
        // Never wider than the room beside the buttons (and the caps while they show), so the row
        // never outgrows the panel: a row wider than the panel would widen its whole column.
        Layout.fillWidth: true
        Layout.minimumWidth: Math.max(24, Math.min(root.engineMinimum, implicitWidth))
        Layout.maximumWidth: implicitWidth
        onClicked: {
            const items = root.footer.engineMenu().map((item, i) => item ? ({
                title: item.title, checked: item.checked, enabled: item.enabled,
                action: () => root.footer.chooseMenuItem(i)
            }) : null)
            PopMenu.show(items)
        }
        contentItem: RowLayout {
            id: engineRow
            spacing: 5
            Rectangle {
                objectName: "dot"
                implicitWidth: 6
                implicitHeight: 6
                radius: 3
                color: root.footer.engineReady ? Theme.green : Theme.orange
            }
            Text {
                id: engineLabelText
                objectName: "engineLabel"
                text: root.footer.engineLabel
                textFormat: Text.PlainText
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Theme.ink
                elide: Text.ElideRight
                CutTip {}
                Layout.fillWidth: true
            }
            Symbol {
                id: chevron
                name: "chevron.down"
                size: 7
                font.bold: true
                color: Theme.inkSoft
            }
        }
        // Measures the name as the label draws it.
        Text {
            id: engineName
            visible: false
            text: root.footer.engineLabel.split(" \u00B7 ")[0]
            textFormat: Text.PlainText
            font: engineLabelText.font
        }
        PlainToolTip {
            text: root.footer.engineHelp
            visible: engineButton.hovered
            delay: 700
        }
        Accessible.role: Accessible.Button
        Accessible.name: root.footer.engineLabel
        Accessible.description: root.footer.engineHelp
    }

    Item { Layout.fillWidth: true }

    Row {
        id: keycaps
        objectName: "keycaps"
        visible: root.keycapsFit
        spacing: 3
        // Only a little room before the buttons: more would hide the caps beside every button of a
        // panel without a tray even with a short engine name.
        rightPadding: 2
        Repeater {
            model: root.panelState.shortcut
            Keycap { required property string modelData; text: modelData }
        }
    }

    Row {
        id: buttons
        spacing: root.spacing

        IconButton {
            objectName: "automationsButton"
            visible: root.footer.automationsAvailable
            symbol: "bolt"
            help: "Automations"
            size: 12
            on: root.panelState.showAutomations
            onClicked: root.footer.toggleAutomations()
        }
        IconButton {
            objectName: "dayButton"
            visible: root.footer.dayAvailable
            symbol: "sun.max"
            help: "Your day — schedule, health, work, focus, payments"
            size: 12
            onClicked: root.footer.openDay()
        }
        IconButton {
            objectName: "dashboardButton"
            visible: root.footer.dashboardAvailable
            symbol: "square.grid.2x2"
            help: "Dashboard — today, health, work, life, trips, computer and home"
            size: 12
            onClicked: root.footer.openDashboard()
        }
        IconButton {
            objectName: "historyButton"
            symbol: "clock.arrow.circlepath"
            help: "History"
            size: 12
            on: root.panelState.showHistory
            onClicked: root.footer.toggleHistory()
        }
        IconButton {
            objectName: "bigWindowFooterButton"
            visible: root.context.bigWindowAvailable
            symbol: "arrow.up.left.and.arrow.down.right"
            help: root.footer.bigWindowHelp
            size: 12
            onClicked: root.footer.openInBigWindow()
        }
        IconButton {
            objectName: "newChatButton"
            symbol: "square.and.pencil"
            help: "New chat  Ctrl+N"
            size: 12
            onClicked: root.footer.startNewChat()
        }
        IconButton {
            objectName: "settingsButton"
            visible: root.footer.settingsAvailable
            symbol: "gearshape"
            help: "Settings"
            size: 12
            onClicked: root.footer.openSettings()
        }
        IconButton {
            // Where no status icon shows, the panel is a window and carries the status menu itself.
            objectName: "appMenuButton"
            visible: root.footer.appMenuAvailable && root.panelState.standalone
            symbol: "ellipsis.circle"
            help: "Menu \u2014 Quit Mivel  Ctrl+Q"
            size: 12
            onClicked: root.footer.openAppMenu()
        }
        IconButton {
            objectName: "closeButton"
            symbol: "xmark"
            help: "Close  Esc"
            size: 12
            onClicked: root.footer.closePanel()
        }
    }
}
