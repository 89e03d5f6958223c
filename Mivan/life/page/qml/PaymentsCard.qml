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
        Repeater {
            model: root.rows
            delegate: LifeRow {
                required property var modelData
                objectName: "paymentRow"
                Layout.fillWidth: true
                letter: modelData.name.length > 0 ? modelData.name.charAt(0).toUpperCase() : "?"
                tint: modelData.tint
                title: modelData.name
                detail: modelData.detail
                amount: modelData.amount
                positive: modelData.positive === true
                share: modelData.share
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.name + ", " + modelData.amount
            }
        }
    }
}
