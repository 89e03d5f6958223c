import QtQuick
import Mivel.Ui
import Mivel.LifeCards

// A card's title with an optional note at the right end; both shown verbatim.
Item {
    id: root

    property string title
    property string note

    implicitHeight: Math.max(titleText.implicitHeight, noteText.implicitHeight)

    WhiteTitle {
        id: titleText
        objectName: "title"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width - (noteText.visible ? noteText.implicitWidth + 8 : 0))
        text: root.title
    }

    SizedText {
        id: noteText
        objectName: "note"
        visible: root.note.length > 0
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.note
        size: 13.5
        color: LifeLook.whiteAt(0.4)
        maximumLineCount: 1
    }
}
