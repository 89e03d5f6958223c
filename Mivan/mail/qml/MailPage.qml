// The Mail tab of the settings window: what the AI reads, the local mail and Gmail.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui

ColumnLayout {
    id: page

    // An UnderstandingSection, a LocalMailSection and a GmailSection (Mivan/mail/views/).
    property var understanding: null
    property var localMail: null
    property var gmail: null

    objectName: "mailPage"
    spacing: 18

    UnderstandingSection { model: page.understanding; visible: page.understanding !== null }
    LocalMailSection { model: page.localMail; visible: page.localMail !== null }
    GmailSection { model: page.gmail; visible: page.gmail !== null }
}
