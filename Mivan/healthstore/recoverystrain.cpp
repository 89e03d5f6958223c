#include "healthstore/recoverystrain.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace mivel::day::estimates {
namespace {

constexpr double kStartingScore = 58;
constexpr double kHrvSpreadFloor = 0.05;
constexpr double kHrvPoints = 14;
constexpr double kRestingSpreadFloor = 1.5;
constexpr double kRestingPoints = 9;
constexpr double kUsualSleep = 7.5;
constexpr double kSleepPoints = 40;
constexpr double kBreathingSpreadFloor = 0.3;
constexpr double kBreathingPoints = 6;
constexpr double kWristTolerance = 0.3;
constexpr double kWristPoints = 20;
constexpr double kOutsideEnergyWeight = 0.125;

using health::MetricKind;

std::optional<double> valueOf(const AppleValues &values, MetricKind kind, qint64 day)
{
    const auto kindIt = values.constFind(int(kind));
    if (kindIt == values.cend())
        return std::nullopt;
    const auto it = kindIt->constFind(day);
    if (it == kindIt->cend())
        return std::nullopt;
    return *it;
}

template <typename Pick>
QList<double> valuesOf(const QList<Morning> &history, Pick pick)
{
    QList<double> out;
    out.reserve(history.size());
    for (const Morning &m : history)
        if (const std::optional<double> v = pick(m))
            out << *v;
    return out;
}

bool finite(const std::optional<double> &v)
{
    return v && std::isfinite(*v);
}

QDateTime dayStartOf(const QDate &date, const QTimeZone &zone)
{
    return date.startOfDay(zone);
}

} // namespace

std::optional<Baseline> baseline(const QList<double> &values)
{
    if (values.size() < kSmallestHistory)
        return std::nullopt;
    double sum = 0;
    for (double v : values) {
        if (!std::isfinite(v))
            return std::nullopt;
        sum += v;
    }
    const double mean = sum / double(values.size());
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return Baseline{mean, std::sqrt(squares / double(values.size() - 1))};
}

std::optional<double> recovery(const Morning &today, const QList<Morning> &history)
{
    double score = kStartingScore;
    bool hrvUsed = false;
    if (finite(today.hrv) && *today.hrv > 0) {
        QList<double> logs;
        for (const Morning &m : history)
            if (finite(m.hrv) && *m.hrv > 0)
                logs << std::log(*m.hrv);
        if (const std::optional<Baseline> b = baseline(logs)) {
            const double z = (std::log(*today.hrv) - b->mean) / std::max(b->deviation, kHrvSpreadFloor);
            score = z < -3 ? 16 : kStartingScore + kHrvPoints * std::min(z, 3.0);
            hrvUsed = true;
        }
    }
    const std::optional<Baseline> resting =
        finite(today.restingHR) ? baseline(valuesOf(history, [](const Morning &m) { return m.restingHR; })) : std::nullopt;
    if (resting) {
        const double z = std::clamp((*today.restingHR - resting->mean) / std::max(resting->deviation, kRestingSpreadFloor),
                                    -3.0, 3.0);
        score -= kRestingPoints * z;
    } else if (!hrvUsed) {
        return std::nullopt;
    }
    if (finite(today.sleep)) {
        const QList<double> sleeps = valuesOf(history, [](const Morning &m) { return m.sleep; });
        double usual = kUsualSleep;
        if (sleeps.size() >= kSmallestHistory) {
            if (const std::optional<Baseline> b = baseline(sleeps))
                usual = std::clamp(b->mean, 6.5, 9.0);
        }
        const double change = *today.sleep / usual - 1;
        if (change >= -0.5)
            score += kSleepPoints * std::min(change, 0.25);
        else
            score -= 20;
    }
    if (finite(today.breathing))
        if (const std::optional<Baseline> b = baseline(valuesOf(history, [](const Morning &m) { return m.breathing; }))) {
            const double z = (*today.breathing - b->mean) / std::max(b->deviation, kBreathingSpreadFloor);
            score -= kBreathingPoints * std::max(z - 1, 0.0);
        }
    if (finite(today.wristTemp))
        if (const std::optional<Baseline> b = baseline(valuesOf(history, [](const Morning &m) { return m.wristTemp; })))
            score -= kWristPoints * std::max(*today.wristTemp - b->mean - kWristTolerance, 0.0);
    if (!std::isfinite(score))
        return std::nullopt;
    if (score < 1)
        return 1.0;
    return std::round(std::min(score, 99.0));
}

std::optional<double> strain(const QList<health::Workout> &workouts, std::optional<double> activeEnergy)
{
    if (activeEnergy && !std::isfinite(*activeEnergy))
        activeEnergy.reset();
    double zoneLoad = 0;
    bool anyZones = false;
    double calories = 0;
    bool anyCalories = false;
    for (const health::Workout &w : workouts) {
        if (w.zones) {
            anyZones = true;
            for (qsizetype i = 0; i < std::min<qsizetype>(5, w.zones->size()); ++i)
                if (std::isfinite((*w.zones)[i]))
                    zoneLoad += (*w.zones)[i] * double(i + 1);
        }
        if (w.calories && std::isfinite(*w.calories)) {
            anyCalories = true;
            calories += *w.calories;
        }
    }
    if (!anyZones && !activeEnergy)
        return std::nullopt;
    const double energy = activeEnergy.value_or(0);
    const double outside = std::max(anyCalories ? energy - calories : energy, 0.0);
    const double load = zoneLoad + kOutsideEnergyWeight * outside;
    if (!(load >= 0))
        return 0.0;
    return std::round(21 * (1 - std::exp(-load / 180)) * 10) / 10;
}

NightsByDay nightsByWakeDay(const QList<health::SleepNight> &nights, const QTimeZone &zone)
{
    NightsByDay out;
    for (const health::SleepNight &night : nights) {
        if (!night.end.isValid())
            continue;
        const qint64 key = dayStartOf(night.end.toTimeZone(zone).date(), zone).toSecsSinceEpoch();
        const auto it = out.constFind(key);
        if (it == out.cend() || night.asleep > it->asleep)
            out.insert(key, night);
    }
    return out;
}

Morning morning(const QDateTime &day, const NightsByDay &nights, const AppleValues &values)
{
    const qint64 key = day.toSecsSinceEpoch();
    Morning m;
    const auto night = nights.constFind(key);
    const bool hasNight = night != nights.cend();
    m.hrv = hasNight && night->hrv ? night->hrv : valueOf(values, MetricKind::Hrv, key);
    m.restingHR = valueOf(values, MetricKind::RestingHR, key);
    m.sleep = valueOf(values, MetricKind::Sleep, key);
    m.breathing = hasNight && night->breathing ? night->breathing : valueOf(values, MetricKind::RespiratoryRate, key);
    m.wristTemp = valueOf(values, MetricKind::WristTemp, key);
    return m;
}

QList<health::DailyMetric> estimate(const QList<QDateTime> &days, const health::HealthData &data, const QTimeZone &zone)
{
    QList<health::DailyMetric> out;
    if (days.isEmpty())
        return out;
    const QString apple = QString::fromLatin1(health::kAppleHealth);
    const QString whoop = QString::fromLatin1(health::kWhoop);

    QList<health::SleepNight> nights;
    for (const health::SleepNight &n : data.nights)
        if (n.source == apple)
            nights << n;
    std::ranges::stable_sort(nights, {}, [](const health::SleepNight &n) { return n.end; });
    // Workouts by the local day they start on, each day's by start.
    QHash<qint64, QList<health::Workout>> workouts;
    {
        QList<health::Workout> sorted;
        for (const health::Workout &w : data.workouts)
            if (w.source == apple && w.start.isValid())
                sorted << w;
        std::ranges::stable_sort(sorted, {}, [](const health::Workout &w) { return w.start; });
        for (const health::Workout &w : std::as_const(sorted))
            workouts[dayStartOf(w.start.toTimeZone(zone).date(), zone).toSecsSinceEpoch()] << w;
    }
    AppleValues values;
    QSet<std::pair<int, qint64>> covered; // WHOOP's kind and day
    for (const health::DailyMetric &m : data.metrics) {
        if (!m.day.isValid())
            continue;
        const qint64 day = m.day.toSecsSinceEpoch();
        if (m.source == apple)
            values[int(m.kind)].insert(day, m.value);
        else if (m.source == whoop)
            covered.insert({int(m.kind), day});
    }
    const NightsByDay byWake = nightsByWakeDay(nights, zone);
    const QString mivel = QString::fromLatin1(health::kMivel);

    QSet<qint64> done;
    for (const QDateTime &at : days) {
        if (!at.isValid())
            continue;
        const QDate date = at.toTimeZone(zone).date();
        const QDateTime d = dayStartOf(date, zone);
        const qint64 key = d.toSecsSinceEpoch();
        if (!d.isValid() || done.contains(key))
            continue;
        done.insert(key);
        if (!covered.contains({int(MetricKind::Recovery), key})) {
            QList<Morning> history;
            history.reserve(kHistoryDays);
            for (int k = 1; k <= kHistoryDays; ++k) {
                const QDateTime before = dayStartOf(date.addDays(-k), zone);
                if (before.isValid())
                    history << morning(before, byWake, values);
            }
            if (const std::optional<double> score = recovery(morning(d, byWake, values), history))
                out << health::DailyMetric{d, MetricKind::Recovery, *score, mivel};
        }
        if (!covered.contains({int(MetricKind::Strain), key}))
            if (const std::optional<double> s = strain(workouts.value(key), valueOf(values, MetricKind::ActiveEnergy, key)))
                out << health::DailyMetric{d, MetricKind::Strain, *s, mivel};
    }
    return out;
}

std::expected<health::Merged, QString> fill(const QList<QDateTime> &days, health::HealthStore &store)
{
    if (days.isEmpty())
        return health::Merged{};
    // One short hold of the lock: the lists are shared, not copied, until the store changes them.
    const health::HealthData data = store.data();
    const QList<health::DailyMetric> found = estimate(days, data, store.zone());
    if (found.isEmpty())
        return health::Merged{};
    return store.change([&found](health::HealthEdit &edit) { return edit.addMetrics(found); });
}

} // namespace mivel::day::estimates
