import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// What FastBlurEffect draws, loaded by it where the renderer draws shader effects.
Effects.FastBlur {
    required property Item look

    source: look.source
    radius: look.radius
    transparentBorder: look.transparentBorder
}
