import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.LifeCards

// One card of the payments part: a header with its note and a row per payment or merchant
// ({name, tint, detail, amount, positive, share}), on the glass card.
GlassCard {
    id: root

    property string title
    property string note
    property var rows: []

    radius: 24
    implicitHeight: column.implicitHeight + 44

    ColumnLayout {
        id: column
        x: 24; y: 22
        width: root.width - 48
        spacing: 4
        LifeCardHeader {
            Layout.fillWidth: true
            Layout.bottomMargin: 6
            title: root.title
            note: root.note
        }
        // One row per place, not per value: a reload that changes what the rows say keeps them
        // (only a change in their number makes them again).
        Repeater {
            model: root.rows.length
            delegate: LifeRow {
                required property int index
                readonly property var entry: root.rows[index] || ({ name: "" })
                objectName: "paymentRow"
                Layout.fillWidth: true
                letter: entry.name.length > 0 ? entry.name.charAt(0).toUpperCase() : "?"
                tint: entry.tint
                title: entry.name
                detail: entry.detail
                amount: entry.amount
                positive: entry.positive === true
                share: entry.share
                Accessible.role: Accessible.ListItem
                Accessible.name: entry.name + ", " + entry.amount
            }
        }
    }
}
