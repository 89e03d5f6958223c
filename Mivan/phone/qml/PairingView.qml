// The pairing window's content over a PairingWindowModel (`model`): the code screen (the QR code
// of the pairing link, the code typed as "ABCD EFGH", "Works once, for 9:59" counting down to
// "This code has expired", and either why phones can't reach this computer or the note that the
// link is encrypted), the used-code screen with "New code", the failure screen (with "Try again"
// unless the link is switched off), and "Paired with …" with Done.
// `done` closes the window.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

Item {
    id: view

    property var model: null
    signal done()

    readonly property int state: model ? model.state : 0
    // PairingWindowModel.State: 0 closed, 1 showing, 2 used, 3 paired, 4 failed.
    readonly property bool showing: state === 1
    readonly property bool used: state === 2
    readonly property bool paired: state === 3
    readonly property bool failed: state === 4

    implicitWidth: 460
    implicitHeight: 600

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 22

        // The code screen.
        ColumnLayout {
            visible: view.showing
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            Label {
                text: "Pair your phone"
                textFormat: Text.PlainText
                font.pixelSize: 24
                font.bold: true
                color: Theme.ink
                Layout.alignment: Qt.AlignHCenter
            }
            // The words the phone's button shows are bold.
            Row {
                Layout.alignment: Qt.AlignHCenter
                Label { text: "Open Mivel on your phone and tap "; textFormat: Text.PlainText; font.pixelSize: 14; color: Theme.secondary }
                Label { text: "Scan the code"; textFormat: Text.PlainText; font.pixelSize: 14; font.bold: true; color: Theme.secondary }
                Label { text: "."; textFormat: Text.PlainText; font.pixelSize: 14; color: Theme.secondary }
            }
        }

        Rectangle {
            visible: view.showing
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 240 + 36
            implicitHeight: 240 + 36
            radius: 26
            color: Theme.codeField
            border.color: Theme.alpha(Theme.violet, 0.35)
            border.width: 1
            Image {
                id: qr
                objectName: "pairingQr"
                anchors.centerIn: parent
                // One pixel per module from the provider, scaled by a whole number to fit 240.
                source: view.showing && view.model.qrKey.length > 0 ? "image://pairingqr/" + view.model.qrKey : ""
                sourceSize: Qt.size(240, 240)
                smooth: false
                mipmap: false
                cache: false
                fillMode: Image.Pad
                Accessible.role: Accessible.Graphic
                Accessible.name: "QR code for pairing"
            }
        }

        ColumnLayout {
            visible: view.showing
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            Label {
                text: "or type"
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.secondary
                opacity: 0.8
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            TextEdit {
                objectName: "pairingCode"
                text: view.model ? view.model.codeText : ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                font.family: "monospace"
                font.pixelSize: 30
                font.bold: true
                font.letterSpacing: 4
                color: Theme.ink
                horizontalAlignment: TextEdit.AlignHCenter
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                objectName: "pairingValidity"
                text: view.model ? view.model.validityText : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.secondary
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
        }

        RowLayout {
            visible: view.showing
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            readonly property bool trouble: view.model !== null && view.model.reachProblem.length > 0
            Symbol {
                name: parent.trouble ? "exclamationmark.triangle.fill" : "lock.fill"
                size: parent.trouble ? 12 : 11.5
                color: parent.trouble ? Theme.orange : Theme.secondary
                Layout.alignment: Qt.AlignTop
            }
            Label {
                objectName: "pairingNote"
                text: parent.trouble ? view.model.reachProblem
                                     : "Both on the same Wi-Fi. Everything between them is encrypted, and stays between them."
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: parent.trouble ? 12 : 11
                color: parent.trouble ? Theme.orange : Theme.secondary
                Layout.fillWidth: true
            }
        }

        // Used up or expired, or no code could be made.
        Label {
            visible: view.used || view.failed
            objectName: "pairingProblem"
            text: view.model ? view.model.problem : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: view.failed ? Theme.orange : Theme.ink
            Layout.fillWidth: true
        }
        GraphiteButton {
            objectName: "newCodeButton"
            visible: view.model ? view.model.offersNewCode : false
            text: view.model ? view.model.newCodeText : ""
            prominent: true
            controlSize: Graphite.Large
            Layout.alignment: Qt.AlignHCenter
            onClicked: view.model.newCode()
        }

        // Paired.
        Symbol {
            id: tick
            visible: view.paired
            name: "checkmark.circle.fill"
            size: 64
            color: Theme.green
            Layout.alignment: Qt.AlignHCenter
            SequentialAnimation on scale {
                running: view.paired
                NumberAnimation { from: 0.6; to: 1.1; duration: 180; easing.type: Easing.OutQuad }
                NumberAnimation { to: 1.0; duration: 140; easing.type: Easing.InQuad }
            }
        }
        Label {
            visible: view.paired
            objectName: "pairedText"
            text: view.model ? view.model.pairedText : ""
            textFormat: Text.PlainText
            font.pixelSize: 22
            font.bold: true
            color: Theme.ink
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        SizedText {
            objectName: "pairedText"
            visible: view.paired
            text: "Mivel on your phone now shows your day, health and money, and asks this computer — whenever they're on the same Wi-Fi."
            size: 13.5
            color: Theme.secondary
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        GraphiteButton {
            visible: view.paired
            text: "Done"
            prominent: true
            controlSize: Graphite.Large
            Layout.alignment: Qt.AlignHCenter
            onClicked: view.done()
        }
    }
}
