#include "wearables/whoopmapping.h"

#include "wearables/wearablevalues.h"

#include <QJsonArray>

#include <cmath>

namespace mivel::wearables::whoop {

using health::DailyMetric;
using health::MetricKind;

namespace {

constexpr double kMillisPerHour = 3600000.0;
constexpr double kKilojoulesPerKilocalorie = 4.184;
constexpr qint64 kCycleWithoutSleepSeconds = 12 * 3600;

// The one way a value enters the list: finite, plausible before rounding, then rounded.
void add(QList<DailyMetric> &out, const QDateTime &when, MetricKind kind, std::optional<double> value, double scale)
{
    if (!value || !isPlausible(kind, *value))
        return;
    const std::optional<double> r = rounded(*value, scale);
    if (!r)
        return;
    out.push_back(DailyMetric{when, kind, *r, QString::fromLatin1(health::kWhoop)});
}

// The score of a scored record; none otherwise.
std::optional<QJsonObject> scoredScore(const QJsonObject &record)
{
    if (record.value(QLatin1String("score_state")).toString() != QLatin1String("SCORED"))
        return std::nullopt;
    const QJsonValue score = record.value(QLatin1String("score"));
    if (!score.isObject())
        return std::nullopt;
    return score.toObject();
}

std::optional<double> number(const QJsonObject &object, const char *key)
{
    return finiteNumber(object.value(QLatin1String(key)));
}

std::optional<double> hours(const QJsonObject &object, const char *key)
{
    const auto millis = number(object, key);
    if (!millis)
        return std::nullopt;
    return *millis / kMillisPerHour;
}

bool isNap(const QJsonObject &sleep)
{
    const QJsonValue nap = sleep.value(QLatin1String("nap"));
    return nap.isBool() && nap.toBool();
}

// An id as text: a whole number in decimal digits, a text unchanged; none for anything else.
std::optional<QString> idText(const QJsonValue &id)
{
    if (id.isString())
        return id.toString();
    if (id.isDouble()) {
        const double v = id.toDouble();
        if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9.0e15)
            return std::nullopt;
        return QString::number(qint64(v));
    }
    return std::nullopt;
}

void recoveryMetrics(QList<DailyMetric> &out, const QJsonObject &record)
{
    const auto score = scoredScore(record);
    const auto when = internetTime(record.value(QLatin1String("created_at")));
    if (!score || !when)
        return;
    add(out, *when, MetricKind::Recovery, number(*score, "recovery_score"), 1);
    add(out, *when, MetricKind::Hrv, number(*score, "hrv_rmssd_milli"), 10);
    add(out, *when, MetricKind::RestingHR, number(*score, "resting_heart_rate"), 1);
    add(out, *when, MetricKind::Spo2, number(*score, "spo2_percentage"), 10);
    add(out, *when, MetricKind::WristTemp, number(*score, "skin_temp_celsius"), 100);
}

void sleepMetrics(QList<DailyMetric> &out, const QJsonObject &record, const QTimeZone &zone)
{
    if (isNap(record))
        return;
    const auto score = scoredScore(record);
    const auto end = internetTime(record.value(QLatin1String("end")));
    if (!score || !end)
        return;
    const QJsonValue stagesValue = score->value(QLatin1String("stage_summary"));
    if (!stagesValue.isObject())
        return;
    const QJsonObject stages = stagesValue.toObject();
    const auto inBed = hours(stages, "total_in_bed_time_milli");
    if (!inBed)
        return;
    const double light = hours(stages, "total_light_sleep_time_milli").value_or(0);
    const double deep = hours(stages, "total_slow_wave_sleep_time_milli").value_or(0);
    const double rem = hours(stages, "total_rem_sleep_time_milli").value_or(0);
    const double awake = hours(stages, "total_awake_time_milli").value_or(0);
    if (light + deep + rem > 0) {
        add(out, *end, MetricKind::Sleep, light + deep + rem, 10);
        add(out, *end, MetricKind::LightSleep, light, 100);
        add(out, *end, MetricKind::DeepSleep, deep, 100);
        add(out, *end, MetricKind::RemSleep, rem, 100);
        add(out, *end, MetricKind::AwakeSleep, awake, 100);
    } else {
        add(out, *end, MetricKind::Sleep, *inBed - awake, 10);
    }
    add(out, *end, MetricKind::Wakeups, number(stages, "disturbance_count"), 1);
    add(out, *end, MetricKind::RespiratoryRate, number(*score, "respiratory_rate"), 10);
    add(out, *end, MetricKind::SleepEfficiency, number(*score, "sleep_efficiency_percentage"), 1);
    add(out, *end, MetricKind::SleepPerformance, number(*score, "sleep_performance_percentage"), 1);
    add(out, *end, MetricKind::SleepConsistency, number(*score, "sleep_consistency_percentage"), 1);
    const QJsonValue neededValue = score->value(QLatin1String("sleep_needed"));
    if (neededValue.isObject()) {
        const QJsonObject needed = neededValue.toObject();
        std::optional<double> sum;
        for (const char *key : {"baseline_milli", "need_from_sleep_debt_milli", "need_from_recent_strain_milli",
                                "need_from_recent_nap_milli"})
            if (const auto part = number(needed, key))
                sum = sum.value_or(0) + *part;
        if (sum)
            add(out, *end, MetricKind::SleepNeed, *sum / kMillisPerHour, 100);
    }
    if (const auto start = internetTime(record.value(QLatin1String("start"))))
        add(out, *end, MetricKind::Bedtime, bedtimeHour(*start, end->toTimeZone(zone).date(), zone), 100);
}

// A cycle's time: its wake time, else its start plus 12 hours.
QDateTime cycleTime(const QJsonObject &cycle, const QDateTime &start, const QHash<QString, QDateTime> &wakes)
{
    if (const auto id = idText(cycle.value(QLatin1String("id")))) {
        const auto found = wakes.constFind(*id);
        if (found != wakes.cend())
            return *found;
    }
    return start.addSecs(kCycleWithoutSleepSeconds);
}

void cycleMetrics(QList<DailyMetric> &out, const QJsonObject &record, const QHash<QString, QDateTime> &wakes)
{
    const auto start = internetTime(record.value(QLatin1String("start")));
    if (!start)
        return;
    const QDateTime when = cycleTime(record, *start, wakes);
    if (const auto steps = number(record, "step_count"); steps && *steps > 0)
        add(out, when, MetricKind::Steps, steps, 1);
    const auto score = scoredScore(record);
    if (!score)
        return;
    add(out, when, MetricKind::Strain, number(*score, "strain"), 10);
    if (const auto kilojoules = number(*score, "kilojoule"))
        add(out, when, MetricKind::TotalEnergy, *kilojoules / kKilojoulesPerKilocalorie, 1);
    add(out, when, MetricKind::DayHR, number(*score, "average_heart_rate"), 1);
}

} // namespace

const QList<MetricKind> &cycleKinds()
{
    static const QList<MetricKind> kinds{MetricKind::Strain, MetricKind::Steps, MetricKind::TotalEnergy,
                                         MetricKind::DayHR};
    return kinds;
}

QHash<QString, QDateTime> wakeTimes(const QList<QJsonObject> &sleeps)
{
    QHash<QString, QDateTime> wakes;
    for (const QJsonObject &sleep : sleeps) {
        if (isNap(sleep))
            continue;
        const auto id = idText(sleep.value(QLatin1String("cycle_id")));
        const auto end = internetTime(sleep.value(QLatin1String("end")));
        if (id && end)
            wakes.insert(*id, *end);
    }
    return wakes;
}

QList<DailyMetric> metrics(const QList<QJsonObject> &recoveries, const QList<QJsonObject> &sleeps,
                           const QList<QJsonObject> &cycles, const QTimeZone &zone)
{
    QList<DailyMetric> out;
    for (const QJsonObject &r : recoveries)
        recoveryMetrics(out, r);
    for (const QJsonObject &s : sleeps)
        sleepMetrics(out, s, zone);
    const QHash<QString, QDateTime> wakes = wakeTimes(sleeps);
    for (const QJsonObject &c : cycles)
        cycleMetrics(out, c, wakes);
    return out;
}

std::optional<QDateTime> openDay(const QList<QJsonObject> &sleeps, const QList<QJsonObject> &cycles)
{
    for (const QJsonObject &cycle : cycles) {
        const QJsonValue end = cycle.value(QLatin1String("end"));
        if (!end.isUndefined() && !end.isNull())
            continue;
        const auto start = internetTime(cycle.value(QLatin1String("start")));
        if (!start)
            return std::nullopt;
        return cycleTime(cycle, *start, wakeTimes(sleeps));
    }
    return std::nullopt;
}

QString sportName(const QString &name)
{
    QString text = name;
    text.remove(QStringLiteral("HKWorkoutActivityType"));
    text.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    QString spaced;
    spaced.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i].isUpper() && text[i - 1].isLower())
            spaced += QLatin1Char(' ');
        spaced += text[i];
    }
    spaced = spaced.toLower().trimmed();
    if (!spaced.isEmpty())
        spaced[0] = spaced[0].toUpper();
    return spaced;
}

QList<health::Workout> workouts(const QList<QJsonObject> &records)
{
    QList<health::Workout> out;
    for (const QJsonObject &record : records) {
        const auto score = scoredScore(record);
        const QJsonValue id = record.value(QLatin1String("id"));
        const auto start = internetTime(record.value(QLatin1String("start")));
        const auto end = internetTime(record.value(QLatin1String("end")));
        if (!score || !id.isString() || id.toString().isEmpty() || !start || !end || *end <= *start)
            continue;
        health::Workout w;
        w.id = QStringLiteral("WHOOP:") + id.toString();
        const QJsonValue sport = record.value(QLatin1String("sport_name"));
        w.sport = sportName(sport.isString() && !sport.toString().trimmed().isEmpty() ? sport.toString()
                                                                                      : QStringLiteral("Workout"));
        w.start = *start;
        w.end = *end;
        w.source = QString::fromLatin1(health::kWhoop);
        if (const auto strain = number(*score, "strain"))
            w.strain = rounded(*strain, 10);
        w.averageHR = number(*score, "average_heart_rate");
        w.maxHR = number(*score, "max_heart_rate");
        if (const auto kilojoules = number(*score, "kilojoule"))
            w.calories = rounded(*kilojoules / kKilojoulesPerKilocalorie, 1);
        w.distance = number(*score, "distance_meter");
        const QJsonValue zonesValue = score->value(QLatin1String("zone_durations"));
        if (zonesValue.isObject()) {
            const QJsonObject zones = zonesValue.toObject();
            QList<double> minutes;
            for (const char *word : {"zero", "one", "two", "three", "four", "five"}) {
                const auto millis = finiteNumber(zones.value(QStringLiteral("zone_%1_milli").arg(QLatin1String(word))));
                minutes.push_back(millis ? *millis / 60000.0 : 0.0);
            }
            w.zones = minutes;
        }
        if (health::isFinite(w))
            out.push_back(std::move(w));
    }
    return out;
}

} // namespace mivel::wearables::whoop
