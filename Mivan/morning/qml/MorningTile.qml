import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// The morning card's small figure tile (food, spending, work, movement, last night's stats): the
// symbol and caption in the tint, the value, and a faint note under it, on a rounded card of the
// tint at 9 % (last night's stats at 8 %). Without a note a tile keeps a blank line, so tiles in a
// row stay as tall as each other; `keepsNoteLine` false leaves it out. Tiles side by side share
// the row's width.
Rectangle {
    id: tile

    property string title
    property string value
    property string symbol
    property color tint
    property string note
    property real fillOpacity: 0.09
    property bool keepsNoteLine: true
    // The object names of the value and the note, for the views' readers.
    property string valueName
    property string noteName

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: column.implicitHeight + 20
    radius: 12
    color: Theme.alpha(tint, fillOpacity)

    ColumnLayout {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 3
        RowLayout {
            spacing: 4
            Symbol { name: tile.symbol; size: 11; color: tile.tint }
            Text {
                text: tile.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                CutTip {}
                Layout.fillWidth: true
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: tile.tint
            }
        }
        Text {
            objectName: tile.valueName
            text: tile.value
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
            color: Theme.primary
        }
        SizedText {
            objectName: tile.noteName
            visible: tile.keepsNoteLine || tile.note.length > 0
            text: tile.note.length > 0 ? tile.note : " "
            elide: Text.ElideRight
            Layout.fillWidth: true
            size: 10.5
            weight: Font.Medium
            color: Theme.alpha(Theme.primary, 0.58)
        }
    }
}
