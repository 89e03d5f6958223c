import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// Makes the item it fills a drop target for local files. While a drag carrying at least one
// local file hovers, `targeted` is true; a drag of anything else (web links, text) is refused
// and leaves it false. A drop hands the local files' paths to `perform` (a function returning
// whether it took them). It draws nothing: the caller draws its highlight from `targeted`.
// Under Design.flat there is no drop target and `targeted` stays false.
Item {
    id: root

    property var perform: null
    readonly property bool targeted: area.containsDrag && area.localPaths.length > 0
    readonly property bool flat: Design.flat

    DropArea {
        id: area
        anchors.fill: parent
        enabled: !root.flat
        keys: ["text/uri-list"]
        property var localPaths: []
        onEntered: drag => {
            localPaths = PageKit.localFiles(drag.urls)
            if (localPaths.length === 0)
                drag.accepted = false
        }
        onExited: localPaths = []
        onDropped: drop => {
            const paths = PageKit.localFiles(drop.urls)
            localPaths = []
            if (paths.length === 0 || typeof root.perform !== "function") {
                drop.accepted = false
                return
            }
            const taken = root.perform(paths) === true
            drop.accepted = taken
            if (taken)
                drop.acceptProposedAction()
        }
    }
}
