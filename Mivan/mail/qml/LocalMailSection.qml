// The local mail section: whether the local mail store can be read and what to do when it
// can't, the mail accounts with a switch each, and the way to add accounts. It looks again every
// 3 seconds while it is on screen. Draws a LocalMailSection.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

MailSection {
    id: section

    property var model: null

    objectName: "localMailSection"
    header: "Local mail"
    footer: "Mivel reads every folder of the accounts you leave on, from the mail your sync program keeps on this computer. It can't send, change or delete anything."

    // Anchors alone place the state: they follow at once, also while the window is hidden (a
    // positioner or a layout waits for the window's next frame), and anchored to the card's inner
    // edge the state can't run past the card, however long its text gets: it elides.
    Item {
        id: accessLine
        objectName: "accessLine"
        Layout.fillWidth: true
        implicitHeight: Math.max(titleLabel.implicitHeight, stateLabel.implicitHeight, 16)

        Symbol {
            id: titleSymbol
            name: "envelope"
            size: 14
            color: Theme.primary
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            id: titleLabel
            text: "Local mail"
            color: Theme.primary
            anchors.left: titleSymbol.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            id: stateLabel
            objectName: "accessText"
            text: section.model ? section.model.accessText : ""
            textFormat: Text.PlainText
            color: section.tone
            elide: Text.ElideRight

            CutTip {}
            horizontalAlignment: Text.AlignRight
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            // What is left of the line once the title and the state's symbol have theirs.
            width: Math.max(0, Math.min(implicitWidth, accessLine.width - titleLabel.x - titleLabel.width - 20 - 14 - 6))
        }
        Spinner {
            visible: section.model ? section.model.access === "checking" : true
            size: 12
            anchors.right: stateLabel.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
        }
        Symbol {
            visible: section.model ? section.model.access !== "checking" : false
            name: section.model ? section.model.accessSymbol : ""
            size: 14
            color: section.tone
            anchors.right: stateLabel.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Label {
        objectName: "setUpText"
        visible: section.model ? section.model.access === "notSetUp" : false
        text: "Mivel reads mail from a Maildir that a sync program such as mbsync or offlineimap fills, indexed by notmuch. Set one up, run \"notmuch setup\" and \"notmuch new\", and Mivel reads it from then on."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 11
        color: Theme.secondary
        Layout.fillWidth: true
    }

    Repeater {
        model: section.model ? section.model.accounts : []
        delegate: MailSwitchRow {
            required property var modelData
            objectName: "account_" + modelData.name
            symbol: modelData.symbol
            title: modelData.title
            detail: modelData.detail
            detailShown: true
            checked: modelData.on
            switchEnabled: modelData.enabled
            onToggled: on => section.model.setIncluded(modelData.name, on)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Label {
            text: "Gmail, Outlook or work mail: sync the account into your mail folder, and Mivel reads it too."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 11
            color: Theme.secondary
            Layout.fillWidth: true
        }
        Button {
            visible: section.model ? section.model.addAccountShown : false
            text: "Online Accounts…"
            onClicked: section.model.addAccount()
        }
    }

    readonly property color tone: {
        const t = section.model ? section.model.accessTone : "secondary"
        return t === "green" ? Theme.green : t === "orange" ? Theme.orange : Theme.secondary
    }

    // Looks every 3 seconds only while the section is on screen.
    readonly property bool onScreen: visible && Window.window !== null && Window.window.visible
    onOnScreenChanged: if (model) model.watching = onScreen
    Component.onCompleted: if (model) model.watching = onScreen
    Component.onDestruction: if (model) model.watching = false
}
