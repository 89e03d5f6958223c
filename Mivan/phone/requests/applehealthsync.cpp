#include "phone/requests/applehealthsync.h"

#include "healthstore/healthstore.h"
#include "wearables/wearablevalues.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace mivel::health::AppleHealthSync {

namespace {

// The names a batch day's values go by: each the key of the kind it becomes.
constexpr std::array<MetricKind, 21> kValueKinds{
    MetricKind::Steps,     MetricKind::ActiveEnergy, MetricKind::Exercise,     MetricKind::RestingHR,
    MetricKind::Hrv,       MetricKind::RespiratoryRate, MetricKind::Spo2,      MetricKind::Vo2max,
    MetricKind::Weight,    MetricKind::BodyFat,      MetricKind::Water,        MetricKind::Caffeine,
    MetricKind::Mindful,   MetricKind::WristTemp,    MetricKind::WalkingHR,    MetricKind::HrRecovery,
    MetricKind::Flights,   MetricKind::StandMinutes, MetricKind::Daylight,     MetricKind::BasalEnergy,
    MetricKind::BreathingDisturbances};

std::optional<MetricKind> valueKind(const QString &name)
{
    const std::optional<MetricKind> kind = metricKindFromKey(name);
    if (!kind || std::find(kValueKinds.begin(), kValueKinds.end(), *kind) == kValueKinds.end())
        return std::nullopt;
    return kind;
}

// Whole numbers for counts, minutes, energy and the sleep figures given in whole units; two
// decimals for the rest.
double roundedFor(MetricKind kind, double value)
{
    switch (kind) {
    case MetricKind::Steps:
    case MetricKind::ActiveEnergy:
    case MetricKind::Exercise:
    case MetricKind::Water:
    case MetricKind::Caffeine:
    case MetricKind::Mindful:
    case MetricKind::Flights:
    case MetricKind::StandMinutes:
    case MetricKind::Daylight:
    case MetricKind::BasalEnergy:
    case MetricKind::SleepEfficiency:
    case MetricKind::SleepHR:
    case MetricKind::Wakeups:
        return wearables::rounded(value, 1).value_or(value);
    default:
        return wearables::rounded(value, 100).value_or(value);
    }
}

DailyMetric metric(const QDateTime &day, MetricKind kind, double value)
{
    return DailyMetric{day, kind, roundedFor(kind, value), QString::fromLatin1(kAppleHealth)};
}

bool keptReading(const phone::HealthBatch::Reading &r)
{
    if (!std::isfinite(r.value))
        return false;
    if (r.kind == QLatin1String(kGlucoseReading))
        return r.value >= 20 && r.value <= 700;
    if (r.kind == QLatin1String(kBloodPressureReading))
        return r.value >= 50 && r.value <= 260 && r.second && std::isfinite(*r.second) && r.value > *r.second
               && *r.second >= 25 && *r.second <= 160;
    return r.value >= 1 && r.value <= 4; // menstruation
}

bool readingKind(const QString &kind)
{
    return kind == QLatin1String(kGlucoseReading) || kind == QLatin1String(kBloodPressureReading)
           || kind == QLatin1String(kMenstruationReading);
}

} // namespace

QString Summary::text() const
{
    QString out = QStringLiteral("%1 days, %2 values, %3 readings, %4 nights, %5 workouts")
                      .arg(days)
                      .arg(values)
                      .arg(readings)
                      .arg(nights)
                      .arg(workouts);
    if (dropped >= 1)
        out += QStringLiteral(", %1 left out").arg(dropped);
    return out;
}

Workout workout(const phone::HealthBatch::Workout &w)
{
    Workout out;
    const QDateTime start = w.start.toDateTime();
    out.id = QStringLiteral("Apple Health:%1").arg(qint64(std::floor(w.start.seconds)));
    out.sport = w.activity;
    out.start = start;
    out.end = w.end.toDateTime();
    out.source = QString::fromLatin1(kAppleHealth);
    out.averageHR = w.avgHR;
    out.maxHR = w.maxHR;
    out.calories = w.kcal;
    out.distance = w.distance;
    if (w.zones && w.zones->size() == 5
        && std::all_of(w.zones->begin(), w.zones->end(), [](double z) { return std::isfinite(z) && z >= 0 && z <= 600; })) {
        out.zones = *w.zones;
        double load = 0;
        for (int i = 0; i < 5; ++i)
            load += double(i + 1) * w.zones->at(i);
        load = std::max(0.0, load);
        out.strain = wearables::rounded(21.0 * (1.0 - std::exp(-load / 180.0)), 10);
    }
    return out;
}

std::expected<Summary, QString> merge(const phone::HealthBatch &batch, HealthStore &store, const QDateTime &now)
{
    const QTimeZone zone = store.zone();
    Summary summary;
    QList<DailyMetric> metrics;
    AppleBatch phone;
    QList<Workout> workouts;
    // The phone's mark: the newest moment sent up to when the batch was taken (and never past
    // now), so one reading stamped by a phone with a wrong clock doesn't carry it ahead.
    const QDateTime taken = batch.taken && batch.taken->toDateTime().isValid() ? batch.taken->toDateTime() : now;
    const QDateTime bound = std::min(taken, now);
    std::optional<QDateTime> latest;
    const auto later = [&latest, &bound](const QDateTime &t) {
        if (t.isValid() && t <= bound && (!latest || t > *latest))
            latest = t;
    };

    // Day values.
    for (const phone::HealthBatch::Day &d : batch.days) {
        const QDateTime dayTime = d.day.toDateTime();
        if (!dayTime.isValid())
            continue;
        const QDateTime day = startOfDay(dayTime, zone);
        bool any = false;
        for (const auto &[name, value] : d.values) {
            const std::optional<MetricKind> kind = valueKind(name);
            if (!kind)
                continue;
            if (!wearables::isPlausible(*kind, value)) {
                ++summary.dropped;
                continue;
            }
            metrics << metric(day, *kind, value);
            ++summary.values;
            any = true;
        }
        if (any) {
            ++summary.days;
            later(day);
        }
    }

    // Nights, and what each gives its wake day.
    for (const phone::HealthBatch::Night &n : batch.nights) {
        const QDateTime start = n.start.toDateTime(), end = n.end.toDateTime();
        if (!start.isValid() || !end.isValid() || !(end > start) || !(n.asleep > 0))
            continue;
        if (!wearables::isPlausible(MetricKind::Sleep, n.asleep)) {
            ++summary.dropped;
            continue;
        }
        SleepNight night;
        night.start = start;
        night.end = end;
        night.asleep = n.asleep;
        night.deep = n.deep;
        night.rem = n.rem;
        night.awake = n.awake;
        night.core = n.core;
        night.inBed = n.inBed;
        if (n.wakeups)
            night.wakeups = n.wakeups->value;
        night.heartRate = n.heartRate;
        night.hrv = n.hrv;
        night.breathing = n.breathing;
        night.source = QString::fromLatin1(kAppleHealth);
        if (!isFinite(night)) {
            ++summary.dropped;
            continue;
        }
        phone.nights << night;
        ++summary.nights;
        const QDateTime wake = startOfDay(end, zone);
        const auto extra = [&](MetricKind kind, std::optional<double> value) {
            if (value && wearables::isPlausible(kind, *value))
                metrics << metric(wake, kind, *value);
        };
        extra(MetricKind::SleepHR, n.heartRate);
        extra(MetricKind::Wakeups, n.wakeups ? std::optional<double>(double(n.wakeups->value)) : std::nullopt);
        if (n.deep || n.inBed) {
            const double hours = double(start.secsTo(end)) / 3600.0;
            const double base = std::max(n.inBed.value_or(0.0), hours);
            if (base > 0)
                extra(MetricKind::SleepEfficiency, n.asleep / base * 100.0);
        }
        metrics << metric(wake, MetricKind::Sleep, n.asleep);
        extra(MetricKind::DeepSleep, n.deep);
        extra(MetricKind::RemSleep, n.rem);
        extra(MetricKind::Bedtime, wearables::bedtimeHour(start, wake.date(), zone));
        later(end);
    }

    // Readings.
    QSet<QDate> glucoseDays;
    for (const phone::HealthBatch::Reading &r : batch.readings) {
        if (!readingKind(r.kind))
            continue;
        const QDateTime date = r.date.toDateTime();
        if (!date.isValid() || !keptReading(r)) {
            ++summary.dropped;
            continue;
        }
        phone.readings << HealthReading{r.kind, date, r.value, r.second, QString::fromLatin1(kAppleHealth)};
        ++summary.readings;
        if (r.kind == QLatin1String(kGlucoseReading))
            glucoseDays.insert(date.toTimeZone(zone).date());
        later(date);
    }

    // Workouts under a day long.
    for (const phone::HealthBatch::Workout &w : batch.workouts) {
        const QDateTime start = w.start.toDateTime(), end = w.end.toDateTime();
        if (!start.isValid() || !end.isValid() || !(end > start) || start.secsTo(end) >= 86400)
            continue;
        workouts << workout(w);
        ++summary.workouts;
        later(end);
    }

    // Progress marks: each day the phone sent counts through its end, or the moment it was taken.
    for (const phone::HealthBatch::Day &d : batch.days) {
        if (d.values.empty() || !d.day.toDateTime().isValid())
            continue;
        const QDateTime day = startOfDay(d.day.toDateTime(), zone);
        const QDateTime next = day.date().addDays(1).startOfDay(zone);
        if (next.isValid())
            phone.dayMarks << DayThrough{day, std::min(next, taken)};
    }
    phone.through = latest;

    const std::expected<Merged, QString> changed = store.change([&](HealthEdit &edit) {
        Merged merged = edit.addMetrics(metrics);
        if (!phone.readings.isEmpty() || !phone.nights.isEmpty() || !phone.dayMarks.isEmpty() || phone.through)
            merged += edit.importAppleHealth(phone, now);
        if (!workouts.isEmpty())
            merged += edit.mergeWorkouts(workouts);
        // The day's mean glucose over every glucose reading of the day, whatever its source.
        if (!glucoseDays.isEmpty()) {
            std::map<QDate, std::pair<double, int>> sums;
            for (const HealthReading &r : edit.data().readings)
                if (r.kind == QLatin1String(kGlucoseReading)) {
                    const QDate day = r.date.toTimeZone(zone).date();
                    if (glucoseDays.contains(day)) {
                        sums[day].first += r.value;
                        ++sums[day].second;
                    }
                }
            QList<DailyMetric> means;
            for (const auto &[day, sum] : sums)
                means << DailyMetric{day.startOfDay(zone), MetricKind::Glucose,
                                     wearables::rounded(sum.first / sum.second, 1).value_or(0),
                                     QString::fromLatin1(kAppleHealth)};
            merged += edit.addMetrics(means);
        }
        return merged;
    });
    if (!changed)
        return std::unexpected(changed.error());
    return summary;
}

} // namespace mivel::health::AppleHealthSync
