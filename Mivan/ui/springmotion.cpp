#include "ui/springmotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mivel {

namespace {

constexpr double kSettled = 0.005;

// The peak of OutBack with parameter s: f(t) = u^2((s + 1)u + s) + 1, u = t - 1, is highest at
// u = -2s / (3(s + 1)), where it overshoots by 4 s^3 / (27 (s + 1)^2).
double outBackPeak(double s)
{
    return 4 * s * s * s / (27 * (s + 1) * (s + 1));
}

} // namespace

double SpringMotion::overshootFraction(double dampingFraction)
{
    const double z = std::clamp(dampingFraction, 0.0, 1.0);
    if (z >= 1)
        return 0;
    return std::exp(-std::numbers::pi * z / std::sqrt(1 - z * z));
}

double SpringMotion::outBackParameter(double fraction)
{
    if (fraction <= 0)
        return 0;
    double lo = 0, hi = 50;
    for (int i = 0; i < 100; ++i) {
        const double mid = (lo + hi) / 2;
        (outBackPeak(mid) < fraction ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

SpringMotion SpringMotion::of(double response, double dampingFraction)
{
    const double r = std::max(response, 0.01);
    const double z = std::clamp(dampingFraction, 0.01, 1.0);
    const double omega = 2 * std::numbers::pi / r;
    double seconds = 0;
    if (z < 1) {
        // The envelope e^(-z w t) falls below half a percent.
        seconds = std::log(1 / kSettled) / (z * omega);
    } else {
        // Critically damped: (1 + w t) e^(-w t) falls below half a percent at w t = 7.43.
        double x = 1;
        for (int i = 0; i < 60 && (1 + x) * std::exp(-x) > kSettled; ++i)
            x += 0.25;
        double lo = x - 0.25, hi = x;
        for (int i = 0; i < 50; ++i) {
            const double mid = (lo + hi) / 2;
            ((1 + mid) * std::exp(-mid) > kSettled ? lo : hi) = mid;
        }
        seconds = hi / omega; // damping above 1 is treated as 1
    }
    SpringMotion motion;
    motion.durationMs = int(std::lround(seconds * 1000));
    const double over = overshootFraction(dampingFraction);
    // A swing under a tenth of a percent can't be seen: ease out without bouncing.
    if (over > 0.001) {
        motion.easing = QEasingCurve::OutBack;
        motion.overshoot = outBackParameter(over);
    }
    return motion;
}

} // namespace mivel
