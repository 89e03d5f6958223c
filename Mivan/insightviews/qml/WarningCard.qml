import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Insights

// The early warning: its title, a chip per measure that is off, and the fixed advice, with an
// orange outline. The warning's detail isn't shown here.
HealthCard {
    id: root

    property var warning: ({})

    objectName: "warningCard"
    dark: true
    radius: 22
    padding: 20
    implicitHeight: row.implicitHeight + 2 * padding

    RowLayout {
        id: row
        width: root.contentWidth
        spacing: 16
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 54
            implicitHeight: 54
            radius: 15
            color: Theme.alpha(InsightKit.caution, 0.15)
            Symbol { anchors.centerIn: parent; name: "exclamationmark.heart.fill"; size: 26; font.weight: Font.Medium; color: InsightKit.caution }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 8
            Text {
                objectName: "warningTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                text: root.warning.title || ""
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: HealthKit.text
                Accessible.name: text
            }
            FlowChips {
                objectName: "warningSigns"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                items: root.warning.signs || []
                tint: InsightKit.caution
            }
            SizedText {
                objectName: "warningAdvice"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Rest, fluids and an easy day help. If you feel unwell, look after yourself \u2014 and ask a doctor if it goes on."
                size: 12.5
                color: HealthKit.secondaryText
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 1.2
        border.color: Theme.alpha(InsightKit.caution, 0.45)
    }
}
