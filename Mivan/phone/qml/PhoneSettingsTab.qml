// The Phone tab of the settings window over a PhonesSection (`section`): the switch "Let my
// phone connect to Mivel", the paired phones (each with when it last connected, "Pair again"
// for one whose key is gone, and Remove),
// "Pair a phone…", and why phones can't reach this computer. Phone names are the phones' own
// words and are drawn as plain text.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: page

    property var section: null

    objectName: "phoneSettingsPage"
    spacing: 18

    FormSection {
        header: "Phone"
        footer: "Mivel on your phone shows your day, health and money, files photos of meals and receipts, and asks this computer — directly over your Wi-Fi, encrypted, with no account and no server."

        SwitchRow {
            objectName: "phoneLinkSwitch"
            title: "Let my phone connect to Mivel"
            checked: page.section !== null && page.section.enabled
            onToggled: on => page.section.enabled = on
        }

        Repeater {
            model: page.section ? page.section.phones : []
            delegate: RowLayout {
                id: phoneRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 10
                Accessible.role: Accessible.ListItem
                Accessible.name: phoneRow.modelData.name
                Symbol { name: "iphone"; size: 18; color: Theme.violet }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Label {
                        text: phoneRow.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.primary
                        Layout.fillWidth: true
                    }
                    Label {
                        text: phoneRow.modelData.mustPairAgain
                              ? "Its key is gone from the keyring, so it can't connect until it pairs again"
                              : phoneRow.modelData.detail + (phoneRow.modelData.connected ? " · connected now" : "")
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        color: Theme.secondary
                        Layout.fillWidth: true
                    }
                }
                Button {
                    visible: phoneRow.modelData.mustPairAgain
                    enabled: page.section !== null && page.section.enabled
                    text: "Pair again"
                    Accessible.name: "Pair " + phoneRow.modelData.name + " again"
                    onClicked: page.section.pairPhone()
                }
                Button {
                    text: "Remove"
                    Accessible.name: "Remove " + phoneRow.modelData.name
                    onClicked: page.section.remove(phoneRow.modelData.id)
                }
            }
        }

        RowLayout {
            visible: page.section !== null && page.section.removedText.length > 0
            Layout.fillWidth: true
            spacing: 10
            Label {
                objectName: "phoneRemoved"
                text: page.section ? page.section.removedText : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.secondary
                Layout.fillWidth: true
            }
            Button {
                objectName: "phoneRemoveUndo"
                text: "Undo"
                onClicked: page.section.undoRemove()
            }
        }

        Label {
            visible: page.section !== null && page.section.removeProblem.length > 0
            text: page.section ? page.section.removeProblem : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.orange
            Layout.fillWidth: true
        }

        Button {
            objectName: "pairPhoneButton"
            text: "Pair a phone…"
            enabled: page.section !== null && page.section.enabled
            onClicked: page.section.pairPhone()
        }

        RowLayout {
            visible: page.section !== null && page.section.problem.length > 0
            Layout.fillWidth: true
            spacing: 6
            Symbol { name: "exclamationmark.triangle.fill"; size: 12; color: Theme.orange; Layout.alignment: Qt.AlignTop }
            Label {
                objectName: "phoneLinkProblem"
                text: page.section ? page.section.problem : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 12
                color: Theme.orange
                Layout.fillWidth: true
            }
        }
    }
}
