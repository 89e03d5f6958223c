pragma Singleton
import QtQuick

// The shared colours of the card views: the accent, the system colours, and the primary label
// colour at the fixed opacities of secondary text, faint text, fills and borders, so they follow
// the light and dark appearance.
QtObject {
    readonly property SystemPalette palette: SystemPalette { colorGroup: SystemPalette.Active }

    readonly property color accent: "#8B5CF6"
    readonly property color red: "#FF3B30"
    readonly property color orange: "#FF9500"
    readonly property color green: "#34C759"

    readonly property color primary: palette.windowText
    readonly property color secondaryText: faded(0.78)
    readonly property color faintText: faded(0.58)
    readonly property color barTrack: faded(0.10)
    readonly property color hoveredFill: faded(0.09)
    readonly property color hairline: faded(0.07)
    readonly property color cardFill: faded(0.06)

    function faded(opacity) {
        return Qt.rgba(primary.r, primary.g, primary.b, opacity)
    }
    function tinted(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }
}
