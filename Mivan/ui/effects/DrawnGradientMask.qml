import QtQuick
import Qt5Compat.GraphicalEffects as Effects

// What GradientMaskEffect draws, loaded by it where the renderer draws shader effects.
Effects.OpacityMask {
    id: mask

    required property Item look

    source: Effects.LinearGradient {
        width: mask.width
        height: mask.height
        start: mask.look.start
        end: mask.look.end
        gradient: mask.look.gradient
    }
    maskSource: look.maskSource
}
