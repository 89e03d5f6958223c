#include "healthcoach/supplementlinks.h"

#include "healthstore/healthnumbers.h"

#include <QLocale>

#include <algorithm>

namespace mivel::health {
namespace {

struct Link {
    const char *fragment;
    const char *marker;
};

constexpr Link kLinks[] = {
    {"vitamin d", "vitamin_d"},     {"d3", "vitamin_d"},          {"b12", "vitamin_b12"},   {"cobalamin", "vitamin_b12"},
    {"iron", "ferritin"},           {"ferrous", "ferritin"},      {"folate", "folate"},     {"folic", "folate"},
    {"omega", "triglycerides"},     {"fish oil", "triglycerides"}, {"magnesium", "magnesium"}, {"psyllium", "ldl"},
    {"plant sterol", "ldl"},        {"red yeast", "ldl"},         {"zinc", "testosterone"},
};

constexpr qint64 kEffectAfterSeconds = 1814400; // 21 days

QString folded(const QString &text)
{
    return text.trimmed().toCaseFolded();
}

} // namespace

std::optional<QString> supplementMarker(const QString &name)
{
    const QString lower = name.toLower();
    for (const Link &link : kLinks)
        if (lower.contains(QLatin1String(link.fragment)))
            return QString::fromLatin1(link.marker);
    return std::nullopt;
}

std::optional<QString> supplementEffect(const Supplement &supplement, const QList<LabMarker> &markerHistory,
                                        const QTimeZone &zone, const QLocale &locale)
{
    if (!supplement.marker)
        return std::nullopt;
    const LabMarker *baseline = nullptr;
    const LabMarker *newest = nullptr;
    for (const LabMarker &m : markerHistory) {
        if (m.key != *supplement.marker || !isFinite(m))
            continue;
        if (m.date <= supplement.started && (!baseline || m.date >= baseline->date))
            baseline = &m;
        if (!newest || m.date >= newest->date)
            newest = &m;
    }
    if (!baseline || !newest || supplement.started.secsTo(newest->date) <= kEffectAfterSeconds)
        return std::nullopt;
    return newest->name + u' ' + numberText(baseline->value) + QStringLiteral(" \u2192 ") + numberText(newest->value)
           + QStringLiteral(" since you started it in ")
           + locale.monthName(supplement.started.toTimeZone(zone).date().month(), QLocale::LongFormat);
}

HealthLog doseLog(const Supplement &supplement, const QDateTime &when)
{
    HealthLog log;
    log.kind = QString::fromLatin1(kSupplementLog);
    log.value = 1;
    log.note = supplement.id.toString(QUuid::WithoutBraces);
    log.date = when;
    return log;
}

QList<Supplement> supplementsNamed(const QString &name, const QList<Supplement> &all)
{
    QList<Supplement> found;
    const QString wanted = folded(name);
    if (wanted.isEmpty())
        return found;
    for (const Supplement &s : all)
        if (!s.stopped && folded(s.name) == wanted)
            found << s;
    return found;
}

} // namespace mivel::health
