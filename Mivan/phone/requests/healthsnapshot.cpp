#include "phone/requests/healthsnapshot.h"

#include "agent/engines/engineimages.h"
#include "food/mealstore.h"
#include "healthcoach/readiness.h"
#include "healthstore/healthnumbers.h"
#include "healthstore/healthstore.h"
#include "healthstore/workoutkind.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace mivel::phone {

using health::MetricKind;

namespace {

constexpr int kPhotoPixels = 600;
constexpr int kHistoryDays = 180;

// A whole number of a stored value (finite values only: anything else is left out).
std::optional<Whole> whole(double value, bool round)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double made = round ? std::round(value) : std::trunc(value);
    if (made < double(std::numeric_limits<qint64>::min()) || made >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return Whole(qint64(made));
}
Whole wholeOr0(double value, bool round) { return whole(value, round).value_or(Whole(0)); }
std::optional<Whole> wholeOf(const std::optional<double> &value, bool round)
{
    return value ? whole(*value, round) : std::nullopt;
}
std::optional<double> finite(const std::optional<double> &value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

QDate dayOf(const QDateTime &at) { return at.toLocalTime().date(); }
QDateTime dayStart(const QDateTime &at) { return dayOf(at).startOfDay(); }

QString kindWord(food::Meal::Kind kind)
{
    QString word = food::Meal::kindName(kind);
    if (!word.isEmpty())
        word[0] = word[0].toUpper();
    return word;
}

double minutesOf(const health::Workout &workout)
{
    const double seconds = double(workout.start.msecsTo(workout.end)) / 1000.0;
    return std::max(0.0, seconds / 60.0);
}

} // namespace

MealSnapshot mealSnapshot(const food::Meal &meal, const food::MealStore *store)
{
    MealSnapshot made;
    made.id = Identifier(meal.id);
    made.title = meal.title;
    made.kind = kindWord(meal.kind);
    made.date = Instant::of(meal.date);
    const food::Nutrients total = meal.total();
    made.calories = wholeOr0(total.calories, true);
    made.protein = wholeOr0(total.protein, true);
    made.carbs = wholeOr0(total.carbs, true);
    made.fat = wholeOr0(total.fat, true);
    for (const food::FoodItem &item : meal.items)
        made.items << MealSnapshot::Item{item.name, wholeOf(item.grams, false), wholeOr0(item.calories, true), wholeOf(item.ml, true)};
    if (meal.photo && store)
        if (const std::optional<QString> path = store->photoPath(*meal.photo))
            if (std::optional<QByteArray> jpeg = jpegThumbnail(*path, kPhotoPixels))
                made.photo = Bytes(std::move(*jpeg));
    return made;
}

QString forecastNote(const health::RecoveryForecast::Result &forecast)
{
    QStringList parts;
    if (!forecast.tips.isEmpty())
        parts << forecast.tips.first();
    if (!forecast.drivers.isEmpty())
        parts << forecast.drivers.first();
    const QString note = parts.join(QStringLiteral(" \u00B7 "));
    return note.isEmpty() ? QStringLiteral("\u00B1") + QString::number(forecast.range) : note;
}

std::optional<Whole> todayValue(MetricKind kind, const health::HealthStore &store, const QDateTime &now)
{
    const QList<health::DailyMetric> series = store.series(kind, 1, now);
    const QDate today = dayOf(now);
    for (auto it = series.crbegin(); it != series.crend(); ++it)
        if (dayOf(it->day) == today)
            return whole(it->value, true);
    return std::nullopt;
}

std::optional<double> weightChange(const health::HealthStore &store, const QDateTime &now)
{
    const QList<health::DailyMetric> series = store.series(MetricKind::Weight, 45, now);
    if (series.isEmpty())
        return std::nullopt;
    const health::DailyMetric &newest = series.last();
    const QDateTime monthAgo = now.addSecs(-2592000);
    const health::DailyMetric *reference = &series.first();
    for (const health::DailyMetric &m : series)
        if (std::abs(m.day.secsTo(monthAgo)) < std::abs(reference->day.secsTo(monthAgo)))
            reference = &m;
    if (reference->day.secsTo(newest.day) <= 1209600)
        return std::nullopt;
    const double change = std::round((newest.value - reference->value) * 10.0) / 10.0;
    return std::isfinite(change) ? std::optional<double>(change) : std::nullopt;
}

ReadinessWords readinessWords(health::Readiness::Tier tier)
{
    switch (tier) {
    case health::Readiness::Tier::Push:
        return {QStringLiteral("Ready to push"), QStringLiteral("#22C55E")};
    case health::Readiness::Tier::Steady:
        return {QStringLiteral("A steady day"), QStringLiteral("#F59E0B")};
    case health::Readiness::Tier::Easy:
        return {QStringLiteral("Take it easy today"), QStringLiteral("#EF4444")};
    case health::Readiness::Tier::Unknown:
        break;
    }
    return {std::nullopt, QStringLiteral("#94A3B8")};
}

std::optional<Whole> wholeNumber(double value, bool round)
{
    return whole(value, round);
}

HealthSnapshot healthBasics(const HealthSources &sources, const QDateTime &now)
{
    HealthSnapshot s;
    s.calorieGoal = wholeOr0(sources.goals.calories, false);
    s.proteinGoal = wholeOr0(sources.goals.protein, false);
    s.editsMeals = true;
    s.notesToday = QList<NoteToday>();
    const QDate today = dayOf(now);

    if (sources.meals) {
        const food::Nutrients totals = sources.meals->totals(now);
        s.calories = wholeOr0(totals.calories, false);
        s.protein = wholeOr0(totals.protein, false);
        s.carbs = wholeOr0(totals.carbs, false);
        s.fat = wholeOr0(totals.fat, false);
        const QList<food::Meal> meals = sources.meals->meals(now);
        for (auto it = meals.crbegin(); it != meals.crend(); ++it)
            s.meals << mealSnapshot(*it, sources.meals);
    }

    if (!sources.store) {
        s.readinessTint = readinessWords(health::Readiness::Tier::Unknown).tint;
        return s;
    }
    const health::HealthStore &store = *sources.store;

    const health::Readiness readiness = health::Readiness::assess(store, now);
    const ReadinessWords words = readinessWords(readiness.tier);
    s.readiness = words.label;
    s.readinessTint = words.tint;
    s.recovery = wholeOf(readiness.recovery, false);
    s.sleepHours = finite(readiness.sleep);
    s.hrv = wholeOf(readiness.hrv, false);
    s.restingHR = wholeOf(readiness.restingHR, false);

    if (const QList<health::DailyMetric> strain = store.series(MetricKind::Strain, 2, now); !strain.isEmpty())
        s.strain = finite(strain.last().value);
    if (const QList<health::DailyMetric> steps = store.series(MetricKind::Steps, 2, now); !steps.isEmpty())
        s.steps = whole(steps.last().value, false);

    // Results outside their range, by name.
    QList<health::LabMarker> watched;
    for (const health::LabMarker &m : store.latestMarkers())
        if ((m.low && m.value < *m.low) || (m.high && m.value > *m.high))
            watched << m;
    std::stable_sort(watched.begin(), watched.end(), [](const health::LabMarker &a, const health::LabMarker &b) { return a.name < b.name; });
    for (const health::LabMarker &m : std::as_const(watched))
        s.watch << HealthSnapshot::Marker{m.name, health::numberText(m.value), m.unit,
                                          m.low && m.value < *m.low ? QStringLiteral("Low") : QStringLiteral("High"), health::rangeText(m)};

    const health::HealthData data = store.data();
    // The newest report: its markers share a day and a report name, dated by the first of them.
    std::optional<QDateTime> lastTest;
    QHash<QString, QDateTime> reports;
    for (const health::LabMarker &m : data.markers) {
        const QString key = dayOf(m.date).toString(Qt::ISODate) + QLatin1Char('\n') + m.report.value_or(QString());
        if (!reports.contains(key)) {
            reports.insert(key, m.date);
            if (!lastTest || *lastTest < m.date)
                lastTest = m.date;
        }
    }
    if (lastTest)
        s.lastTest = Instant::of(*lastTest);
    if (data.phoneThrough)
        s.appleHealthThrough = Instant::of(*data.phoneThrough);

    if (const QList<health::DailyMetric> recent = store.series(MetricKind::Weight, 2, now); !recent.isEmpty())
        s.weight = finite(recent.last().value);
    else if (const QList<health::DailyMetric> month = store.series(MetricKind::Weight, 30, now); !month.isEmpty())
        s.weight = finite(month.last().value);
    s.weightChange = weightChange(store, now);
    s.caffeineToday = todayValue(MetricKind::Caffeine, store, now);
    s.waterToday = todayValue(MetricKind::Water, store, now);
    s.moodToday = todayValue(MetricKind::Mood, store, now);

    QList<health::HealthLog> logs;
    for (const health::HealthLog &log : data.logs)
        if ((log.kind == QLatin1String("caffeine") || log.kind == QLatin1String("water")) && dayOf(log.date) == today
            && std::isfinite(log.value))
            logs << log;
    std::stable_sort(logs.begin(), logs.end(), [](const health::HealthLog &a, const health::HealthLog &b) { return a.date < b.date; });
    for (const health::HealthLog &log : std::as_const(logs))
        s.notesToday->append(NoteToday{Identifier(log.id), log.kind, log.value, Instant::of(log.date)});
    return s;
}

HealthSnapshot healthSnapshot(const HealthSources &sources, const QDateTime &now)
{
    HealthSnapshot s = healthBasics(sources, now);
    QList<InsightSnapshot> insights;
    for (const health::InsightItem &item : sources.insights.items)
        insights << InsightSnapshot{item.id, item.title, item.detail, item.basis, item.symbol, item.tint};
    s.insights = insights;
    if (const auto &forecast = sources.insights.forecast) {
        s.forecast = Whole(forecast->value);
        s.forecastNote = forecastNote(*forecast);
    }
    if (const auto &sleep = sources.insights.sleep)
        s.sleepDebt = finite(sleep->debt);
    QList<food::Meal> meals = sources.meals ? sources.meals->all() : QList<food::Meal>();
    std::stable_sort(meals.begin(), meals.end(), [](const food::Meal &a, const food::Meal &b) { return a.date < b.date; });
    s.history = sources.store ? healthHistory(*sources.store, meals, now) : HealthHistory();
    return s;
}

QList<HealthHistory::Activity> activities(const QList<health::Workout> &workouts)
{
    QList<HealthHistory::Activity> made;
    for (const health::Workout &w : workouts)
        made << HealthHistory::Activity{w.id, w.sport, Instant::of(w.start), wholeOr0(minutesOf(w), true),
                                        finite(w.distance), wholeOf(w.calories, true), training::workoutSymbol(w.sport)};
    return made;
}

HealthHistory healthHistory(const health::HealthStore &store, const QList<food::Meal> &meals, const QDateTime &now)
{
    std::map<QDateTime, HealthHistory::Day> days;
    const auto dayAt = [&days](const QDateTime &at) -> HealthHistory::Day & {
        const QDateTime start = dayStart(at);
        auto found = days.find(start);
        if (found == days.end())
            found = days.emplace(start, HealthHistory::Day{Instant::of(start)}).first;
        return found->second;
    };

    using Day = HealthHistory::Day;
    struct Fill {
        MetricKind kind;
        void (*set)(Day &, double);
    };
    static const Fill fills[] = {
        {MetricKind::Steps, [](Day &d, double v) { d.steps = whole(v, false); }},
        {MetricKind::Exercise, [](Day &d, double v) { d.active = whole(v, true); }},
        {MetricKind::Weight, [](Day &d, double v) { d.weight = finite(v); }},
        {MetricKind::Sleep, [](Day &d, double v) { d.sleep = finite(v); }},
        {MetricKind::DeepSleep, [](Day &d, double v) { d.deep = finite(v); }},
        {MetricKind::RemSleep, [](Day &d, double v) { d.rem = finite(v); }},
        {MetricKind::LightSleep, [](Day &d, double v) { d.light = finite(v); }},
        {MetricKind::SleepPerformance, [](Day &d, double v) { d.sleepScore = whole(v, true); }},
        {MetricKind::SleepEfficiency, [](Day &d, double v) { d.sleepEfficiency = whole(v, true); }},
        {MetricKind::Water, [](Day &d, double v) { d.water = whole(v, true); }},
        {MetricKind::ActiveEnergy, [](Day &d, double v) { d.burned = whole(v, true); }},
    };
    for (const Fill &fill : fills)
        for (const health::DailyMetric &m : store.series(fill.kind, kHistoryDays, now))
            fill.set(dayAt(m.day), m.value);

    const QDateTime since = dayStart(now.addSecs(-qint64(kHistoryDays) * 86400));
    QList<health::Workout> workouts;
    if (const std::shared_ptr<const health::Chosen> chosen = store.chosen(now))
        for (const health::Workout &w : chosen->workouts)
            if (w.start.isValid() && w.start >= since)
                workouts << w;
    std::map<QDateTime, double> workoutMinutes;
    for (const health::Workout &w : std::as_const(workouts))
        workoutMinutes[dayStart(w.start)] += minutesOf(w);
    for (const auto &[start, minutes] : workoutMinutes) {
        Day &day = dayAt(start);
        if (!day.active)
            day.active = whole(minutes, true);
    }

    std::map<QDateTime, food::Nutrients> eaten;
    for (const food::Meal &meal : meals)
        if (meal.date.isValid() && meal.date >= since)
            eaten[dayStart(meal.date)] += meal.total();
    for (const auto &[start, total] : eaten) {
        Day &day = dayAt(start);
        day.calories = whole(total.calories, true);
        day.protein = whole(total.protein, true);
        day.carbs = whole(total.carbs, true);
        day.fat = whole(total.fat, true);
    }

    HealthHistory history;
    std::stable_sort(workouts.begin(), workouts.end(), [](const health::Workout &a, const health::Workout &b) { return a.start > b.start; });
    history.activities = activities(workouts.mid(0, 10));
    for (const auto &[start, day] : days)
        history.days << day;
    if (const QList<health::DailyMetric> need = store.series(MetricKind::SleepNeed, 7, now); !need.isEmpty())
        history.sleepNeed = finite(need.last().value);
    return history;
}

} // namespace mivel::phone
