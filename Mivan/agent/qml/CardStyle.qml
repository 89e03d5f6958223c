pragma Singleton
import QtQuick
import Mivel.Ui

// The shared colours of the card views: the accent, the system colours, and the primary label
// colour at the fixed opacities of secondary text, faint text, fills and borders. They come from
// the UI kit's Theme, which follows the desktop's light or dark setting (the settings portal):
// Qt's own palette stays light on many Linux desktops even when they are dark.
QtObject {
    readonly property color accent: Theme.violet
    readonly property color red: Theme.red
    readonly property color orange: Theme.orange
    readonly property color green: Theme.green

    readonly property color primary: Theme.primary
    readonly property color secondaryText: faded(0.78)
    readonly property color faintText: faded(0.58)
    readonly property color barTrack: faded(0.10)
    readonly property color hoveredFill: faded(0.09)
    readonly property color hairline: faded(0.07)
    readonly property color cardFill: faded(0.06)

    function faded(opacity) {
        return Theme.alpha(primary, opacity)
    }
    function tinted(color, opacity) {
        return Theme.alpha(color, opacity)
    }
}
