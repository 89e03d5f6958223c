import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// A card saying something is on its way: a spinner and `text`.
PageCard {
    id: root

    property string text

    radius: 18
    padding: 18
    implicitWidth: row.implicitWidth + 36
    implicitHeight: row.implicitHeight + 36
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: row
        spacing: 12
        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            size: 14
            color: PageKit.white(0.7)
        }
        SizedText {
            objectName: "loadingText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            size: 13.5
            weight: Font.Medium
            color: PageKit.white(0.6)
        }
    }
}
