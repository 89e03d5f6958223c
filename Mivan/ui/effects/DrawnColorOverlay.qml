import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// What ColorOverlayEffect draws, loaded by it where the renderer draws shader effects.
Effects.ColorOverlay {
    required property Item look

    source: look.source
    color: look.color
}
