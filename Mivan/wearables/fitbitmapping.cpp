#include "wearables/fitbitmapping.h"

#include "agent/tools/toolarguments.h"
#include "wearables/wearablevalues.h"
#include "wearables/whoopmapping.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace mivel::wearables::fitbit {

using health::DailyMetric;
using health::MetricKind;

namespace {

void add(QList<DailyMetric> &out, const QDateTime &day, MetricKind kind, std::optional<double> value,
         std::optional<double> scale)
{
    if (!value || !std::isfinite(*value))
        return;
    double v = *value;
    if (scale) {
        const auto r = rounded(v, *scale);
        if (!r)
            return;
        v = *r;
    }
    out.push_back(DailyMetric{day, kind, v, QString::fromLatin1(health::kFitbit)});
}

// Checked against the kind's plausible range before rounding.
void addPlausible(QList<DailyMetric> &out, const QDateTime &day, MetricKind kind, std::optional<double> value,
                  double scale)
{
    if (!value || !isPlausible(kind, *value))
        return;
    add(out, day, kind, value, scale);
}

std::optional<double> member(const QJsonObject &object, const char *key)
{
    return number(object.value(QLatin1String(key)));
}

std::optional<double> valueMember(const QJsonObject &entry, const char *key)
{
    const QJsonValue value = entry.value(QLatin1String("value"));
    if (!value.isObject())
        return std::nullopt;
    return member(value.toObject(), key);
}

// "yyyy-MM-dd'T'HH:mm:ss.SSS" (the milliseconds optional) in `zone`.
std::optional<QDateTime> localTime(const QJsonValue &value, const QTimeZone &zone)
{
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression shape(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T(\\d{2}:\\d{2}:\\d{2})(\\.\\d{1,3})?$"));
    const auto match = shape.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
    const QTime time = QTime::fromString(match.captured(2), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime when(date, time, zone);
    if (!when.isValid())
        return std::nullopt;
    return when;
}

void sleepMetrics(QList<DailyMetric> &out, const QJsonObject &entry, const QTimeZone &zone)
{
    const QJsonValue main = entry.value(QLatin1String("isMainSleep"));
    if (main.isBool() && !main.toBool())
        return;
    const auto date = day(entry.value(QLatin1String("dateOfSleep")), zone);
    const auto minutes = member(entry, "minutesAsleep");
    if (!date || !minutes || *minutes <= 0)
        return;
    add(out, *date, MetricKind::Sleep, *minutes / 60.0, 10);
    if (entry.value(QLatin1String("type")).toString() == QLatin1String("stages")) {
        const QJsonObject summary = entry.value(QLatin1String("levels")).toObject().value(QLatin1String("summary")).toObject();
        const std::pair<const char *, MetricKind> stages[] = {{"deep", MetricKind::DeepSleep},
                                                              {"light", MetricKind::LightSleep},
                                                              {"rem", MetricKind::RemSleep},
                                                              {"wake", MetricKind::AwakeSleep}};
        for (const auto &[key, kind] : stages) {
            const QJsonValue stage = summary.value(QLatin1String(key));
            if (!stage.isObject())
                continue;
            if (const auto m = member(stage.toObject(), "minutes"))
                addPlausible(out, *date, kind, *m / 60.0, 100);
        }
    }
    addPlausible(out, *date, MetricKind::SleepEfficiency, member(entry, "efficiency"), 1);
    if (const auto start = localTime(entry.value(QLatin1String("startTime")), zone))
        addPlausible(out, *date, MetricKind::Bedtime, bedtimeHour(*start, date->toTimeZone(zone).date(), zone), 100);
}

// SpO2 comes as a list of days, or as one day's object alone.
QList<QJsonObject> spo2Entries(const QJsonValue &reply)
{
    QList<QJsonObject> entries;
    if (reply.isObject()) {
        if (reply.toObject().contains(QLatin1String("dateTime")))
            entries.push_back(reply.toObject());
        return entries;
    }
    for (const QJsonValue &v : reply.toArray())
        if (v.isObject())
            entries.push_back(v.toObject());
    return entries;
}

} // namespace

std::optional<double> number(const QJsonValue &value)
{
    if (value.isDouble())
        return finiteNumber(value);
    if (value.isString())
        return parseDecimal(value.toString());
    return std::nullopt;
}

QList<QJsonObject> items(const QJsonValue &reply, const char *key)
{
    QList<QJsonObject> out;
    if (!reply.isObject())
        return out;
    for (const QJsonValue &v : reply.toObject().value(QLatin1String(key)).toArray())
        if (v.isObject())
            out.push_back(v.toObject());
    return out;
}

std::optional<QDateTime> day(const QJsonValue &text, const QTimeZone &zone)
{
    if (!text.isString() || text.toString().size() != 10)
        return std::nullopt;
    const QDate date = QDate::fromString(text.toString(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    const QDateTime start = date.startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

QList<DailyMetric> dailyMetrics(const Replies &replies, const QTimeZone &zone)
{
    QList<DailyMetric> out;
    for (const QJsonObject &entry : items(replies.steps, "activities-steps")) {
        const auto date = day(entry.value(QLatin1String("dateTime")), zone);
        const auto steps = member(entry, "value");
        if (date && steps && *steps > 0)
            add(out, *date, MetricKind::Steps, steps, std::nullopt);
    }
    for (const QJsonObject &entry : items(replies.heart, "activities-heart"))
        if (const auto date = day(entry.value(QLatin1String("dateTime")), zone))
            add(out, *date, MetricKind::RestingHR, valueMember(entry, "restingHeartRate"), std::nullopt);
    for (const QJsonObject &entry : items(replies.sleep, "sleep"))
        sleepMetrics(out, entry, zone);
    for (const QJsonObject &entry : items(replies.calories, "activities-calories")) {
        const auto date = day(entry.value(QLatin1String("dateTime")), zone);
        const auto kcal = member(entry, "value");
        if (date && kcal && *kcal > 0)
            addPlausible(out, *date, MetricKind::TotalEnergy, kcal, 1);
    }
    for (const QJsonObject &entry : items(replies.hrv, "hrv"))
        if (const auto date = day(entry.value(QLatin1String("dateTime")), zone))
            add(out, *date, MetricKind::Hrv, valueMember(entry, "dailyRmssd"), 10);
    for (const QJsonObject &entry : spo2Entries(replies.spo2))
        if (const auto date = day(entry.value(QLatin1String("dateTime")), zone))
            add(out, *date, MetricKind::Spo2, valueMember(entry, "avg"), 10);
    for (const QJsonObject &entry : items(replies.weight, "weight"))
        if (const auto date = day(entry.value(QLatin1String("date")), zone))
            add(out, *date, MetricKind::Weight, member(entry, "weight"), 10);
    return out;
}

QList<MetricKind> kindsOf(const char *reply)
{
    const QLatin1String name(reply);
    if (name == QLatin1String("steps"))
        return {MetricKind::Steps};
    if (name == QLatin1String("heart"))
        return {MetricKind::RestingHR};
    if (name == QLatin1String("sleep"))
        return {MetricKind::Sleep,     MetricKind::DeepSleep,       MetricKind::LightSleep, MetricKind::RemSleep,
                MetricKind::AwakeSleep, MetricKind::SleepEfficiency, MetricKind::Bedtime};
    if (name == QLatin1String("hrv"))
        return {MetricKind::Hrv};
    if (name == QLatin1String("spo2"))
        return {MetricKind::Spo2};
    if (name == QLatin1String("weight"))
        return {MetricKind::Weight};
    if (name == QLatin1String("calories"))
        return {MetricKind::TotalEnergy};
    return {};
}

namespace {
constexpr double kShortestWorkoutMs = 5 * 60 * 1000.0;

// The log's number as a whole 64-bit integer, read exactly when it is written as one (a double
// holds only 53 bits), else its fraction cut off; none when it isn't a number in that range.
std::optional<qint64> logNumber(const QJsonValue &value)
{
    if (value.isDouble()) {
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        if (const qint64 exact = value.toInteger(none); exact != none)
            return exact;
    } else if (value.isString()) {
        const QString text = value.toString();
        bool whole = false;
        const qint64 exact = text.toLongLong(&whole);
        if (whole && text == text.trimmed())
            return exact;
    }
    const std::optional<double> v = number(value);
    if (!v || !(*v > -9.2e18 && *v < 9.2e18))
        return std::nullopt;
    return qint64(std::trunc(*v));
}
} // namespace

QList<health::Workout> workouts(const QJsonValue &reply, const QTimeZone &zone)
{
    QList<health::Workout> out;
    for (const QJsonObject &activity : items(reply, "activities")) {
        // Start times carry their offset ("2026-03-01T07:10:00.000+01:00"); a bare local time is read in `zone`.
        const QJsonValue startText = activity.value(QLatin1String("startTime"));
        std::optional<QDateTime> start = internetTime(startText);
        if (!start)
            start = localTime(startText, zone);
        if (!start)
            continue;
        // The time in motion, else the whole span; an entry under five minutes is no workout.
        std::optional<double> duration = member(activity, "activeDuration");
        if (!duration)
            duration = member(activity, "duration");
        if (!duration || *duration < kShortestWorkoutMs || *duration > 7 * 86400000.0)
            continue;
        const qint64 milliseconds = qint64(std::llround(*duration));
        // The log's number, its fraction cut off; an entry without a readable one is known by
        // its start time.
        QString id = startText.toString();
        if (const std::optional<qint64> log = logNumber(activity.value(QLatin1String("logId"))))
            id = QString::number(*log);
        health::Workout w;
        w.id = QStringLiteral("Fitbit:") + id;
        const QJsonValue name = activity.value(QLatin1String("activityName"));
        w.sport = whoop::sportName(name.isString() && !name.toString().trimmed().isEmpty() ? name.toString()
                                                                                           : QStringLiteral("Workout"));
        w.start = *start;
        w.end = start->addMSecs(milliseconds);
        w.source = QString::fromLatin1(health::kFitbit);
        w.calories = member(activity, "calories");
        w.averageHR = member(activity, "averageHeartRate");
        // A distance of 0 is none.
        if (const auto distance = member(activity, "distance"); distance && *distance > 0) {
            const QString unit = activity.value(QLatin1String("distanceUnit")).toString().toLower();
            if (unit == QLatin1String("mile") || unit == QLatin1String("miles") || unit == QLatin1String("mi"))
                w.distance = *distance * 1609.344;
            else if (unit == QLatin1String("meter") || unit == QLatin1String("meters"))
                w.distance = *distance;
            else if (unit.isEmpty() || unit == QLatin1String("kilometer") || unit == QLatin1String("kilometers")
                     || unit == QLatin1String("km"))
                w.distance = *distance * 1000.0;
        }
        QList<double> zones;
        for (const QJsonValue &zoneValue : activity.value(QLatin1String("heartRateZones")).toArray())
            if (const auto minutes = member(zoneValue.toObject(), "minutes"))
                zones.push_back(*minutes);
        if (!zones.isEmpty())
            w.zones = zones;
        if (health::isFinite(w))
            out.push_back(std::move(w));
    }
    return out;
}

} // namespace mivel::wearables::fitbit
