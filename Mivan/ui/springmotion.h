#pragma once

#include <QEasingCurve>

namespace mivel {

// A spring given as response (seconds, roughly the period) and damping fraction (1 = no
// bounce), turned into a timed animation the views can run: how long until it settles within
// half a percent, and an easing curve that overshoots as far as the spring would.
struct SpringMotion {
    int durationMs = 0;
    QEasingCurve::Type easing = QEasingCurve::OutCubic;
    double overshoot = 0; // the OutBack curve's parameter; 0 for a spring that doesn't bounce

    [[nodiscard]] static SpringMotion of(double response, double dampingFraction);

    // How far past its target a spring with this damping swings, as a fraction of the way.
    [[nodiscard]] static double overshootFraction(double dampingFraction);
    // The OutBack parameter whose curve peaks at 1 + `fraction`.
    [[nodiscard]] static double outBackParameter(double fraction);
};

} // namespace mivel
