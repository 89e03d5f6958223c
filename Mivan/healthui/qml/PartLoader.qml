import QtQuick

// One part of the health page, made between frames (asynchronously): when it is first shown, or
// before that in the background once `rest` turns true. A part picked while it is still being
// made keeps being made between frames (`waiting` meanwhile: the page holds its place), never
// finished in one long frame; a part once made stays.
Loader {
    id: root

    property bool showing: false
    property bool rest: false
    property bool made: false
    // Shown, but still being made.
    readonly property bool waiting: showing && item === null
    // Made (or given up on): the next part in the background may start.
    readonly property bool settled: status === Loader.Ready || status === Loader.Error

    // Begun, it goes on (and stays) whatever `rest` does after.
    onShowingChanged: if (showing) made = true
    onRestChanged: if (rest) made = true
    Component.onCompleted: if (showing || rest) made = true
    active: made || showing || rest
    asynchronous: true
}
