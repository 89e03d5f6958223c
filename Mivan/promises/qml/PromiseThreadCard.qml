import QtQuick
import Mivel.Ui
import Mivel.Promises

// The promise card as the panel's thread holds it: inset 14 on a rounded shape of radius 18
// filled with the primary colour at 6 %. There is no `settled` holder here: the card stays,
// showing its note. The chat's item view sets `chat` and `value`.
Item {
    id: root

    property QtObject chat // the conversation the card is shown in; only carried
    property var value: null

    objectName: "promiseThreadCard"
    implicitWidth: card.implicitWidth + 28
    implicitHeight: card.visible ? card.implicitHeight + 28 : 0
    visible: card.visible

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: Theme.alpha(Theme.primary, 0.06)
    }
    PromiseCard {
        id: card
        x: 14
        y: 14
        width: root.width - 28
        chat: root.chat
        value: root.value
        animated: true
    }
}
