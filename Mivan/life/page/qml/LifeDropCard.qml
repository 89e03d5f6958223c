import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health

// The card that stands in a part with nothing yet and invites a drop: a tinted symbol tile and a
// title with its explanation. Not a button: files are dropped anywhere on the page.
HealthCard {
    id: root

    property string symbol
    property color tint
    property string title
    property string text

    radius: 22
    padding: 18
    dark: true
    implicitHeight: Math.max(64, textColumn.implicitHeight) + 36

    RowLayout {
        width: root.contentWidth
        spacing: 18
        Rectangle {
            implicitWidth: 64; implicitHeight: 64; radius: 18
            color: Theme.alpha(root.tint, 0.14)
            Symbol { anchors.centerIn: parent; name: root.symbol; size: 28; color: root.tint }
        }
        ColumnLayout {
            id: textColumn
            spacing: 4
            Layout.fillWidth: true
            Text { textFormat: Text.PlainText; objectName: "title"; text: root.title; font.pixelSize: 17; font.weight: Font.DemiBold; color: HealthKit.text; Layout.fillWidth: true; wrapMode: Text.Wrap }
            Text { textFormat: Text.PlainText; objectName: "text"; text: root.text; font.pixelSize: 13; color: HealthKit.secondaryText; Layout.fillWidth: true; wrapMode: Text.Wrap }
        }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: root.title
}
