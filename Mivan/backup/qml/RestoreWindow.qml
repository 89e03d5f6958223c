// Restoring from a backup: the file, when it was made, the password, progress, and the restart.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Mivel.Ui

Window {
    id: window

    // A RestoreView (Mivan/backup/backupviews.h).
    property var view: null

    title: "Restore from a Backup"
    width: 480
    // The height follows the content (an error line, the progress bar, the result).
    height: content.implicitHeight + 48
    minimumWidth: 480
    maximumWidth: 480
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: Theme.windowFill
    // Labels, fields and buttons follow the theme, so none stays light in dark mode.
    palette.windowText: Theme.primary
    palette.text: Theme.primary
    palette.placeholderText: Theme.secondary
    palette.window: Theme.windowFill
    palette.base: Theme.groupFill
    palette.button: Theme.groupFill
    palette.buttonText: Theme.primary
    palette.highlight: Theme.violet
    palette.highlightedText: Theme.primary

    onClosing: view.closedByTitleBar()

    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: !window.view.restoring && !window.view.done
        onActivated: window.view.cancel()
    }

    // Return presses the default button: "Restore" while it can be pressed, "Restart Mivel" once
    // the restore is done.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: window.view.done || window.view.canRestore
        onActivated: window.view.done ? window.view.restart() : window.view.startRestore()
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 16

        RowLayout {
            spacing: 8
            Symbol { name: "arrow.counterclockwise.circle.fill"; size: 20; color: Theme.violet }
            Label { text: "Restore from a backup"; font.pixelSize: 20; font.bold: true; color: Theme.ink }
        }

        // Before the restore.
        ColumnLayout {
            visible: !window.view.done
            Layout.fillWidth: true
            spacing: 16

            Label {
                text: window.view.introText
                textFormat: Text.PlainText
                color: Theme.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label { textFormat: Text.PlainText; objectName: "fileText"; text: window.view.fileText; color: Theme.primary; elide: Text.ElideMiddle; Layout.fillWidth: true; CutTip {} }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "detailsText"
                        visible: text.length > 0
                        text: window.view.detailsText
                        font.pixelSize: 11
                        color: Theme.secondary
                    }
                }
                // The buttons' labels are the kit's, which read fainter while a button can't be pressed.
                Button {
                    text: "Choose…"
                    contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                    enabled: !window.view.restoring
                    onClicked: window.view.chooseFile()
                }
            }
            TextField {
                id: passwordField
                objectName: "password"
                placeholderText: "Backup password"
                echoMode: TextInput.Password
                Layout.fillWidth: true
                enabled: !window.view.restoring
                text: window.view.password
                onTextEdited: window.view.password = text
            }
            ProgressBar {
                objectName: "progress"
                visible: window.view.restoring
                from: 0
                to: 1
                value: window.view.progress
                Layout.fillWidth: true
            }
            WarningLine { objectName: "error"; text: window.view.error }
            Label {
                textFormat: Text.PlainText
                text: "This replaces what Mivel has on this computer now. " + window.view.heldBackText
                font.pixelSize: 11
                color: Theme.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Button {
                    text: "Cancel"
                    contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                    enabled: !window.view.restoring
                    onClicked: window.view.cancel()
                }
                Button {
                    objectName: "restoreButton"
                    contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                    text: "Restore"
                    highlighted: true
                    enabled: window.view.canRestore
                    onClicked: window.view.startRestore()
                }
            }
        }

        // After it.
        ColumnLayout {
            visible: window.view.done
            Layout.fillWidth: true
            spacing: 16
            RowLayout {
                spacing: 6
                Symbol { name: "checkmark.circle.fill"; size: 15; color: Theme.green }
                Label { textFormat: Text.PlainText; objectName: "doneText"; text: window.view.doneText; color: Theme.primary; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            }
            Label {
                text: "Mivel restarts to finish. What was here before is kept for 14 days."
                color: Theme.secondary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "restart"
                    contentItem: ControlText { horizontalAlignment: Text.AlignHCenter }
                    text: "Restart Mivel"
                    highlighted: true
                    onClicked: window.view.restart()
                }
            }
        }
    }
}
