#include "healthstore/daytable.h"

#include "app/statistics.h"
#include "healthstore/hardworkout.h"
#include "healthstore/healthstore.h"
#include "money/moneydays.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mivel::health {
namespace {

struct Named {
    DayFeature feature;
    const char *name;
};
constexpr Named kNames[] = {
    {DayFeature::Recovery, "recovery"},
    {DayFeature::Hrv, "hrv"},
    {DayFeature::RestingHR, "restingHR"},
    {DayFeature::Sleep, "sleep"},
    {DayFeature::Bedtime, "bedtime"},
    {DayFeature::Strain, "strain"},
    {DayFeature::TrainingMinutes, "trainingMinutes"},
    {DayFeature::HardTraining, "hardTraining"},
    {DayFeature::LateMeal, "lateMeal"},
    {DayFeature::LateCaffeine, "lateCaffeine"},
    {DayFeature::LateScreen, "lateScreen"},
    {DayFeature::Meetings, "meetings"},
    {DayFeature::Steps, "steps"},
    {DayFeature::Mood, "mood"},
    {DayFeature::Weekend, "weekend"},
    {DayFeature::DeepSleep, "deepSleep"},
    {DayFeature::RemSleep, "remSleep"},
    {DayFeature::WristTemp, "wristTemp"},
    {DayFeature::RespiratoryRate, "respiratoryRate"},
    {DayFeature::Exercise, "exercise"},
    {DayFeature::Calories, "calories"},
    {DayFeature::Protein, "protein"},
    {DayFeature::Fiber, "fiber"},
    {DayFeature::Sugar, "sugar"},
    {DayFeature::LastMeal, "lastMeal"},
    {DayFeature::Caffeine, "caffeine"},
    {DayFeature::Water, "water"},
    {DayFeature::Mindful, "mindful"},
    {DayFeature::Weight, "weight"},
    {DayFeature::Glucose, "glucose"},
    {DayFeature::GlucoseSpread, "glucoseSpread"},
    {DayFeature::Focus, "focus"},
    {DayFeature::MacHours, "macHours"},
    {DayFeature::SleepEfficiency, "sleepEfficiency"},
    {DayFeature::Wakeups, "wakeups"},
    {DayFeature::Spent, "spent"},
    {DayFeature::EatingOut, "eatingOut"},
    {DayFeature::Delivery, "delivery"},
    {DayFeature::LateOut, "lateOut"},
    {DayFeature::TravelDay, "travelDay"},
    {DayFeature::ZoneShift, "zoneShift"},
    {DayFeature::OutdoorHigh, "outdoorHigh"},
    {DayFeature::RainMM, "rainMM"},
    {DayFeature::LateMeetings, "lateMeetings"},
};

// The chosen daily values read straight into the table.
struct Mapped {
    MetricKind kind;
    DayFeature feature;
};
constexpr Mapped kChosen[] = {
    {MetricKind::Recovery, DayFeature::Recovery},
    {MetricKind::Hrv, DayFeature::Hrv},
    {MetricKind::RestingHR, DayFeature::RestingHR},
    {MetricKind::Sleep, DayFeature::Sleep},
    {MetricKind::DeepSleep, DayFeature::DeepSleep},
    {MetricKind::RemSleep, DayFeature::RemSleep},
    {MetricKind::Bedtime, DayFeature::Bedtime},
    {MetricKind::WristTemp, DayFeature::WristTemp},
    {MetricKind::RespiratoryRate, DayFeature::RespiratoryRate},
    {MetricKind::Steps, DayFeature::Steps},
    {MetricKind::Exercise, DayFeature::Exercise},
    {MetricKind::Strain, DayFeature::Strain},
    {MetricKind::Caffeine, DayFeature::Caffeine},
    {MetricKind::Water, DayFeature::Water},
    {MetricKind::Mood, DayFeature::Mood},
    {MetricKind::Mindful, DayFeature::Mindful},
    {MetricKind::Weight, DayFeature::Weight},
    {MetricKind::Glucose, DayFeature::Glucose},
    {MetricKind::SleepEfficiency, DayFeature::SleepEfficiency},
    {MetricKind::Wakeups, DayFeature::Wakeups},
};

struct ForecastMapped {
    DayFeature feature;
    DayInput input;
};
constexpr ForecastMapped kForecast[] = {
    {DayFeature::Recovery, DayInput::Recovery},
    {DayFeature::Hrv, DayInput::Hrv},
    {DayFeature::RestingHR, DayInput::RestingHR},
    {DayFeature::Sleep, DayInput::Sleep},
    {DayFeature::Strain, DayInput::Strain},
    {DayFeature::TrainingMinutes, DayInput::TrainingMinutes},
    {DayFeature::HardTraining, DayInput::HardTraining},
    {DayFeature::LateMeal, DayInput::LateMeal},
    {DayFeature::LateCaffeine, DayInput::LateCaffeine},
    {DayFeature::LateScreen, DayInput::LateScreen},
    {DayFeature::Meetings, DayInput::Meetings},
    {DayFeature::Steps, DayInput::Steps},
    {DayFeature::Mood, DayInput::Mood},
};

void put(LifeDay &day, DayFeature feature, std::optional<double> value)
{
    if (value && std::isfinite(*value))
        day.values[feature] = *value;
}

// `hour`:00 of `date` in `zone`; none when the clocks skip it.
std::optional<QDateTime> atHour(const QDate &date, int hour, const QTimeZone &zone)
{
    const QDateTime at(date, QTime(hour, 0), zone);
    if (!at.isValid() || at.toTimeZone(zone).date() != date || at.toTimeZone(zone).time() != QTime(hour, 0))
        return std::nullopt;
    return at;
}

// Seconds of `spans` inside [from, to).
double secondsWithin(const QList<TimeSpan> &spans, const QDateTime &from, const QDateTime &to)
{
    double seconds = 0;
    for (const TimeSpan &span : spans) {
        const QDateTime start = std::max(span.start, from);
        const QDateTime end = std::min(span.end, to);
        if (start.isValid() && end.isValid() && end > start)
            seconds += double(start.msecsTo(end)) / 1000.0;
    }
    return seconds;
}

void putScreen(LifeDay &day, const QDateTime &next, const QTimeZone &zone, const DayExtras &extras)
{
    const std::optional<ScreenDay> use = extras.screen(day.day, next);
    if (!use || !(use->active >= kScreenDaySeconds))
        return;
    put(day, DayFeature::Focus, use->focus / 3600.0);
    put(day, DayFeature::MacHours, use->active / 3600.0);
    if (!extras.sessions)
        return;
    const std::optional<QDateTime> from = atHour(day.day.toTimeZone(zone).date(), kLateScreenHour, zone);
    if (!from)
        return;
    // Five hours later (05:00 after the night the clocks go forward, 03:00 when they go back).
    const QDateTime to = from->addSecs(qint64(kLateScreenHours) * 3600);
    put(day, DayFeature::LateScreen, secondsWithin(extras.sessions(*from, to), *from, to) / 60.0);
}

} // namespace

bool isMeeting(const CalendarEvent &event)
{
    if (event.allDay || event.free || !event.start.isValid() || !event.end.isValid())
        return false;
    if (!event.url.isEmpty() && QUrl(event.url).scheme().compare(QLatin1String("mivel"), Qt::CaseInsensitive) == 0)
        return false;
    const qint64 length = event.start.secsTo(event.end);
    return length >= kShortestMeetingSeconds && length <= kLongestMeetingSeconds;
}

QString featureName(DayFeature feature)
{
    for (const Named &named : kNames)
        if (named.feature == feature)
            return QString::fromLatin1(named.name);
    return {};
}

QList<LifeDay> buildDayTable(const HealthStore &store, const QDateTime &now, int days, const DayExtras &extras,
                             const QLocale &locale)
{
    QList<LifeDay> table;
    if (days <= 0 || !now.isValid())
        return table;
    const QTimeZone &zone = store.zone();
    const QDate today = now.toTimeZone(zone).date();
    const QDate first = today.addDays(-(days - 1));

    QHash<QDate, qsizetype> index;
    table.reserve(days);
    const QList<Qt::DayOfWeek> working = locale.weekdays();
    for (int i = 0; i < days; ++i) {
        const QDate date = first.addDays(i);
        LifeDay day;
        day.day = date.startOfDay(zone);
        day.values[DayFeature::Weekend] = working.contains(Qt::DayOfWeek(date.dayOfWeek())) ? 0.0 : 1.0;
        index.insert(date, i);
        table.append(std::move(day));
    }

    const std::shared_ptr<const Chosen> chosen = store.chosen(now);
    if (chosen) {
        for (const DailyMetric &metric : chosen->metrics) {
            const auto at = index.constFind(metric.day.toTimeZone(zone).date());
            if (at == index.constEnd())
                continue;
            for (const Mapped &mapped : kChosen)
                if (mapped.kind == metric.kind)
                    put(table[*at], mapped.feature, metric.value);
        }
        // Training: a day with workouts sums their minutes and marks a hard one; a day without
        // one after some earlier workout (of any date) is 0 for both; before any, both are out.
        std::optional<QDateTime> firstWorkout;
        QHash<qsizetype, double> minutes;
        QHash<qsizetype, double> hard;
        for (const Workout &workout : chosen->workouts) {
            if (!workout.start.isValid())
                continue;
            firstWorkout = firstWorkout ? std::min(*firstWorkout, workout.start) : workout.start;
            const auto at = index.constFind(workout.start.toTimeZone(zone).date());
            if (at == index.constEnd())
                continue;
            minutes[*at] += std::max(0.0, double(workout.start.secsTo(workout.end)) / 60.0);
            hard[*at] = std::max(hard.value(*at, 0.0), training::isHard(workout) ? 1.0 : 0.0);
        }
        if (firstWorkout)
            for (qsizetype i = 0; i < table.size(); ++i) {
                if (!minutes.contains(i) && !(*firstWorkout < table[i].day))
                    continue;
                put(table[i], DayFeature::TrainingMinutes, minutes.value(i, 0.0));
                put(table[i], DayFeature::HardTraining, hard.value(i, 0.0));
            }
    }

    if (extras.meals) {
        struct Eaten {
            double calories = 0, protein = 0, fiber = 0, sugar = 0;
            std::optional<QDateTime> last;
        };
        QHash<qsizetype, Eaten> eaten;
        for (const DayMeal &meal : extras.meals()) {
            if (!meal.date.isValid())
                continue;
            const QDateTime local = meal.date.toTimeZone(zone);
            const auto at = index.constFind(local.date());
            if (at == index.constEnd())
                continue;
            Eaten &day = eaten[*at];
            auto add = [](double &sum, double value) { sum += std::isfinite(value) ? value : 0.0; };
            add(day.calories, meal.calories);
            add(day.protein, meal.protein);
            add(day.fiber, meal.fiber);
            add(day.sugar, meal.sugar);
            if (local.time().hour() >= kEveningMealHour && (!day.last || *day.last < local))
                day.last = local;
        }
        for (auto it = eaten.cbegin(); it != eaten.cend(); ++it) {
            LifeDay &day = table[it.key()];
            put(day, DayFeature::Calories, it->calories);
            put(day, DayFeature::Protein, it->protein);
            put(day, DayFeature::Fiber, it->fiber);
            put(day, DayFeature::Sugar, it->sugar);
            if (it->last) {
                const double hours = it->last->time().hour() + it->last->time().minute() / 60.0;
                put(day, DayFeature::LastMeal, hours);
                put(day, DayFeature::LateMeal, hours >= kLateMealHour ? 1.0 : 0.0);
            }
        }
    }

    // Glucose spread: the sample standard deviation of a day's readings, from 12 readings on.
    {
        QHash<qsizetype, std::vector<double>> glucose;
        for (const HealthReading &reading : store.readings(QStringLiteral("glucose"), table.first().day, now)) {
            const auto at = index.constFind(reading.date.toTimeZone(zone).date());
            if (at != index.constEnd() && std::isfinite(reading.value))
                glucose[*at].push_back(reading.value);
        }
        for (auto it = glucose.cbegin(); it != glucose.cend(); ++it)
            if (it->size() >= kGlucoseSpreadReadings)
                put(table[it.key()], DayFeature::GlucoseSpread, standardDeviation(*it));
    }

    for (LifeDay &day : table) {
        const QList<HealthLog> caffeine = store.logs(QStringLiteral("caffeine"), day.day);
        if (!caffeine.isEmpty()) {
            double late = 0;
            for (const HealthLog &log : caffeine)
                if (std::isfinite(log.value) && log.date.toTimeZone(zone).time().hour() >= kLateCaffeineHour)
                    late += log.value;
            put(day, DayFeature::LateCaffeine, late);
        }
    }

    const QDateTime windowStart = table.first().day;
    auto nextDay = [&zone](const LifeDay &day) { return day.day.toTimeZone(zone).date().addDays(1).startOfDay(zone); };
    if (extras.screen)
        for (LifeDay &day : table)
            putScreen(day, nextDay(day), zone, extras);

    if (extras.meetings) {
        QList<TimeSpan> meetings = extras.meetings(windowStart, now);
        if (!meetings.isEmpty()) {
            std::sort(meetings.begin(), meetings.end(), [](const TimeSpan &a, const TimeSpan &b) { return a.start < b.start; });
            for (LifeDay &day : table) {
                const QDateTime next = nextDay(day);
                const std::optional<QDateTime> evening = atHour(day.day.toTimeZone(zone).date(), kLateMeetingHour, zone);
                double seconds = 0;
                bool late = false;
                for (const TimeSpan &meeting : std::as_const(meetings)) {
                    if (meeting.start < day.day || meeting.start >= next)
                        continue;
                    seconds += double(meeting.start.msecsTo(meeting.end)) / 1000.0;
                    late = late || (evening && meeting.end > *evening);
                }
                put(day, DayFeature::Meetings, seconds / 3600.0);
                if (evening)
                    put(day, DayFeature::LateMeetings, late ? 1.0 : 0.0);
            }
        }
    }

    if (extras.record) {
        const LifeRecordDays record = extras.record();
        for (LifeDay &day : table) {
            const QDate date = day.day.toTimeZone(zone).date();
            const auto recorded = record.values.constFind(date);
            auto value = [&](DayFeature feature) -> std::optional<double> {
                if (recorded == record.values.cend())
                    return std::nullopt;
                const auto at = recorded->find(feature);
                return at == recorded->end() ? std::nullopt : std::optional<double>(at->second);
            };
            put(day, DayFeature::OutdoorHigh, value(DayFeature::OutdoorHigh));
            put(day, DayFeature::RainMM, value(DayFeature::RainMM));
            const bool kept = record.since && date >= *record.since;
            for (DayFeature feature : {DayFeature::TravelDay, DayFeature::ZoneShift})
                put(day, feature, kept ? value(feature).value_or(0.0) : value(feature));
        }
    }
    if (extras.expenses) {
        const money::MoneyInputs inputs = money::moneyInputs(extras.expenses(), zone);
        for (LifeDay &day : table) {
            const money::DayMoney money = money::dayMoney(day.day.toTimeZone(zone).date(), inputs);
            put(day, DayFeature::Spent, money.spent);
            put(day, DayFeature::EatingOut, money.eatingOut);
            put(day, DayFeature::Delivery, money.delivery);
            put(day, DayFeature::LateOut, money.lateOut);
        }
    }
    return table;
}

QList<ForecastDay> forecastDays(const QList<LifeDay> &days)
{
    QList<ForecastDay> converted;
    converted.reserve(days.size());
    for (const LifeDay &day : days) {
        ForecastDay row;
        row.day = day.day.date();
        for (const ForecastMapped &mapped : kForecast) {
            const auto value = day.values.find(mapped.feature);
            if (value != day.values.end())
                row.values[mapped.input] = value->second;
        }
        const auto weekend = day.values.find(DayFeature::Weekend);
        if (weekend != day.values.end())
            row.weekend = weekend->second;
        converted.append(std::move(row));
    }
    return converted;
}

} // namespace mivel::health
