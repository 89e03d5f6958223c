#include "ui/sectionart.h"

#include <algorithm>
#include <iterator>

namespace mivel {

namespace {

struct SectionLook {
    const char *name;
    const char *image;
    const char *tint;
};

constexpr SectionLook kLooks[] = {
    {"today", "SectionToday", "#F59E0B"}, {"health", "SectionHealth", "#EF4444"},
    {"work", "SectionWork", "#0EA5E9"},   {"life", "SectionLife", "#10B981"},
    {"trips", "SectionTrips", "#EC4899"}, {"mac", "SectionMac", "#6366F1"},
    {"home", "SectionHome", "#F97316"},
};

const SectionLook *look(const QString &section)
{
    const auto *it = std::find_if(std::begin(kLooks), std::end(kLooks),
                                  [&](const SectionLook &l) { return section == QLatin1String(l.name); });
    return it == std::end(kLooks) ? nullptr : it;
}

} // namespace

std::optional<QString> SectionArt::imageName(const QString &section)
{
    if (const SectionLook *l = look(section))
        return QString::fromLatin1(l->image);
    return std::nullopt;
}

std::optional<QString> SectionArt::tintHex(const QString &section)
{
    if (const SectionLook *l = look(section))
        return QString::fromLatin1(l->tint);
    return std::nullopt;
}

QPointF SectionArt::tilt(QPointF point, double height)
{
    const double h = std::max(height, 1.0);
    return {point.x() / h - 0.5, point.y() / h - 0.5};
}

QPointF SectionArt::angles(QPointF tilt, bool reduceMotion)
{
    if (reduceMotion)
        return {0, 0};
    return {tilt.x() * 24, -tilt.y() * 24};
}

SectionArt::SheenStops SectionArt::sheen(QPointF tilt)
{
    const double w = 0.4 * tilt.x();
    return {0.30 + w, 0.45 + w, 0.60 + w};
}

} // namespace mivel
