import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health

// A section heading: a tinted badge with the symbol's outline form, the title and a one-line
// detail beside it.
RowLayout {
    id: root

    property string title
    property string detail
    property string symbol
    property color tint: HealthKit.accent
    // The title's and the detail's ink: the dark page's unless a light page gives its own.
    property color ink: HealthKit.text
    property color detailInk: HealthKit.secondaryText

    spacing: 11

    Rectangle {
        objectName: "badge"
        implicitWidth: 30
        implicitHeight: 30
        radius: 9
        color: Theme.alpha(root.tint, 0.12)
        border.width: 1
        border.color: Theme.alpha(root.tint, 0.28)
        layer.enabled: Appearance.effects && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: GlowEffect { color: Theme.alpha(root.tint, 0.35); radius: 8; samples: 17; transparentBorder: true }
        Symbol {
            objectName: "symbol"
            anchors.centerIn: parent
            name: HealthKit.outlineSymbol(root.symbol)
            size: 13
            font.weight: Font.Medium
            color: root.tint
        }
    }

    Row {
        spacing: 10
        Layout.fillWidth: true
        Text {
            textFormat: Text.PlainText
            id: titleText
            objectName: "title"
            text: root.title
            font.pixelSize: 19
            font.weight: Font.DemiBold
            font.letterSpacing: -0.3
            color: root.ink
            Accessible.role: Accessible.Heading
            Accessible.name: root.title
        }
        Text {
            textFormat: Text.PlainText
            objectName: "detail"
            visible: text !== ""
            anchors.baseline: titleText.baseline
            text: root.detail
            font.pixelSize: 13
            color: root.detailInk
            maximumLineCount: 1
            elide: Text.ElideRight
            width: Math.min(implicitWidth, Math.max(0, root.width - 41 - titleText.width - 10))
            CutTip {}
        }
    }
}
