// The General tab: the login item, the user's instructions, the chat history, the updates and
// the two permissions.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

SettingsPage {
    id: generalPage

    readonly property var general: models.general || null
    readonly property var updates: models.updates || null
    readonly property var aboutYou: models.aboutYou || null
    readonly property var calendars: models.calendars || null

    FormSection {
        visible: generalPage.general !== null
        header: "General"

        SwitchRow {
            objectName: "loginSwitch"
            title: "Open Mivel when I log in"
            checked: generalPage.general ? generalPage.general.loginEnabled : false
            onToggled: on => generalPage.general.setLoginEnabled(on)
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label { text: "Your instructions for Mivel"; color: Theme.primary }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 70
                radius: 6
                color: Theme.softFill
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 4
                    TextArea {
                        id: instructionsEditor
                        objectName: "instructions"
                        wrapMode: TextEdit.Wrap
                        color: Theme.primary
                        background: null
                        Accessible.name: "Your instructions for Mivel"
                        Component.onCompleted: text = generalPage.general ? generalPage.general.instructions : ""
                        // Every change is written at once; a change made elsewhere comes in
                        // while the user isn't typing here.
                        onTextChanged: if (activeFocus && generalPage.general) generalPage.general.setInstructions(text)
                        Connections {
                            target: generalPage.general
                            function onInstructionsChanged() {
                                if (!instructionsEditor.activeFocus && instructionsEditor.text !== generalPage.general.instructions)
                                    instructionsEditor.text = generalPage.general.instructions
                            }
                        }
                    }
                }
            }
            Label {
                objectName: "instructionsProblem"
                textFormat: Text.PlainText
                visible: text.length > 0
                text: generalPage.general ? generalPage.general.instructionsProblem : ""
                color: Theme.orange
                wrapMode: Text.WordWrap
                font.pixelSize: 11
                Layout.fillWidth: true
            }
            Label {
                text: "Added to every request, e.g. \"Answer in English and Arabic\" or \"My work folder is ~/Desktop/Vemo\"."
                wrapMode: Text.WordWrap
                font.pixelSize: 11
                color: Theme.secondary
                Layout.fillWidth: true
            }
        }

        ValueRow {
            objectName: "chatCount"
            label: "Chat history"
            value: generalPage.general ? generalPage.general.chatCountText : ""
        }

        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "clearChats"
                text: "Clear Chat History\u2026"
                enabled: generalPage.general ? generalPage.general.chatCount > 0 : false
                onClicked: clearDialog.open()
            }
            Label {
                textFormat: Text.PlainText
                visible: text.length > 0
                text: generalPage.general ? generalPage.general.clearResult : ""
                color: Theme.orange
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    FormSection {
        objectName: "updatesSection"
        visible: generalPage.updates !== null
        header: "Updates"
        // Only a copy that updates itself has updates to sign and check.
        footer: generalPage.updates && generalPage.updates.running
                ? "Every update is signed by Mivel and checked before it's installed. Your data stays where it is." : ""

        ValueRow { label: "Version"; value: generalPage.updates ? generalPage.updates.version : "" }

        SwitchRow {
            visible: generalPage.updates ? generalPage.updates.running : false
            title: "Keep Mivel up to date"
            detail: "New versions download on their own and install when you've been away from your computer for 20 minutes. Off: only Check Now looks."
            checked: generalPage.updates ? generalPage.updates.automatic : false
            onToggled: on => generalPage.updates.setAutomatic(on)
        }

        RowLayout {
            visible: generalPage.updates ? generalPage.updates.running : false
            Layout.fillWidth: true
            Label {
                textFormat: Text.PlainText
                objectName: "updateStatus"
                text: generalPage.updates ? generalPage.updates.status : ""
                color: Theme.secondary
            }
            Item { Layout.fillWidth: true }
            Button {
                contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                text: generalPage.updates ? generalPage.updates.button : ""
                onClicked: generalPage.updates.act()
            }
        }

        Label {
            textFormat: Text.PlainText
            visible: generalPage.updates ? !generalPage.updates.running : false
            objectName: "updatesStopped"
            text: generalPage.updates ? generalPage.updates.stoppedText : ""
            wrapMode: Text.WordWrap
            color: Theme.secondary
            Layout.fillWidth: true
        }
    }

    FormSection {
        visible: generalPage.general ? generalPage.general.permissionsShown : false
        header: "Permissions"

        Repeater {
            model: generalPage.general ? generalPage.general.permissions : []
            PermissionLine {
                required property var modelData
                objectName: "permission-" + modelData.id
                title: modelData.title
                detail: modelData.detail
                note: modelData.note
                action: modelData.action
                granted: modelData.granted
                onGrant: generalPage.general.allow(modelData.id)
            }
        }
    }

    // Which calendars and task lists Mivel may use, and where they are.
    FormSection {
        id: calendarSection
        objectName: "calendars"
        visible: generalPage.calendars !== null
        header: "Calendars & Reminders"
        footer: "Calendars and task lists are folders of .ics files, the way khal, todoman and vdirsyncer keep them. Mivel reads and adds events and tasks only there."

        SwitchRow {
            objectName: "calendarsAllowed"
            title: "Let Mivel use your calendars"
            detail: generalPage.calendars ? generalPage.calendars.calendarsNote : ""
            checked: generalPage.calendars ? generalPage.calendars.calendarsAllowed : false
            onToggled: on => generalPage.calendars.setCalendarsAllowed(on)
        }
        SwitchRow {
            objectName: "remindersAllowed"
            title: "Let Mivel use your reminders"
            detail: generalPage.calendars ? generalPage.calendars.remindersNote : ""
            checked: generalPage.calendars ? generalPage.calendars.remindersAllowed : false
            onToggled: on => generalPage.calendars.setRemindersAllowed(on)
        }
        Label { text: "Calendar folders"; color: Theme.primary }
        Repeater {
            model: generalPage.calendars ? generalPage.calendars.folders : []
            RowLayout {
                id: folderRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                Symbol { name: "folder"; size: 15; color: Theme.secondary }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Label {
                        textFormat: Text.PlainText
                        text: folderRow.modelData.shown
                        color: Theme.primary
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                        CutTip {}
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: folderRow.modelData.detail
                        font.pixelSize: 11
                        color: Theme.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
                Button {
                    visible: folderRow.modelData.removable
                    text: "Remove"
                    Accessible.name: "Remove " + folderRow.modelData.shown
                    onClicked: generalPage.calendars.removeFolder(folderRow.modelData.path)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "addCalendarFolder"
                text: "Add Folder\u2026"
                onClicked: generalPage.calendars.chooseFolder()
            }
            Label {
                textFormat: Text.PlainText
                visible: text.length > 0
                text: generalPage.calendars ? generalPage.calendars.problem : ""
                color: Theme.orange
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    // What the first-run window learned of the user's routine, and the way back into it. Before
    // the first run there is nothing to sum up. The planning switch ("coach.auto"): on, the
    // morning brief puts the day's movement into the calendar by itself; off, it only suggests it.
    FormSection {
        id: aboutYouSection
        objectName: "aboutYou"
        readonly property bool onboarded: generalPage.aboutYou ? generalPage.aboutYou.onboarded : false
        visible: generalPage.aboutYou ? (onboarded || generalPage.aboutYou.canSetUp) : false
        header: "About you"
        footer: "Mivel suggests a workout, walk, yoga or breathing from how you slept and recovered, at a free time in your calendar. With automatic planning on, it adds it for you \u2014 Undo is in the brief and in What Mivel did."

        ColumnLayout {
            objectName: "routineSummary"
            spacing: 3
            Layout.fillWidth: true
            visible: aboutYouSection.onboarded
            Label { textFormat: Text.PlainText; text: generalPage.aboutYou ? generalPage.aboutYou.name : ""; font.bold: true; color: Theme.primary }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: generalPage.aboutYou ? generalPage.aboutYou.summary : ""
                font.pixelSize: 11
                color: Theme.secondary
            }
            Label {
                textFormat: Text.PlainText
                visible: text.length > 0
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: generalPage.aboutYou ? generalPage.aboutYou.goalsLine : ""
                font.pixelSize: 11
                color: Theme.secondary
            }
        }
        Label {
            objectName: "routineUnknown"
            visible: !aboutYouSection.onboarded
            text: "Mivel doesn\u2019t know your routine yet."
            color: Theme.secondary
        }
        Button {
            objectName: "setUp"
            visible: generalPage.aboutYou ? generalPage.aboutYou.canSetUp : false
            text: aboutYouSection.onboarded ? "Change my answers\u2026" : "Set up Mivel\u2026"
            onClicked: generalPage.aboutYou.setUp()
        }
        SwitchRow {
            objectName: "planMovement"
            title: "Plan my movement automatically each morning"
            checked: generalPage.aboutYou ? generalPage.aboutYou.automatic : false
            onToggled: on => generalPage.aboutYou.setAutomatic(on)
        }
    }

    Item { implicitHeight: 12 }

    Dialog {
        id: clearDialog
        objectName: "clearDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Clear your chat history?"
        Label {
            text: "Every saved chat goes to the Trash. Undo in the menu brings them back."
            wrapMode: Text.WordWrap
            width: 320
        }
        footer: DialogButtonBox {
            Button {
                objectName: "confirmClear"
                text: "Clear Chat History"
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole
                onClicked: { generalPage.general.clearChatHistory(); clearDialog.close() }
            }
            Button { text: "Cancel"; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole; onClicked: clearDialog.close() }
        }
    }

    Connections {
        target: generalPage.window
        function onShown() {
            if (generalPage.general) generalPage.general.refresh()
            if (generalPage.aboutYou) generalPage.aboutYou.reload()
        }
        // Back from the first-run window, which leaves this window open behind it.
        function onActiveChanged() {
            if (generalPage.window.active && generalPage.aboutYou) generalPage.aboutYou.reload()
        }
    }
}
