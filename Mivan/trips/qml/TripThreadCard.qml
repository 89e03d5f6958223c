import QtQuick
import Mivel.Ui
import Mivel.Trips

// The trip card as the panel's thread holds it: inset 14 on a rounded shape of radius 18 filled
// with the primary colour at 6 %. The chat's item view sets `chat` and `value`.
Item {
    id: root

    property QtObject chat // the conversation the card is shown in; only carried
    property var value: null

    objectName: "tripThreadCard"
    implicitWidth: card.implicitWidth + 28
    // By the card's value, not by the card's own visibility, which reads false while this holder
    // is hidden: the item view sets the value only after making the holder.
    implicitHeight: card.model.valid ? card.implicitHeight + 28 : 0
    visible: card.model.valid

    Rectangle {
        objectName: "tripThreadPanel"
        anchors.fill: parent
        radius: 18
        color: Theme.alpha(Theme.primary, 0.06)
    }
    TripCard {
        id: card
        x: 14
        y: 14
        width: root.width - 28
        chat: root.chat
        value: root.value
    }
}
