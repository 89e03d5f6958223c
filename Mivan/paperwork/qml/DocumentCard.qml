import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Paperwork

// One small card of the car and home section (a job or a paper): the symbol on its tinted
// badge (red while `urgent`), the title, the second line, and the trailing controls given as
// children of `trailing`.
HealthCard {
    id: root

    property string symbol
    property string title
    property string line
    property bool urgent: false
    property color tint: PaperworkLook.red
    default property alias trailing: controls.data
    readonly property color shade: urgent ? tint : HealthKit.secondaryText

    radius: 16
    padding: 12
    Accessible.role: Accessible.Grouping
    Accessible.name: root.title
    Accessible.description: root.line
    // the life page is drawn dark
    dark: true

    RowLayout {
        width: root.contentWidth
        spacing: 12

        Rectangle {
            implicitWidth: 32
            implicitHeight: 32
            radius: 9
            color: Theme.alpha(root.shade, 0.13)
            Symbol {
                anchors.centerIn: parent
                name: root.symbol
                size: 14
                font.weight: Font.DemiBold
                color: root.shade
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            SizedText {
                objectName: "upkeepTitle"
                Layout.fillWidth: true
                text: root.title
                size: 13.5
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
                color: HealthKit.text
            }
            SizedText {
                objectName: "upkeepLine"
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.line
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                maximumLineCount: 2
                size: 11.5
                color: root.urgent ? root.tint : HealthKit.secondaryText
            }
        }
        Item { Layout.minimumWidth: 6; Layout.fillWidth: false; implicitWidth: 6 }
        Row {
            id: controls
            spacing: 6
        }
    }
}
