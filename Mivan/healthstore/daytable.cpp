#include "healthstore/daytable.h"

#include "healthstore/healthstore.h"

#include <QHash>

#include <cmath>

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
    {MetricKind::Recovery, DayFeature::Recovery}, {MetricKind::Hrv, DayFeature::Hrv},
    {MetricKind::RestingHR, DayFeature::RestingHR}, {MetricKind::Sleep, DayFeature::Sleep},
    {MetricKind::Bedtime, DayFeature::Bedtime},   {MetricKind::Strain, DayFeature::Strain},
    {MetricKind::Steps, DayFeature::Steps},       {MetricKind::Mood, DayFeature::Mood},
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

} // namespace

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
        // Training minutes: every day from the first one with a workout counts, 0 without one.
        std::optional<qsizetype> firstWorkout;
        QHash<qsizetype, double> minutes;
        for (const Workout &workout : chosen->workouts) {
            const auto at = index.constFind(workout.start.toTimeZone(zone).date());
            if (at == index.constEnd() || !(workout.end >= workout.start))
                continue;
            minutes[*at] += double(workout.start.secsTo(workout.end)) / 60.0;
            firstWorkout = std::min(firstWorkout.value_or(*at), *at);
        }
        if (firstWorkout)
            for (qsizetype i = *firstWorkout; i < table.size(); ++i)
                put(table[i], DayFeature::TrainingMinutes, minutes.value(i, 0.0));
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
        if (extras.lateScreen)
            put(day, DayFeature::LateScreen, extras.lateScreen(day.day));
        if (extras.meetings)
            put(day, DayFeature::Meetings, extras.meetings(day.day));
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
