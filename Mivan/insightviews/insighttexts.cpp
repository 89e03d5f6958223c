#include "insightviews/insighttexts.h"

#include "app/clocktext.h"
#include "healthcoach/estimates.h"
#include "healthcoach/linkwording.h"

#include <algorithm>
#include <cmath>

namespace mivel::insights {
namespace {

// Halves away from zero, as text; never through an integer cast of a value that isn't finite.
QString whole(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("\u2014");
    return QString::number(std::round(value), 'f', 0).replace(QStringLiteral("-0"), QStringLiteral("0"));
}

} // namespace

QString featureValueText(DayFeature feature, double value, const QLocale &locale, const TripClock &clock)
{
    if (!std::isfinite(value))
        return QStringLiteral("\u2014");
    switch (feature) {
    case DayFeature::Recovery:
        return whole(value);
    case DayFeature::Hrv:
        return whole(value) + QStringLiteral(" ms");
    case DayFeature::RestingHR:
        return whole(value) + QStringLiteral(" bpm");
    case DayFeature::Sleep:
    case DayFeature::DeepSleep:
    case DayFeature::RemSleep:
    case DayFeature::Focus:
        return health::hoursDeltaText(value);
    case DayFeature::Bedtime: {
        // Minutes rounded first, so 23.995 h is midnight, not 23:00.
        const qint64 minutes = ((std::llround(value * 60) % 1440) + 1440) % 1440;
        TripClock utc = clock;
        utc.zone = QTimeZone::utc();
        return clockText(QDateTime(QDate(2001, 1, 1), QTime(int(minutes / 60), int(minutes % 60)), QTimeZone::utc()), utc);
    }
    case DayFeature::Steps:
        return locale.toString(std::round(value / 100.0) * 100.0, 'f', 0);
    case DayFeature::Caffeine:
        return whole(value) + QStringLiteral(" mg");
    case DayFeature::GlucoseSpread:
        return QStringLiteral("\u00b1") + whole(value);
    case DayFeature::EatingOut:
    case DayFeature::Delivery:
        return whole(value * 100) + u'%';
    default:
        return QString::asprintf("%.1f", value);
    }
}

QString sectionSubtitle(int recordedDays)
{
    if (recordedDays <= 0)
        return QStringLiteral("From your own days \u00b7 stays on this computer");
    return QStringLiteral("From %1 days of yours \u00b7 stays on this computer").arg(recordedDays);
}

QString learningText(int recordedDays)
{
    return QStringLiteral("%1 of %2 days").arg(std::clamp(recordedDays, 0, kLearningDays)).arg(kLearningDays);
}

double learningProgress(int recordedDays)
{
    return std::clamp(double(recordedDays) / kLearningDays, 0.0, 1.0);
}

QColor findingTint(std::optional<bool> good)
{
    if (!good)
        return QColor(QLatin1String(tint::kAccent));
    return QColor(QLatin1String(*good ? tint::kGood : tint::kCaution));
}

QColor forecastTint(int value)
{
    if (value >= 67)
        return QColor(QLatin1String(tint::kGood));
    if (value < 34)
        return QColor(QLatin1String(tint::kBad));
    return QColor(QLatin1String(tint::kCaution));
}

double barShare(double mean, double withMean, double withoutMean)
{
    const double scale = std::max({withMean, withoutMean, 1e-9});
    if (!std::isfinite(mean) || !std::isfinite(scale))
        return 0;
    return std::clamp(mean / scale, 0.0, 1.0);
}

SleepFigures sleepFigures(double need, double debt, const QDateTime &now, const TripClock &clock)
{
    SleepFigures figures;
    figures.need = std::isfinite(need) ? day::sleepHoursText(need) : QStringLiteral("\u2014");
    const bool none = !std::isfinite(debt) || debt < 0.25;
    figures.debt = none ? QStringLiteral("None") : day::sleepHoursText(debt);
    figures.debtHigh = !none && debt >= 3;
    day::EveningInputs inputs;
    if (std::isfinite(need) && std::isfinite(debt))
        inputs.sleep = day::SleepNeed{need, debt};
    const brief::Evening tonight = day::evening(inputs, now, clock);
    figures.bedtime = QStringLiteral("In bed by ") + clockText(tonight.bedtime, clock) + QStringLiteral(" tonight");
    figures.reason = QStringLiteral("For ") + tonight.reason + u'.';
    return figures;
}

} // namespace mivel::insights
