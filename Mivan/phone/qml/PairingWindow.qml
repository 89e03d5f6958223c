// The pairing window, 460 by 600: a PairingView over the area's PairingWindowModel. However it
// closes (Done, the title bar, Escape), the model hears it and the code stops working.
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Mivel.Ui

Window {
    id: window

    property var model: null

    title: "Pair Phone"
    width: 460
    height: 600
    minimumWidth: 460
    maximumWidth: 460
    minimumHeight: 600
    maximumHeight: 600
    flags: Qt.Dialog | Qt.WindowTitleHint | Qt.WindowCloseButtonHint
    color: Theme.windowFill
    palette.windowText: Theme.primary
    palette.text: Theme.primary
    palette.window: Theme.windowFill
    palette.base: Theme.groupFill
    palette.button: Theme.groupFill
    palette.buttonText: Theme.primary
    palette.highlight: Theme.violet
    palette.highlightedText: Theme.onAccent

    onClosing: if (window.model) window.model.close()

    Shortcut {
        sequences: [StandardKey.Cancel]
        onActivated: window.close()
    }

    PairingView {
        anchors.fill: parent
        model: window.model
        onDone: window.close()
    }
}
