import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// What OpacityMaskEffect draws, loaded by it where the renderer draws shader effects.
Effects.OpacityMask {
    required property Item look

    source: look.source
    maskSource: look.maskSource
}
