import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// What GlowEffect draws, loaded by it where the renderer draws shader effects.
Effects.Glow {
    required property Item look

    source: look.source
    color: look.color
    radius: look.radius
    samples: look.samples
    spread: look.spread
    transparentBorder: look.transparentBorder
}
