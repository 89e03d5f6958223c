import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// One section of the morning card: the small upper-case header with its symbol over a softly
// filled rounded card holding the content (the primary colour at 78 %, 6 % and 7 %, so it follows
// light and dark). A section of stage n comes in once the card's entrance reaches n (0: no stage).
ColumnLayout {
    id: root

    property string title
    property string symbol
    property int stage: 0
    property int shownStage: 6
    default property alias content: holder.data
    readonly property bool reached: stage === 0 || shownStage >= stage

    Layout.fillWidth: true
    spacing: 8
    opacity: reached ? 1 : 0
    transform: Translate { y: root.reached ? 0 : 14; Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } } }
    Behavior on opacity { NumberAnimation { duration: 260 } }

    RowLayout {
        spacing: 6
        Symbol { name: root.symbol; size: 12; color: Theme.alpha(Theme.primary, 0.78) }
        Text {
            objectName: "sectionTitle"
            text: root.title.toUpperCase()
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.bold: true
            color: Theme.alpha(Theme.primary, 0.78)
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: holder.implicitHeight + 20
        radius: 18
        color: Theme.alpha(Theme.primary, 0.06)
        border.width: 1
        border.color: Theme.alpha(Theme.primary, 0.07)
        ColumnLayout {
            id: holder
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 4
        }
    }
}
