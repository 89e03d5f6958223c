import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// What RectangularGlowEffect draws, loaded by it where the renderer draws shader effects.
Effects.RectangularGlow {
    required property Item look

    glowRadius: look.glowRadius
    spread: look.spread
    cornerRadius: look.cornerRadius
    color: look.color
}
