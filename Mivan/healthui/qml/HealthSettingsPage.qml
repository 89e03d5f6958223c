// The Health tab of the settings window: the Health section (the health dashboard's "Open" and
// "Read new files on their own"), then
// WHOOP and Fitbit with the user's own developer apps (connected: one row with Disconnect; otherwise
// the guide, the Client ID and secret, Connect, and the expired row when the service turned the
// sign-in's renewal down; the last action's line), then the phone's health export ("Import Health
// export…" with its progress and outcome, under the section's footer), the sources
// of the health numbers, then the health nudges' switches. `section` is the
// HealthSettingsSection and `nudges` the HealthNudgeSettings; every field writes its setting as it
// is typed, every choice and switch at once.
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: page

    property var section: null
    property var nudges: null

    objectName: "healthSettingsPage"
    spacing: 18

    Component.onCompleted: if (section) section.reload()

    // A numbered step of a set-up guide: its number, white on a violet disc, then its text.
    // `bold` is a part of the text drawn in bold (the guide's own field names, never outside text).
    component Step: RowLayout {
        id: step
        property int number: 1
        property string text
        property string bold
        Layout.fillWidth: true
        spacing: 8
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 18
            implicitHeight: 18
            radius: 9
            color: Graphite.accent
            Label {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: step.number
                color: Theme.onAccent
                font.pixelSize: 11
                font.bold: true
            }
        }
        Label {
            objectName: "stepText"
            textFormat: step.bold.length > 0 ? Text.StyledText : Text.PlainText
            text: {
                if (step.bold.length === 0)
                    return step.text
                const at = step.text.indexOf(step.bold)
                const esc = t => t.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                return at < 0 ? esc(step.text)
                              : esc(step.text.slice(0, at)) + "<b>" + esc(step.bold) + "</b>" + esc(step.text.slice(at + step.bold.length))
            }
            color: Theme.primary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }

    component Note: Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        color: Theme.secondary
        font.pixelSize: 11
        wrapMode: Text.WordWrap
    }

    // The health dashboard.
    FormSection {
        id: exportSection
        objectName: "healthSection"
        readonly property var state: page.section ? page.section.healthExport : null
        readonly property bool exportOffered: state !== null && state.available
        header: "Health"
        // With the phone's export offered, the footer closes its row below the wearables.
        footer: exportOffered ? "" : "Health data stays on this computer and isn't shared with your other AI apps."

        RowLayout {
            objectName: "healthDashboardRow"
            Layout.fillWidth: true
            visible: page.section !== null && page.section.canOpenDashboard
            spacing: 8
            Symbol { name: "heart.text.square.fill"; size: 16; color: Theme.red }
            Label { textFormat: Text.PlainText; text: "Health dashboard"; color: Theme.primary }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "openHealthDashboard"
                text: "Open"
                onClicked: page.section.openDashboard()
            }
        }
        SwitchRow {
            objectName: "filesAuto"
            visible: page.section !== null
            title: "Read new files on their own"
            detail: "Downloads and email attachments: your AI reads each one, then blood tests go to Health, statements to Money, bookings to Trips, policies and IDs to Life. You're told each time."
            checked: page.section !== null && page.section.filesAutomatic
            onToggled: on => page.section.filesAutomatic = on
        }
    }

    // By position, not by the list: a new list (a Client ID kept, a secret stored) updates each
    // form in place, so the field being typed into keeps its focus.
    Repeater {
        model: page.section ? page.section.services.length : 0

        FormSection {
            id: wearable
            required property int index
            readonly property var modelData: page.section ? page.section.services[index] : ({})
            // Connected and its sign-in still renewed: the guide and the form give way to one row.
            readonly property bool live: modelData.connected === true && !modelData.refused
            objectName: "wearable_" + modelData.key
            header: modelData.label
            footer: live ? "" : "Mivel reads " + modelData.label + " with an app of your own there; its data stays on this computer."

            RowLayout {
                objectName: "connectedRow_" + wearable.modelData.key
                visible: wearable.live
                Layout.fillWidth: true
                spacing: 8
                Symbol { name: wearable.modelData.key === "fitbit" ? "figure.walk.motion" : "waveform.path.ecg"; size: 16; color: Theme.primary }
                Label { textFormat: Text.PlainText; text: wearable.modelData.label; color: Theme.primary }
                Item { Layout.fillWidth: true }
                Symbol { name: "checkmark.circle.fill"; size: 14; color: Theme.green }
                Label {
                    objectName: "connectedLabel_" + wearable.modelData.key
                    textFormat: Text.PlainText
                    text: "Connected"
                    color: Theme.green
                }
                Button {
                    objectName: "disconnect_" + wearable.modelData.key
                    text: "Disconnect"
                    onClicked: page.section.disconnectService(wearable.modelData.key)
                }
            }
            // Connected, but the service turned the sign-in's renewal down.
            RowLayout {
                objectName: "expiredRow_" + wearable.modelData.key
                visible: wearable.modelData.connected === true && wearable.modelData.refused === true
                Layout.fillWidth: true
                spacing: 8
                Symbol { name: "exclamationmark.triangle.fill"; size: 14; color: Theme.orange }
                Label {
                    objectName: "expiredLabel_" + wearable.modelData.key
                    textFormat: Text.PlainText
                    text: wearable.modelData.label + " sign-in expired \u2014 connect again"
                    color: Theme.primary
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "disconnectExpired_" + wearable.modelData.key
                    text: "Disconnect"
                    onClicked: page.section.disconnectService(wearable.modelData.key)
                }
            }

            // The set-up guide: the steps before the redirect address, the address to paste with
            // its Copy button and what must match, then the steps after it.
            RowLayout {
                visible: !wearable.live
                Layout.fillWidth: true
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    objectName: "guideTitle_" + wearable.modelData.key
                    text: "Set up " + wearable.modelData.label + " once"
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
                Item { Layout.fillWidth: true }
                // The developer site, as a link in the guide's title row.
                Label {
                    objectName: "openSite_" + wearable.modelData.key
                    textFormat: Text.PlainText
                    text: wearable.modelData.siteTitle
                    color: Graphite.accent
                    font.underline: siteHover.hovered
                    Accessible.role: Accessible.Link
                    Accessible.name: text
                    HoverHandler { id: siteHover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: page.section.openGuide(wearable.modelData.key) }
                }
            }
            Repeater {
                model: wearable.live ? [] : wearable.modelData.before
                Step {
                    required property int index
                    required property string modelData
                    number: index + 1
                    text: modelData
                }
            }
            Step {
                visible: !wearable.live
                objectName: "redirectStep_" + wearable.modelData.key
                number: wearable.modelData.before.length + 1
                text: "In " + wearable.modelData.field + ", paste exactly this address:"
                bold: wearable.modelData.field
            }
            Rectangle {
                visible: !wearable.live
                Layout.fillWidth: true
                Layout.leftMargin: 26
                implicitHeight: addressRow.implicitHeight + 18
                radius: 8
                color: Theme.alpha(Graphite.accent, 0.10)
                border.width: 1
                border.color: Theme.alpha(Graphite.accent, 0.55)
                RowLayout {
                    id: addressRow
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.topMargin: 9
                    anchors.bottomMargin: 9
                    spacing: 10
                    TextEdit {
                        objectName: "address_" + wearable.modelData.key
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        text: wearable.modelData.callback
                        color: Theme.primary
                        font.family: "monospace"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                    Button {
                        objectName: "copy_" + wearable.modelData.key
                        id: copyButton
                        text: wearable.modelData.copied ? "Copied" : "Copy"
                        leftPadding: 8
                        rightPadding: 8
                        contentItem: Row {
                            spacing: 4
                            Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: wearable.modelData.copied ? "checkmark" : "doc.on.doc"
                                size: 12
                                color: copyButton.palette.buttonText
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                textFormat: Text.PlainText
                                text: copyButton.text
                                font: copyButton.font
                                color: copyButton.palette.buttonText
                            }
                        }
                        onClicked: page.section.copyAddress(wearable.modelData.key)
                    }
                }
            }
            Label {
                visible: !wearable.live
                objectName: "redirectWarning_" + wearable.modelData.key
                textFormat: Text.PlainText
                text: wearable.modelData.warning
                color: Theme.orange
                font.pixelSize: 11
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Layout.leftMargin: 26
            }
            Repeater {
                model: wearable.live ? [] : wearable.modelData.after
                Step {
                    required property int index
                    required property string modelData
                    number: wearable.modelData.before.length + 2 + index
                    text: modelData
                }
            }
            RowLayout {
                visible: !wearable.live
                Layout.fillWidth: true
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    objectName: "clientIDLabel_" + wearable.modelData.key
                    text: wearable.modelData.label + " Client ID"
                    color: Theme.primary
                    Layout.preferredWidth: 170
                }
                TextField {
                    objectName: "clientID_" + wearable.modelData.key
                    Layout.fillWidth: true
                    // What is stored, once: then what the user types stands as typed (the stored
                    // copy is trimmed of the spaces and tabs around it).
                    Component.onCompleted: text = wearable.modelData.clientID
                    maximumLength: 200
                    Accessible.name: wearable.modelData.label + " Client ID"
                    // Written as it is typed, so Connect is ready without leaving the field.
                    onTextEdited: page.section.setClientID(wearable.modelData.key, text)
                }
            }
            RowLayout {
                visible: !wearable.live
                Layout.fillWidth: true
                spacing: 8
                Label {
                    textFormat: Text.PlainText
                    objectName: "secretLabel_" + wearable.modelData.key
                    text: wearable.modelData.label + (wearable.modelData.secretRequired ? " Client Secret" : " Client Secret (Server apps only)")
                    color: Theme.primary
                    Layout.preferredWidth: 170
                    wrapMode: Text.WordWrap
                }
                TextField {
                    objectName: "secret_" + wearable.modelData.key
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    maximumLength: 500
                    placeholderText: wearable.modelData.hasSecret ? "Kept in your keyring" : ""
                    Accessible.name: wearable.modelData.label + " Client Secret"
                    // Written as it is typed; emptied, the secret is removed.
                    onTextEdited: page.section.setSecret(wearable.modelData.key, text)
                }
            }
            RowLayout {
                visible: !wearable.live
                Layout.alignment: Qt.AlignRight
                spacing: 8
                BusyIndicator {
                    objectName: "connectBusy_" + wearable.modelData.key
                    visible: wearable.modelData.busy === true
                    running: visible
                    Layout.preferredHeight: 22
                    Layout.preferredWidth: 22
                }
                Button {
                    contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                    objectName: "connect_" + wearable.modelData.key
                    text: "Connect " + wearable.modelData.label
                    enabled: !wearable.modelData.busy && wearable.modelData.clientID.length > 0
                             && (!wearable.modelData.secretRequired || wearable.modelData.hasSecret)
                    onClicked: page.section.connectService(wearable.modelData.key)
                }
            }
            // The last sign-in's outcome, selectable so an error can be copied.
            RowLayout {
                visible: wearable.modelData.message.length > 0
                Layout.fillWidth: true
                spacing: 6
                Symbol {
                    objectName: "statusSymbol_" + wearable.modelData.key
                    Layout.alignment: Qt.AlignTop
                    name: wearable.modelData.failed ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                    size: 12
                    color: wearable.modelData.failed ? Theme.orange : Theme.secondary
                }
                TextEdit {
                    objectName: "status_" + wearable.modelData.key
                    Layout.fillWidth: true
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 12
                    color: wearable.modelData.failed ? Theme.orange : Theme.secondary
                    selectionColor: Theme.alpha(Graphite.accent, 0.35)
                    text: wearable.modelData.message
                    // Read by a screen reader as the line it is, not as an empty edit field.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    // The phone's health export, after the wearables, with the Health section's footer.
    FormSection {
        objectName: "healthExportSection"
        visible: exportSection.exportOffered
        footer: "Apple Watch, Amazfit (Zepp), Oura, Garmin and most other watches can sync into the phone's Health app: then Health \u2192 your picture \u2192 Export All Health Data, and bring export.zip to this computer. The last 400 days are read here. Health data stays on this computer and isn't shared with your other AI apps."

        ColumnLayout {
            objectName: "healthExport"
            visible: exportSection.exportOffered
            Layout.fillWidth: true
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Symbol { name: "applewatch"; size: 16; color: Theme.primary }
                Label { textFormat: Text.PlainText; text: "Apple Watch & iPhone"; color: Theme.primary }
                Item { Layout.fillWidth: true }
                BusyIndicator {
                    visible: exportSection.state !== null && exportSection.state.busy && exportSection.state.progress < 0
                    running: visible
                    Layout.preferredHeight: 22
                    Layout.preferredWidth: 22
                }
                Button {
                    objectName: "importHealthExport"
                    text: "Import Health export\u2026"
                    enabled: exportSection.state !== null && !exportSection.state.busy
                    onClicked: exportDialog.open()
                }
            }
            ProgressBar {
                objectName: "healthExportProgress"
                visible: exportSection.state !== null && exportSection.state.busy && exportSection.state.progress >= 0
                from: 0
                to: 1
                value: exportSection.state ? Math.max(0, exportSection.state.progress) : 0
                Layout.fillWidth: true
                Accessible.name: "Import progress"
            }
            Note {
                objectName: "healthExportStatus"
                visible: text.length > 0
                color: exportSection.state && exportSection.state.failed ? Theme.orange : Theme.secondary
                text: exportSection.state ? exportSection.state.message : ""
            }
        }
        FileDialog {
            id: exportDialog
            objectName: "healthExportDialog"
            title: "Import Health export"
            fileMode: FileDialog.OpenFile
            nameFilters: ["Health export (*.zip *.xml *.ZIP *.XML)"]
            onAccepted: page.section.importHealthExport(selectedFile)
        }
    }

    FormSection {
        objectName: "healthSources"
        visible: page.section !== null && page.section.sources.length > 0
        header: "Sources"
        footer: page.section ? page.section.sourcesCaption : ""

        Repeater {
            model: page.section ? page.section.sources : []
            ColumnLayout {
                id: row
                required property var modelData
                Layout.fillWidth: true
                spacing: 3
                RowLayout {
                    Layout.fillWidth: true
                    visible: row.modelData.single
                    Label { textFormat: Text.PlainText; text: row.modelData.title; color: Theme.primary; Layout.fillWidth: true }
                    Label { textFormat: Text.PlainText; text: row.modelData.name; color: Theme.secondary }
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: !row.modelData.single
                    Label { textFormat: Text.PlainText; text: row.modelData.title; color: Theme.primary; Layout.fillWidth: true }
                    PlainComboBox {
                        objectName: "source_" + row.modelData.key
                        Accessible.name: row.modelData.title
                        model: row.modelData.items
                        textRole: "text"
                        valueRole: "value"
                        currentIndex: {
                            for (let i = 0; i < row.modelData.items.length; ++i)
                                if (row.modelData.items[i].value === row.modelData.selected)
                                    return i
                            return -1 // a kept choice whose source has no data now
                        }
                        onActivated: index => page.section.setPick(row.modelData.key, row.modelData.items[index].value)
                    }
                }
                Note {
                    visible: text.length > 0
                    text: row.modelData.missing
                }
            }
        }
    }

    HealthNudgeSection {
        model: page.nudges
    }
}
