// The Home tab of the settings window: the Home switch and the home Wi-Fi name, the home
// shortcuts that get a pill on the home page, the home test with an optional Matter code, and
// what answers on the network. Every control writes its setting at once. `section` is the
// HomeSettingsSection.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Home

ColumnLayout {
    id: page

    property var section: null
    readonly property bool on: section !== null && section.enabled

    objectName: "homeSettingsPage"
    spacing: 18

    Component.onCompleted: if (section) section.listShortcuts()

    component Section: ColumnLayout {
        id: block
        property string header
        property string footer
        default property alias rows: body.data
        Layout.fillWidth: true
        spacing: 6
        Accessible.role: Accessible.Grouping
        Accessible.name: header
        Label { textFormat: Text.PlainText; text: block.header; font.bold: true; color: Theme.ink; Layout.leftMargin: 4 }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: body.implicitHeight + 24
            radius: 10
            color: Theme.groupFill
            border.color: Theme.outline
            ColumnLayout {
                id: body
                anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top
                anchors.margins: 12
                spacing: 10
            }
        }
        Label {
            textFormat: Text.PlainText
            visible: block.footer.length > 0
            text: block.footer
            color: Theme.secondary
            font.pixelSize: 11
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            Layout.leftMargin: 4
        }
    }

    component Note: Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        color: Theme.secondary
        font.pixelSize: 11
        wrapMode: Text.WordWrap
    }

    Section {
        header: "Home"
        footer: "Everything stays on this computer and your home network: no accounts, no cloud. Locks, alarms, cameras, the garage and the oven are never worked by a rule, always asked about first — and Mivel never unlocks or disarms anything."
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Home"; color: Theme.primary }
                Note { text: "Connect and control what's on your home network from this computer: the TV, lights and plugs. No account." }
            }
            ToggleSwitch {
                objectName: "homeSwitch"
                Accessible.name: "Home"
                checked: page.on
                onToggled: page.section.enabled = checked
            }
        }
        RowLayout {
            visible: page.on
            Layout.fillWidth: true
            spacing: 12
            Label { text: "Home Wi-Fi network"; color: Theme.primary; Layout.fillWidth: true }
            TextField {
                objectName: "wifiField"
                Layout.preferredWidth: 260
                placeholderText: "Joining it means you're home"
                Accessible.name: "Home Wi-Fi network"
                text: page.section ? page.section.wifi : ""
                onTextEdited: page.section.wifi = text
            }
        }
        Label {
            objectName: "wifiProblem"
            visible: page.on && text.length > 0
            text: page.section ? page.section.wifiProblem : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.orange
            Layout.fillWidth: true
        }
    }

    Section {
        visible: page.on
        header: "Home shortcuts"
        footer: "For anything else at home: a shortcut chosen here gets a button on the Home page, run by this computer. Shortcuts act but can't say how things are, so these devices don't show in the rooms."
        Repeater {
            model: page.section ? page.section.shortcuts : []
            delegate: RowLayout {
                id: shortcut
                required property var modelData
                Layout.fillWidth: true
                Label { text: shortcut.modelData.name; textFormat: Text.PlainText; color: Theme.primary; Layout.fillWidth: true }
                ToggleSwitch {
                    Accessible.name: shortcut.modelData.name
                    checked: shortcut.modelData.on
                    onToggled: page.section.setShortcut(shortcut.modelData.name, checked)
                }
            }
        }
        Note {
            objectName: "noShortcutsNote"
            visible: page.section !== null && page.section.shortcuts.length === 0
            text: "No shortcuts on this computer yet. Put a program or script in this folder and it shows here: "
                  + (page.section ? page.section.shortcutsFolder : "")
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }
        RowLayout {
            visible: page.section !== null && page.section.shortcutsFolder.length > 0
            Layout.fillWidth: true
            spacing: 10
            Button {
                objectName: "openShortcutsFolder"
                text: "Open folder"
                onClicked: page.section.openShortcutsFolder()
            }
            Note {
                visible: page.section !== null && page.section.folderProblem.length > 0
                text: page.section ? page.section.folderProblem : ""
            }
        }
    }

    Section {
        visible: page.on
        header: "Home test"
        footer: "Run on your home Wi-Fi. It only looks, and writes what it finds to a file on your Desktop."
                + (page.section && page.section.matterPairing ? " With a pairing code, it also joins that one device through Matter and leaves it again." : "")
        RowLayout {
            visible: page.section ? page.section.matterPairing : false
            Layout.fillWidth: true
            spacing: 12
            Label { text: "Matter pairing code (optional)"; color: Theme.primary; Layout.fillWidth: true }
            TextField {
                objectName: "matterField"
                Layout.preferredWidth: 260
                placeholderText: "From the device's app: Turn On Pairing Mode"
                Accessible.name: "Matter pairing code (optional)"
                text: page.section ? page.section.matterCode : ""
                onTextEdited: page.section.matterCode = text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Button {
                objectName: "testButton"
                text: page.section && page.section.testRunning ? "Testing…" : "Run the home test"
                enabled: page.section !== null && !page.section.testRunning
                onClicked: page.section.runTest()
            }
            Note {
                visible: page.section !== null && (page.section.testRunning || page.section.testProblem.length > 0)
                text: page.section ? (page.section.testRunning ? page.section.testing : page.section.testProblem) : ""
            }
            Item { Layout.fillWidth: true }
            Button {
                visible: page.section !== null && page.section.report.length > 0
                text: "Show the report"
                onClicked: page.section.showReport()
            }
        }
    }

    Section {
        visible: page.on
        header: "On your network"
        Button {
            objectName: "findButton"
            text: page.section && page.section.scanning ? "Looking…" : "Find devices"
            enabled: page.section !== null && !page.section.scanning
            onClicked: page.section.findDevices()
        }
        Repeater {
            model: page.section ? page.section.found : []
            delegate: RowLayout {
                id: thing
                required property var modelData
                Layout.fillWidth: true
                Label {
                    text: thing.modelData.name; textFormat: Text.PlainText; color: Theme.primary; Layout.fillWidth: true; elide: Text.ElideRight
                    CutTip {}
                }
                Label { textFormat: Text.PlainText; text: thing.modelData.label; color: Theme.secondary }
            }
        }
        Note {
            visible: page.section !== null && page.section.scanned && page.section.found.length === 0
            text: "Nothing answered. Is this computer on your home Wi-Fi? Some routers keep devices from seeing each other (a guest network does)."
        }
    }
}
