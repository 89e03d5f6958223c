import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// What may be spent each day for the rest of the month and stay inside its budgets, after what
// went out and the bills still to come; a note until there are budgets. A screen reader hears
// the card's title, then the daily amount with its line as one sentence ("41 € a day for the 12
// days left in December") and each figure with its label.
LifeCard {
    id: root

    required property LifeBento bento
    readonly property var view: bento.safe

    Accessible.role: Accessible.Grouping
    Accessible.name: title.text

    Item {
        id: header
        width: parent.width
        height: title.implicitHeight
        WhiteTitle {
            id: title
            text: "Safe to spend today"
            Accessible.ignored: true // the card's own name
        }
        Symbol {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            objectName: "shield"
            name: "shield.lefthalf.filled"
            size: 15
            color: LifeLook.green
        }
    }

    SizedText {
        objectName: "note"
        visible: root.view.shown === false
        y: header.height + 10
        width: parent.width
        text: root.view.note || ""
        size: 13.5
        color: LifeLook.whiteAt(0.4)
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    Column {
        visible: root.view.shown === true
        y: header.height + 14
        width: parent.width
        Text {
            objectName: "daily"
            Accessible.role: Accessible.StaticText
            Accessible.name: root.view.spoken || ""
            text: root.view.amount || ""
            textFormat: Text.PlainText
            font.pixelSize: 56
            font.family: "DejaVu Sans"
            font.letterSpacing: -1.8
            color: root.view.positive ? LifeLook.ink : LifeLook.peach
        }
        SizedText {
            objectName: "line"
            Accessible.ignored: true // said with the amount
            width: parent.width
            text: root.view.line || ""
            size: 13.5
            color: LifeLook.whiteAt(0.55)
            elide: Text.ElideRight
        }
    }

    Column {
        objectName: "figures"
        visible: root.view.shown === true
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 6
        Repeater {
            model: root.view.rows || []
            Item {
                required property var modelData
                objectName: "figureRow"
                width: parent.width
                height: value.implicitHeight
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.label + ": " + modelData.value
                Text {
                    Accessible.ignored: true
                    anchors.baseline: value.baseline
                    text: modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: LifeLook.whiteAt(0.4)
                }
                SizedText {
                    id: value
                    objectName: "figure"
                    Accessible.ignored: true
                    anchors.right: parent.right
                    text: modelData.value
                    size: 13.5
                    font.weight: Font.Medium
                    font.family: "DejaVu Sans"
                    color: LifeLook.whiteAt(0.55)
                }
            }
        }
    }
}
