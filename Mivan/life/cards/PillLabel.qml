import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// The small pill label of the bento's compact menus: the title and a chevron on a faint pill,
// the pill its hit area.
Item {
    id: root

    property string title
    signal clicked()

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 10

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: LifeLook.whiteAt(0.07)
        border.width: 1
        border.color: LifeLook.whiteAt(0.06)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        SizedText {
            objectName: "pillTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: root.title
            size: 12.5
            color: LifeLook.whiteAt(0.7)
            maximumLineCount: 1
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 8.5
            color: LifeLook.whiteAt(0.7)
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: root.title
    Accessible.onPressAction: root.clicked()
}
