import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The bento's training card ("Training", this week's workouts: `card` is the model's
// bento.training) or food card ("Food", today's meals and their macros: bento.food), on the
// shared card look: a head row, the big figure with its unit, then the rows in a small scroller
// (the training card's strain line, the food card's three macro bars). Plain text only.
HealthCard {
    id: root

    property string kind: "training" // or "food"
    property var card: ({})
    readonly property bool training: kind === "training"
    readonly property var rows: card.rows || []

    objectName: training ? "trainingCard" : "foodCard"
    dark: true
    radius: 24
    padding: 0

    Column {
        id: column
        x: 26
        y: 24
        width: root.width - 52
        height: root.height - 48
        spacing: 0
        // The head row.
        RowLayout {
            width: parent.width
            Text {
                textFormat: Text.PlainText
                text: root.training ? "Training" : "Food"
                font.pixelSize: 17
                font.weight: Font.Medium
                color: PageKit.white(0.82)
                maximumLineCount: 1
            }
            Item { Layout.fillWidth: true }
            SizedText {
                objectName: "bentoPeriod"
                text: root.training ? "This week" : "Today"
                size: 13.5
                color: PageKit.white(0.4)
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Item { width: 1; height: 10 }
        Row {
            objectName: "bigFigure"
            Text {
                id: figure
                textFormat: Text.PlainText
                text: root.training ? String(root.card.count || 0) : (root.card.calories || "0")
                font.pixelSize: 44
                font.letterSpacing: -1.4
                color: Graphite.text
            }
            Text {
                anchors.baseline: figure.baseline
                textFormat: Text.PlainText
                text: root.training ? (root.card.unit || "  sessions") : "  kcal"
                font.pixelSize: 15
                color: PageKit.white(0.4)
            }
        }
        Text {
            objectName: "strainLine"
            visible: root.training && (root.card.strain || "").length > 0
            topPadding: 2
            textFormat: Text.PlainText
            text: root.card.strain || ""
            font.pixelSize: 13
            color: PageKit.white(0.55)
        }
        // The food card's macros: their grams and their shares of the three's energy.
        Row {
            id: macros
            objectName: "macros"
            visible: !root.training
            topPadding: 12
            width: parent.width
            spacing: 14
            readonly property real columnWidth: (width - 2 * spacing) / 3
            // the widest macro's name and grams on one line; all three stack when one doesn't fit
            property real widest: 0
            readonly property bool oneLine: widest <= columnWidth
            Repeater {
                model: root.training ? [] : (root.card.macros || [])
                delegate: Column {
                    id: macro
                    required property var modelData
                    objectName: "macro_" + modelData.label
                    width: macros.columnWidth
                    spacing: 6
                    // The name and its grams on one line where all three fit so, the grams
                    // under the name in narrow columns.
                    Item {
                        readonly property real wanted: macroName.implicitWidth + 6 + macroGrams.implicitWidth
                        readonly property bool oneLine: macros.oneLine
                        onWantedChanged: macros.widest = Math.max(macros.widest, wanted)
                        Component.onCompleted: macros.widest = Math.max(macros.widest, wanted)
                        width: parent.width
                        height: oneLine ? Math.max(macroName.height, macroGrams.height) : macroName.height + macroGrams.height
                        SizedText {
                            id: macroName
                            objectName: "macroName"
                            width: Math.min(implicitWidth, parent.width)
                            text: macro.modelData.label
                            elide: Text.ElideRight
                            size: 12.5
                            color: PageKit.white(0.5)
                        }
                        SizedText {
                            id: macroGrams
                            objectName: "macroGrams"
                            x: parent.oneLine ? parent.width - width : 0
                            y: parent.oneLine ? 0 : macroName.height
                            width: Math.min(implicitWidth, parent.width)
                            text: macro.modelData.grams
                            elide: Text.ElideRight
                            size: 12.5
                            font.weight: Font.Medium
                            color: Graphite.text
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 3
                        radius: 1.5
                        color: PageKit.white(0.08)
                        Rectangle {
                            objectName: "macroFill"
                            width: parent.width * Math.max(0, Math.min(1, macro.modelData.share || 0))
                            height: parent.height
                            radius: 1.5
                            color: macro.modelData.colour
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 12 }
        BentoScroll {
            objectName: "bentoRows"
            width: parent.width
            height: Math.max(0, column.height - y)
            SizedText {
                objectName: "bentoEmpty"
                visible: root.rows.length === 0
                topPadding: 8
                width: parent.width
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.training ? "No workouts this week yet" : "Snap a meal and it's counted"
                size: 13.5
                color: PageKit.white(0.4)
            }
            Repeater {
                model: root.rows
                delegate: BentoRow {
                    id: row
                    required property var modelData
                    width: parent ? parent.width : 0
                    symbol: modelData.symbol
                    tint: root.training ? Theme.teal : Theme.rose
                    title: modelData.title
                    detail: modelData.detail
                    detailTint: PageKit.white(0.4)
                    Accessible.name: modelData.title + ", " + modelData.detail
                                     + (modelData.trailing.length > 0 ? ", " + modelData.trailing : "")
                    trailing: SizedText {
                        objectName: "rowFigure"
                        visible: text.length > 0
                        text: row.modelData.trailing
                        size: 14.5
                        font.weight: Font.Medium
                                color: Graphite.text
                    }
                }
            }
        }
    }
}
