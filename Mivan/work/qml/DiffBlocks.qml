import QtQuick
import Mivel.Ui

// A change's size: "+N" in green, "−M" in red and five small blocks split between them (the
// counts worked out by the page). Its tooltip says it in words.
Row {
    id: diff
    property int additions: 0
    property int deletions: 0
    property int green: 0
    property int red: 0
    spacing: 5
    Accessible.role: Accessible.Graphic
    Accessible.name: additions + " lines added, " + deletions + " taken out"

    Text { text: "+" + diff.additions; textFormat: Text.PlainText; color: Graphite.good; font.pixelSize: 12; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter; Accessible.ignored: true }
    Text { text: "\u2212" + diff.deletions; textFormat: Text.PlainText; color: Graphite.red; font.pixelSize: 12; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter; Accessible.ignored: true }
    Row {
        spacing: 2
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            objectName: "diffBlocks"
            model: 5
            Rectangle {
                required property int index
                objectName: "diffBlock"
                width: 8; height: 8; radius: 1.5
                color: index < diff.green ? Graphite.good : index < diff.green + diff.red ? Graphite.red : Theme.alpha(Graphite.white, 0.12)
            }
        }
    }
    HoverHandler { id: hover }
    PlainToolTip { visible: hover.hovered; text: diff.Accessible.name }
}
