import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Life

// The statements the payments came from, each with a button that removes its payments. Removing
// asks first on the row ("Remove 42 payments?"), then shows the removal only once it was saved;
// a failed save says so on the row and nothing is removed.
ColumnLayout {
    id: root

    property var page: null
    property string confirming: ""
    property string error: ""
    property string scrollKey: "statements"
    signal ask(string source)
    signal keep()
    signal remove(string source)

    spacing: 12

    SectionTitle {
        Layout.fillWidth: true
        title: "Statements"
        detail: root.page ? root.page.statementsDetail : ""
        symbol: "doc.text.fill"
        tint: LifePageLook.violet
    }

    HealthCard {
        id: card
        Layout.fillWidth: true
        radius: 14
        padding: 0
        dark: true
        implicitHeight: rows.implicitHeight

        Column {
            id: rows
            width: card.width
            // One row per place, not per value: a new payment changes a row's text, not the row.
            Repeater {
                model: root.page ? root.page.statements.length : 0
                delegate: Item {
                    id: row
                    objectName: "statementRow"
                    required property int index
                    readonly property var entry: root.page.statements[index] || ({ source: "", fileName: "", detail: "", count: 0 })
                    readonly property bool asking: root.confirming === entry.source
                    readonly property bool busy: root.page !== null && root.page.removing === entry.source
                    width: rows.width
                    height: line.implicitHeight + 22 + (row.index > 0 ? 1 : 0)
                    Rectangle {
                        visible: row.index > 0
                        x: 20; width: parent.width - 40; height: 1
                        color: Theme.glassLightAt(0.6 * 0.1)
                    }
                    RowLayout {
                        id: line
                        x: 20; y: 11 + (row.index > 0 ? 1 : 0)
                        width: parent.width - 40
                        spacing: 12
                        SizedText {
                            objectName: "fileName"
                            text: row.entry.fileName
                            size: 13.5
                            font.weight: Font.DemiBold
                            color: HealthKit.text
                            elide: Text.ElideMiddle
                            Layout.maximumWidth: 360
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "detail"
                            text: row.asking ? "Remove its " + row.entry.count + " payments from your spending?" : row.entry.detail
                            font.pixelSize: 12
                            color: row.asking ? Theme.orange : HealthKit.secondaryText
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        GraphiteButton {
                            objectName: "removePayments"
                            visible: !row.asking
                            controlSize: Graphite.Small
                            symbol: "trash"
                            enabled: root.page !== null && root.page.removing === ""
                            ToolTip.visible: hovered
                            ToolTip.text: "Remove its payments"
                            Accessible.name: "Remove the payments of " + row.entry.fileName
                            onClicked: root.ask(row.entry.source)
                        }
                        GraphiteButton {
                            objectName: "keepPayments"
                            visible: row.asking
                            controlSize: Graphite.Small
                            text: "Keep"
                            enabled: !row.busy
                            onClicked: root.keep()
                        }
                        GraphiteButton {
                            objectName: "confirmRemove"
                            visible: row.asking
                            controlSize: Graphite.Small
                            prominent: true
                            text: row.busy ? "Removing…" : "Remove"
                            enabled: !row.busy
                            Accessible.name: "Remove " + row.entry.count + " payments"
                            onClicked: root.remove(row.entry.source)
                        }
                    }
                }
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "removeError"
        visible: root.error !== ""
        Layout.fillWidth: true
        text: root.error
        color: Theme.orange
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
