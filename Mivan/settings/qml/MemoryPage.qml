// The Memory tab: recording, how long memories are kept, the apps never recorded, what the
// memory holds with the ways to forget it, and the remembered facts.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

SettingsPage {
    id: memoryPage

    readonly property var memory: models.memory || null
    readonly property var settings: memory ? memory.settings : null

    FormSection {
        header: "Recording"
        footer: "Screen text is read on this computer and only the text is kept, never an image. Password fields, private browser windows and the apps below are never recorded."

        SwitchRow {
            objectName: "rememberSwitch"
            title: "Remember what I do"
            detail: "Apps, windows, documents and web pages you use. Stays on this computer."
            checked: memoryPage.settings ? !memoryPage.settings.paused : false
            onToggled: on => memoryPage.settings.paused = !on
        }
        SwitchRow {
            enabled: memoryPage.settings ? !memoryPage.settings.paused : false
            title: "Read the text on screen"
            checked: memoryPage.settings ? memoryPage.settings.recordScreenText : false
            onToggled: on => memoryPage.settings.recordScreenText = on
        }
        SwitchRow {
            enabled: memoryPage.settings ? !memoryPage.settings.paused : false
            title: "Remember the clipboard"
            checked: memoryPage.settings ? memoryPage.settings.recordClipboard : false
            onToggled: on => memoryPage.settings.recordClipboard = on
        }
        SwitchRow {
            enabled: memoryPage.settings ? !memoryPage.settings.paused : false
            title: "Notice new files in Downloads, Desktop and Documents"
            checked: memoryPage.settings ? memoryPage.settings.recordFiles : false
            onToggled: on => memoryPage.settings.recordFiles = on
        }
    }

    FormSection {
        header: "Web page addresses"
        footer: "Chromium, Chrome, Brave, Edge, Vivaldi and Opera tell Mivel the address of the page you're reading only when started with --remote-debugging-port (for example: chromium --remote-debugging-port=9222); Chrome 136 and later takes it only with a profile folder of its own (--user-data-dir). Mivel reads that port from the browser's profile; give it here when the profile doesn't name it. Other browsers' pages are remembered by their window titles only."
        TextRow {
            id: browserPortRow
            objectName: "browserPortRow"
            property bool refused: false
            title: "Browser debugging port"
            value: memoryPage.settings && memoryPage.settings.browserPort > 0 ? String(memoryPage.settings.browserPort) : ""
            maximumLength: 5
            problem: refused ? "A port is a whole number from 1 to 65535." : ""
            onEdited: text => {
                const typed = text.trim()
                const port = Number(typed)
                refused = typed.length > 0 && !(Number.isInteger(port) && port >= 1 && port <= 65535)
                if (!refused)
                    memoryPage.settings.browserPort = typed.length > 0 ? port : 0
            }
        }
    }

    FormSection {
        header: "Keep memories for"
        Row {
            spacing: 4
            Accessible.role: Accessible.PageTabList
            Repeater {
                model: memoryPage.memory ? memoryPage.memory.retentionChoices : []
                delegate: Button {
                    contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                    required property string modelData
                    required property int index
                    text: modelData
                    checkable: true
                    highlighted: checked // the chosen period stands out in light and dark
                    checked: memoryPage.memory.retentionIndex === index
                    onClicked: {
                        memoryPage.memory.setRetentionIndex(index)
                        checked = Qt.binding(function() { return memoryPage.memory.retentionIndex === index })
                    }
                }
            }
        }
    }

    FormSection {
        header: "Never record"
        Repeater {
            model: memoryPage.memory ? memoryPage.memory.excludedApps : []
            delegate: RowLayout {
                id: appRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                objectName: "neverRecord_" + modelData.desktopId
                AppIcon { objectName: "appIcon"; desktopId: appRow.modelData.desktopId; size: 18 }
                Label { textFormat: Text.PlainText; text: appRow.modelData.name; color: Theme.primary }
                Item { Layout.fillWidth: true }
                ToolButton {
                    contentItem: Symbol { name: "minus.circle.fill"; size: 14; color: Theme.secondary }
                    Accessible.name: "Record this app again"
                    ToolTip.visible: hovered
                    ToolTip.text: "Record this app again"
                    onClicked: memoryPage.memory.removeExcludedApp(appRow.modelData.desktopId)
                }
            }
        }
        Label {
            visible: memoryPage.memory ? memoryPage.memory.excludedApps.length === 0 : false
            text: "Every app is recorded."
            color: Theme.secondary
        }
        Button {
            objectName: "addApp"
            visible: memoryPage.memory ? memoryPage.memory.canAddApps : false
            text: "Add App\u2026"
            onClicked: {
                appPicker.choices = memoryPage.memory.appChoices()
                appPicker.chosen = []
                appPicker.open()
            }
        }
    }

    // The installed applications to choose from (several at once).
    Dialog {
        id: appPicker
        objectName: "appPicker"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent ? parent.width - 40 : 420)
        height: Math.min(480, parent ? parent.height - 40 : 480)
        modal: true
        title: "Never record these apps"
        property var choices: []
        property var chosen: []
        footer: DialogButtonBox {
            Button {
                text: "Add"
                enabled: appPicker.chosen.length > 0
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: memoryPage.memory.addExcludedApps(chosen)
        ListView {
            anchors.fill: parent
            clip: true
            model: appPicker.choices
            ScrollBar.vertical: ScrollBar {}
            delegate: CheckDelegate {
                contentItem: ControlText {}
                required property var modelData
                width: ListView.view.width
                text: modelData.name
                checked: appPicker.chosen.indexOf(modelData.desktopId) >= 0
                onToggled: {
                    const list = appPicker.chosen.filter(id => id !== modelData.desktopId)
                    if (checked)
                        list.push(modelData.desktopId)
                    appPicker.chosen = list
                }
            }
        }
        Label {
            anchors.centerIn: parent
            visible: appPicker.choices.length === 0
            text: "No other apps are installed."
            color: Theme.secondary
        }
    }

    FormSection {
        header: "Your memory"
        ValueRow {
            objectName: "remembered"
            label: "Remembered"
            value: memoryPage.memory ? memoryPage.memory.remembered : ""
        }
        ValueRow { label: "Size on disk"; value: memoryPage.memory ? memoryPage.memory.sizeOnDisk : "" }
        ValueRow {
            visible: value.length > 0
            label: "Since"
            value: memoryPage.memory ? memoryPage.memory.since : ""
        }
        RowLayout {
            Layout.fillWidth: true
            enabled: memoryPage.memory ? !memoryPage.memory.working : false
            Button { text: "Forget Last Hour"; onClicked: memoryPage.memory.forgetLastHour() }
            Button { text: "Forget Today"; onClicked: memoryPage.memory.forgetToday() }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "deleteAll"
                text: "Delete All Memory\u2026"
                palette.buttonText: Theme.red
                onClicked: { memoryPage.memory.lookForCopies(); alsoCopies.checked = false; deleteDialog.open() }
            }
        }
        // What the last forget or delete came to; what failed is drawn as an error.
        RowLayout {
            id: memoryMessage
            objectName: "memoryMessage"
            readonly property bool failed: memoryPage.memory !== null && memoryPage.memory.failed
            visible: messageText.text.length > 0
            spacing: 6
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: failed ? "Error: " + messageText.text : messageText.text
            Symbol {
                objectName: "mark"
                visible: memoryMessage.failed
                name: "exclamationmark.triangle.fill"
                size: 11
                color: Theme.red
                Layout.alignment: Qt.AlignTop
            }
            Label {
                id: messageText
                objectName: "text"
                textFormat: Text.PlainText
                text: memoryPage.memory ? memoryPage.memory.message : ""
                color: memoryMessage.failed ? Theme.red : Theme.secondary
                wrapMode: Text.WordWrap
                font.pixelSize: 11
                Layout.fillWidth: true
            }
        }
    }

    FormSection {
        header: "Mivel remembers"
        Label {
            visible: memoryPage.memory ? memoryPage.memory.facts.length === 0 : true
            text: "Nothing yet. Tell Mivel \"remember that\u2026\" and it keeps it here."
            color: Theme.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Repeater {
            model: memoryPage.memory ? memoryPage.memory.facts : []
            delegate: RowLayout {
                id: factRow
                required property var modelData
                Layout.fillWidth: true
                Label { text: factRow.modelData.text; textFormat: Text.PlainText; wrapMode: Text.WordWrap; color: Theme.primary; Layout.fillWidth: true }
                ToolButton {
                    contentItem: Symbol { name: "minus.circle.fill"; size: 14; color: Theme.secondary }
                    Accessible.name: "Forget this"
                    ToolTip.visible: hovered
                    ToolTip.text: "Forget this"
                    onClicked: memoryPage.memory.forgetFact(factRow.modelData.id)
                }
            }
        }
    }

    Item { implicitHeight: 12 }

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Delete everything Mivel remembers?"
        ColumnLayout {
            width: 320
            spacing: 8
            Label { text: "This can't be undone."; Layout.fillWidth: true; wrapMode: Text.WordWrap }
            // Backups and the folder kept from before a restore hold the memory too.
            Label {
                textFormat: Text.PlainText
                objectName: "copiesText"
                visible: text.length > 0
                text: memoryPage.memory ? memoryPage.memory.copiesText : ""
                color: Theme.secondary
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
            }
            CheckBox {
                id: alsoCopies
                objectName: "alsoCopies"
                visible: memoryPage.memory ? memoryPage.memory.copiesText.length > 0 : false
                text: "Delete those too"
            }
        }
        footer: DialogButtonBox {
            Button {
                text: "Delete All Memory"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: { memoryPage.memory.deleteAllMemory(alsoCopies.visible && alsoCopies.checked); deleteDialog.close() }
            }
            Button { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole; onClicked: deleteDialog.close() }
        }
    }
}
