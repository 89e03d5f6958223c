// The week window: titled, 640 by 720, kept above the other windows; Return and Escape close it,
// as does Done. One at a time: WeekBriefWindow (C++) closes the last before it opens a new one.
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Mivel.Ui

Window {
    id: window

    property var brief: ({})

    title: "The week ahead"
    width: 640
    height: 720
    minimumWidth: 640
    maximumWidth: 640
    minimumHeight: 720
    maximumHeight: 720
    flags: Qt.Window | Qt.WindowTitleHint | Qt.WindowCloseButtonHint | Qt.WindowStaysOnTopHint
    color: Theme.windowFill
    palette.windowText: Theme.primary
    palette.text: Theme.primary
    palette.window: Theme.windowFill
    palette.base: Theme.groupFill
    palette.button: Theme.groupFill
    palette.buttonText: Theme.primary

    Shortcut {
        sequences: [StandardKey.Cancel, "Return", "Enter"]
        onActivated: window.close()
    }

    WeekBriefView {
        objectName: "view"
        anchors.fill: parent
        brief: window.brief
        onDone: window.close()
    }
}
