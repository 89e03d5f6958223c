import QtQuick

// A part of the panel made from its file the first time it shows, and kept: until then neither
// the part nor the types it uses are loaded. `initial` holds the properties it is made with.
Loader {
    id: loader

    property bool shown: false
    // A file beside this one, or a full address.
    property string file
    property var initial: ({})

    visible: shown
    onShownChanged: make()
    Component.onCompleted: make()

    function make() {
        if (shown && loader.source.toString() === "")
            loader.setSource(Qt.resolvedUrl(file), initial)
    }
}
