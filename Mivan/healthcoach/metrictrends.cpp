#include "healthcoach/metrictrends.h"

namespace mivel::health {

MetricFamily family(MetricKind kind)
{
    using K = MetricKind;
    switch (kind) {
    case K::Sleep: case K::DeepSleep: case K::RemSleep: case K::Bedtime: case K::BreathingDisturbances:
    case K::SleepEfficiency: case K::Wakeups: case K::LightSleep: case K::SleepPerformance:
    case K::SleepConsistency: case K::SleepNeed: case K::AwakeSleep:
        return MetricFamily::Sleep;
    case K::Recovery: case K::Hrv: case K::RestingHR: case K::Spo2: case K::Vo2max: case K::RespiratoryRate:
    case K::WalkingHR: case K::HrRecovery: case K::SleepHR: case K::DayHR:
        return MetricFamily::Heart;
    case K::Strain: case K::Steps: case K::ActiveEnergy: case K::Exercise: case K::Flights:
    case K::StandMinutes: case K::Daylight: case K::BasalEnergy: case K::TotalEnergy:
        return MetricFamily::Activity;
    case K::Weight: case K::BodyFat: case K::Water: case K::Caffeine: case K::Mindful: case K::WristTemp:
    case K::Glucose: case K::Mood:
        return MetricFamily::Body;
    }
    return MetricFamily::Body;
}

QString rawValue(MetricFamily family)
{
    switch (family) {
    case MetricFamily::Sleep: return QStringLiteral("sleep");
    case MetricFamily::Heart: return QStringLiteral("heart");
    case MetricFamily::Activity: return QStringLiteral("activity");
    case MetricFamily::Body: return QStringLiteral("body");
    }
    return {};
}

QString colourHex(MetricFamily family, bool dark)
{
    switch (family) {
    case MetricFamily::Sleep: return dark ? QStringLiteral("#6366F1") : QStringLiteral("#4F46E5");
    case MetricFamily::Heart: return QStringLiteral("#E11D48");
    case MetricFamily::Activity: return QStringLiteral("#0D9488");
    case MetricFamily::Body: return QStringLiteral("#D97706");
    }
    return {};
}

std::optional<bool> higherIsBetter(MetricKind kind)
{
    using K = MetricKind;
    switch (kind) {
    case K::Recovery: case K::Hrv: case K::Sleep: case K::Steps: case K::Spo2: case K::Vo2max:
    case K::ActiveEnergy: case K::Exercise: case K::Water: case K::Mindful: case K::DeepSleep: case K::RemSleep:
    case K::Mood: case K::HrRecovery: case K::Flights: case K::StandMinutes: case K::Daylight:
    case K::SleepEfficiency: case K::SleepPerformance: case K::SleepConsistency:
        return true;
    case K::RestingHR: case K::WalkingHR: case K::BreathingDisturbances: case K::SleepHR: case K::Wakeups:
    case K::AwakeSleep:
        return false;
    default:
        return std::nullopt;
    }
}

Trend trendOf(const QList<DailyMetric> &values, MetricKind kind, const std::optional<DayRange> &range, int window,
              const QTimeZone &zone)
{
    QList<Trend::Entry> entries;
    entries.reserve(values.size());
    for (const DailyMetric &m : values)
        entries << Trend::Entry{m.day, m.value};
    return Trend::make(std::move(entries), range, higherIsBetter(kind), window, zone);
}

} // namespace mivel::health
