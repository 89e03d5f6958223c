import QtQuick
import QtQuick.Window
import Mivel.Ui

// The morning window: a frameless tool window kept above the others over the screen's free area
// (`panelX` … `panelHeight`), the card centred in it and raised a little. With a compositor the
// window is clear around the card; without one it is the card's own size with an opaque fill.
// Esc and the close button close it through the card; the fade is the content's.
Window {
    id: win

    property QtObject card: null
    property bool transparent: false
    property bool openPlan: false
    property int panelX: 0
    property int panelY: 0
    property int panelWidth: 660
    property int panelHeight: 600
    property bool fading: false

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: transparent ? "transparent" : Theme.windowFill
    title: card && card.evening ? "Tonight" : "Your day"
    x: transparent ? panelX : panelX + (panelWidth - view.implicitWidth) / 2
    y: transparent ? panelY : panelY + (card ? card.placeTop : 20)
    width: transparent ? panelWidth : view.implicitWidth
    height: transparent ? panelHeight : view.cardHeight

    Item {
        id: holder
        anchors.fill: parent
        opacity: win.fading ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.InQuad } }
        focus: true
        Keys.onEscapePressed: if (win.card) win.card.close()

        // Drags move the window.
        DragHandler {
            target: null
            onActiveChanged: if (active) win.startSystemMove()
        }

        MorningView {
            id: view
            objectName: "morningView"
            card: win.card
            opaque: !win.transparent
            openPlan: win.openPlan
            cardTop: win.card ? win.card.placeTop : 20
            maxHeight: win.card ? win.card.placeMaxHeight : win.panelHeight - 40
            // Without a compositor the window is the card: the card follows the size it is
            // given, so a window the desktop makes larger or smaller is filled, never cut.
            x: win.transparent ? (parent.width - width) / 2 : 0
            y: win.transparent ? cardTop : 0
            width: win.transparent ? implicitWidth : win.width
            height: win.transparent ? cardHeight : win.height
            onCloseRequested: if (win.card) win.card.close()
            onContentHeightChanged: if (win.card) win.card.measured(contentHeight)
            Component.onCompleted: if (win.card) win.card.measured(contentHeight)
        }
    }
}
