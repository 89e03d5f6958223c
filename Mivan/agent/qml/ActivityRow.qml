import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Agent
import Mivel.Ui as Ui

// One tool run of the turn: a spinner while it runs, a grey check or a red cross once it ends.
RowLayout {
    id: root

    property QtObject activity // the item's Activity: title, finished, failed
    readonly property bool finished: activity ? activity.finished : false
    readonly property bool failed: activity ? activity.failed : false

    spacing: 6

    BusyIndicator {
        objectName: "spinner"
        visible: !root.finished
        running: visible
        palette.text: CardStyle.secondaryText // the spinner's colour in the app's style (Fusion)
        Layout.leftMargin: 4
        Layout.preferredWidth: 14
        Layout.preferredHeight: 14
    }
    Symbol {
        objectName: "mark"
        visible: root.finished
        Layout.leftMargin: 4
        name: root.failed ? "xmark" : "checkmark"
        size: 9
        font.bold: true
        color: root.failed ? CardStyle.red : CardStyle.secondaryText
    }
    Label {
        textFormat: Text.PlainText
        objectName: "title"
        text: root.activity ? root.activity.title : ""
        font.pixelSize: 12
        font.weight: Font.Medium
        color: CardStyle.secondaryText
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.rightMargin: 4
        Ui.CutTip {}
    }
}
