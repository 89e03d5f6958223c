import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// What DropShadowEffect draws, loaded by it where the renderer draws shader effects.
Effects.DropShadow {
    required property Item look

    source: look.source
    color: look.color
    radius: look.radius
    samples: look.samples
    horizontalOffset: look.horizontalOffset
    verticalOffset: look.verticalOffset
    spread: look.spread
    transparentBorder: look.transparentBorder
}
