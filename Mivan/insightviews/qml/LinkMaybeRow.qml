import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Insights

// A link the insights aren't sure of yet, put to the user: "Sounds right" (`confirm`) or "Not
// right" (`dismiss`, as "Doesn't match my life").
HealthCard {
    id: root

    property var finding: ({})

    signal confirm()
    signal dismiss()

    objectName: "maybeRow"
    dark: true
    radius: 14
    padding: 12
    implicitHeight: row.implicitHeight + 2 * padding

    RowLayout {
        id: row
        width: root.contentWidth
        spacing: 12
        Symbol { Layout.preferredWidth: 22; name: root.finding.symbol || "sparkles"; size: 13; color: HealthKit.secondaryText }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            SizedText {
                objectName: "maybeTitle"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.finding.title || ""
                size: 12.5
                font.weight: Font.Medium
                color: HealthKit.text
                Accessible.name: text
            }
            SizedText {
                objectName: "maybeBasis"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: (root.finding.basis || "") + " \u2014 not enough yet to be sure"
                size: 10.5
                color: Theme.alpha(HealthKit.text, 0.45)
            }
        }
        Item { Layout.minimumWidth: 8 }
        GraphiteButton { objectName: "soundsRight"; text: "Sounds right"; controlSize: Graphite.Small; Accessible.name: text; onClicked: root.confirm() }
        GraphiteButton { objectName: "notRight"; text: "Not right"; controlSize: Graphite.Small; Accessible.name: text; onClicked: root.dismiss() }
    }
}
