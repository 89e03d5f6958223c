import QtQuick

// The side chat's keys for the window that hosts it: Ctrl+J opens or closes the drawer and,
// while it is open, Escape closes it.
Item {
    id: root

    property QtObject side

    Shortcut {
        objectName: "toggleKey"
        sequence: "Ctrl+J"
        enabled: root.side !== null
        onActivated: root.side.toggle()
    }
    Shortcut {
        objectName: "closeKey"
        sequence: "Esc"
        enabled: root.side !== null && root.side.open
        onActivated: root.side.close()
    }
}
