#pragma once

#include "app/glass.h"

#include <QColor>

namespace mivel {

// The theme colours of panels and cards: the accent violet and the primary foreground colour
// at the opacities the views use. The primary colour follows the appearance (near-black on
// light, white on dark).
struct ThemeColours {
    [[nodiscard]] static QColor violet();                              // #8B5CF6
    [[nodiscard]] static QColor primary(Appearance appearance);        // full strength
    [[nodiscard]] static QColor ink(Appearance appearance);            // primary at 0.78
    [[nodiscard]] static QColor inkSoft(Appearance appearance);        // 0.58
    [[nodiscard]] static QColor chipFill(Appearance appearance);       // 0.1
    [[nodiscard]] static QColor hoverFill(Appearance appearance);      // 0.09
    [[nodiscard]] static QColor outline(Appearance appearance);        // 0.07
    [[nodiscard]] static QColor softFill(Appearance appearance);       // 0.06
    [[nodiscard]] static QColor primaryAt(Appearance appearance, double opacity);
    [[nodiscard]] static QColor secondary(Appearance appearance);      // secondary labels
    // The ground of an ordinary window (the settings window): light grey on light, near-black on dark.
    [[nodiscard]] static QColor windowFill(Appearance appearance);
    // A grouped form's section on that ground.
    [[nodiscard]] static QColor groupFill(Appearance appearance);
    // The standard green and red of status marks.
    [[nodiscard]] static QColor green(Appearance appearance);
    [[nodiscard]] static QColor red(Appearance appearance);
    // The system orange of warnings and not-ready marks.
    [[nodiscard]] static QColor orange(Appearance appearance);
};

} // namespace mivel
