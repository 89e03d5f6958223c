// The Backup tab: where backups go, the last one, the daily switch, how many are kept, backing
// up now, the password, and restoring. Draws a BackupSection model and its store.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: page

    // A BackupSection (Mivan/backup/backupviews.h).
    property var backup: null
    readonly property var store: backup ? backup.store : null

    spacing: 6
    width: parent ? parent.width : implicitWidth

    Label { text: "Backup"; font.bold: true; color: Theme.ink; Layout.leftMargin: 4 }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 24
        radius: 10
        color: Theme.groupFill
        border.color: Theme.outline

        ColumnLayout {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 10

            // Set up.
            RowLayout {
                visible: page.store && page.store.isSetUp
                Layout.fillWidth: true
                Label { text: "Last backup"; color: Theme.primary; Layout.fillWidth: true }
                Spinner { visible: page.store && page.store.running; size: 14 }
                Label {
                    textFormat: Text.PlainText
                    objectName: "lastBackup"
                    text: page.store && page.store.running ? "Backing up…" : (page.backup ? page.backup.lastBackupText : "")
                    color: page.store && (page.store.running || page.backup.hasLast) ? Theme.primary : Theme.secondary
                }
            }
            WarningLine {
                objectName: "problem"
                text: page.store && page.store.isSetUp ? page.store.problem : ""
            }
            RowLayout {
                visible: page.store && page.store.isSetUp
                Layout.fillWidth: true
                spacing: 8
                Label { text: "Saved in"; color: Theme.primary }
                Label {
                    textFormat: Text.PlainText
                    objectName: "savedIn"
                    text: page.backup ? page.backup.folderText : ""
                    color: Theme.secondary
                    elide: Text.ElideMiddle
                    horizontalAlignment: Text.AlignRight
                    Layout.fillWidth: true
                    CutTip {}
                }
                Button { text: "Change…"; onClicked: setUpSheet.openSheet() }
            }
            RowLayout {
                visible: page.store && page.store.isSetUp
                Layout.fillWidth: true
                Label { text: "Back up every day"; color: Theme.primary; Layout.fillWidth: true }
                ToggleSwitch {
                    objectName: "dailySwitch"
                    checked: page.store ? page.store.automatic : true
                    onToggled: page.store.automatic = checked
                    Accessible.name: "Back up every day"
                }
            }
            RowLayout {
                visible: page.store && page.store.isSetUp
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; objectName: "keepText"; text: page.backup ? page.backup.keepText : ""; color: Theme.primary; Layout.fillWidth: true }
                Button { implicitWidth: 36; text: "−"; enabled: page.store && page.store.keep > 3; onClicked: page.backup.stepKeep(-1); Accessible.name: "Keep fewer" }
                Button { implicitWidth: 36; text: "+"; enabled: page.store && page.store.keep < 30; onClicked: page.backup.stepKeep(1); Accessible.name: "Keep more" }
            }
            Flow {
                visible: page.store && page.store.isSetUp
                Layout.fillWidth: true
                spacing: 8
                Button {
                    objectName: "backUpNow"
                    text: "Back Up Now"
                    enabled: page.store && !page.store.running
                    onClicked: page.backup.backUpNow()
                }
                Button { objectName: "showInFiles"; text: "Show in Files"; onClicked: page.backup.showFolder() }
                Button { text: "Change Password…"; onClicked: passwordSheet.openSheet() }
            }
            // What Back Up Now and Show in Files did, or why they couldn't.
            Label {
                textFormat: Text.PlainText
                objectName: "notice"
                visible: page.store && page.store.isSetUp && text.length > 0
                text: page.backup ? page.backup.notice : ""
                color: Theme.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            // Not set up.
            Label {
                textFormat: Text.PlainText
                visible: page.store && !page.store.isSetUp
                text: page.backup ? page.backup.introText : ""
                color: Theme.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Button {
                contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                objectName: "setUp"
                visible: page.store && !page.store.isSetUp
                text: page.backup ? page.backup.setUpText : ""
                highlighted: true
                onClicked: setUpSheet.openSheet()
            }

            Button {
                objectName: "restore"
                text: "Restore from a Backup…"
                onClicked: page.backup.showRestore()
            }
        }
    }

    Label {
        text: "Locked with your password on this computer. Nothing is sent to Mivel or to any server — you choose where it's kept."
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        color: Theme.secondary
        Layout.fillWidth: true
        Layout.leftMargin: 4
    }

    BackupSetUpSheet { id: setUpSheet; section: page.backup }
    BackupPasswordSheet { id: passwordSheet; section: page.backup }
}
