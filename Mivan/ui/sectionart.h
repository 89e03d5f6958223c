#pragma once

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace mivel {

// The header illustration of a dashboard section: which picture, which glow, and how it tilts
// toward the pointer.
struct SectionArt {
    // The sections in dashboard order, with their lower-case raw names.
    static constexpr const char *kSections[] = {"today", "health", "work", "life", "trips", "mac", "home"};

    // "SectionToday" ... "SectionHome"; none for a name that is not a section.
    [[nodiscard]] static std::optional<QString> imageName(const QString &section);
    // The section's tint as hex text ("#F59E0B" for today ...); none for an unknown name.
    [[nodiscard]] static std::optional<QString> tintHex(const QString &section);

    // The pointer at `point` in the art's own coordinates, as an offset from the picture's
    // centre in picture heights: (x / h - 0.5, y / h - 0.5) with h = max(height, 1). Both
    // coordinates are divided by the height, so a wide picture tilts further at its sides.
    [[nodiscard]] static QPointF tilt(QPointF point, double height);
    // The two rotation angles in degrees: about the vertical axis tilt.x * 24, about the
    // horizontal axis -tilt.y * 24; both 0 with reduced motion.
    [[nodiscard]] static QPointF angles(QPointF tilt, bool reduceMotion);
    // Where the sheen's three stops sit along the diagonal: 0.30, 0.45 and 0.60, each moved by
    // 0.4 * tilt.x.
    struct SheenStops {
        double start, peak, end;
    };
    [[nodiscard]] static SheenStops sheen(QPointF tilt);
    // The sheen shows only while the pointer is off the picture's exact centre.
    [[nodiscard]] static bool sheenVisible(QPointF tilt) { return !tilt.isNull(); }
};

} // namespace mivel
