// The source line under a daily number (healthsources.h), apart from the pure rules: it reads the
// store's per-day choice.
#include "healthstore/healthsources.h"

#include "app/skeletondate.h"
#include "healthstore/healthstore.h"

namespace mivel::health::sources {

std::optional<QString> label(const DailyMetric &metric, const HealthStore &store, const QDateTime &now,
                             const QLocale &locale, HourCycle clockHours)
{
    if (isSummedAcrossSources(metric.kind) || metric.source == QLatin1String(kSeveral))
        return std::nullopt;
    const QString name = canonical(metric.source);
    QString text = name;
    if (const std::optional<SourceCategory> category = categoryOf(metric.kind)) {
        const std::shared_ptr<const Chosen> chosen = store.chosen(now);
        const auto primary = chosen ? chosen->primaries.find(*category) : Primaries::const_iterator();
        if (chosen && primary != chosen->primaries.end() && canonical(primary->second) != name)
            text += QStringLiteral(" \u2014 ") + canonical(primary->second) + QStringLiteral(" had nothing that day");
    }
    if (const std::optional<QDateTime> through = store.countedThrough(metric))
        text += QStringLiteral(" \u00B7 until ")
                + clockText(through->toTimeZone(store.zone()).time(), locale, clockHours);
    return text;
}

} // namespace mivel::health::sources
