#pragma once

#include <QColor>

namespace mivel {

// The colours the dark pages share.
struct DashboardColours {
    // Fine, rising, plenty of time left: #30D158.
    [[nodiscard]] static const QColor &statusGreen();
    // Caution, due soon: #FF9F0A.
    [[nodiscard]] static const QColor &statusAmber();
    // Bad, overdue, failing: #FF453A.
    [[nodiscard]] static const QColor &statusRed();

    // The colour a fraction `f` of the way from `a` to `b`, mixed linearly in sRGB; `f` is
    // clamped to 0...1 (not a number counts as 0) and the result is opaque.
    [[nodiscard]] static QColor blend(const QColor &a, const QColor &b, double f);
};

} // namespace mivel
