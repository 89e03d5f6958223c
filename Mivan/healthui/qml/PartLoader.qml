import QtQuick

// One part of the health page, made when it is first shown, or before that in the background
// (asynchronously, between frames) once `rest` turns true; a part picked while still being made
// is finished at once, and a part once made stays.
Loader {
    id: root

    property bool showing: false
    property bool rest: false
    property bool made: false

    onShowingChanged: if (showing) made = true
    Component.onCompleted: if (showing) made = true
    active: made || showing || rest
    asynchronous: !showing
}
