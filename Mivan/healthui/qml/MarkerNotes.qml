import QtQuick
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The notes under an opened marker's chart: what the marker is and what moves it, the next test,
// what changed in the months before, the supplements taken for it, and the closing line that
// Mivel describes and doesn't diagnose. `notes` is the row's {rows: [{symbol, tint, title, text}],
// disclaimer}; supplement names come from the user: plain text throughout.
Column {
    id: root

    property var notes: ({})

    objectName: "markerNotes"
    spacing: 12

    Repeater {
        model: root.notes.rows || []
        delegate: Row {
            id: note
            required property var modelData
            required property int index
            objectName: "note_" + index
            width: root.width
            spacing: 10
            Item {
                width: 18
                height: Math.max(icon.implicitHeight, title.implicitHeight)
                Symbol {
                    id: icon
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: note.modelData.symbol
                    size: 13
                    font.weight: Font.DemiBold
                    color: note.modelData.tint.length > 0 ? note.modelData.tint : HealthKit.secondaryText
                }
            }
            Column {
                width: note.width - 28
                spacing: 2
                SizedText {
                    id: title
                    objectName: "noteTitle"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: note.modelData.title
                    size: 12.5
                    font.weight: Font.DemiBold
                    color: HealthKit.text
                }
                Text {
                    objectName: "noteText"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: note.modelData.text
                    font.pixelSize: 12
                    color: HealthKit.secondaryText
                }
            }
        }
    }
    SizedText {
        objectName: "noteDisclaimer"
        visible: text.length > 0
        width: root.width
        wrapMode: Text.Wrap
        text: root.notes.disclaimer || ""
        size: 10.5
        color: PageKit.white(0.45)
    }
}
