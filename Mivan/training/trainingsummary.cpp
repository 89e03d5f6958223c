#include "training/trainingsummary.h"

#include "app/daytime.h"
#include "app/wallclock.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace mivel::health::training {

namespace {

constexpr qint64 kThirtyDays = 2592000;
constexpr int kWeeks = 8;
constexpr int kRecent = 8;

bool startsBefore(const Workout &a, const Workout &b)
{
    return a.start < b.start;
}

} // namespace

double workoutMinutes(const Workout &workout)
{
    if (!workout.start.isValid() || !workout.end.isValid())
        return 0;
    return std::max(0.0, double(workout.start.secsTo(workout.end)) / 60.0);
}

using day::dayStart;

QDateTime weekStart(const QDateTime &now, const QTimeZone &zone, Qt::DayOfWeek firstDay)
{
    const QDate today = now.toTimeZone(zone).date();
    const int back = ((today.dayOfWeek() - int(firstDay)) % 7 + 7) % 7;
    return dayStart(today.addDays(-back), zone);
}

TrainingSummary buildSummary(const TrainingInputs &in)
{
    TrainingSummary out;
    QList<Workout> workouts = in.workouts;
    // Only records with a start take part: one without can't be placed in any week.
    workouts.removeIf([](const Workout &w) { return !w.start.isValid(); });

    const QDateTime start = weekStart(in.now, in.zone, in.firstDay);
    const QDate firstDate = start.toTimeZone(in.zone).date();
    for (int k = 0; k < kWeeks; ++k) {
        TrainingWeek week;
        // Calendar weeks, so a week the clocks change in is 167 or 169 hours long.
        const QDate from = firstDate.addDays(7 * (k - (kWeeks - 1)));
        week.start = dayStart(from, in.zone);
        const QDateTime end = dayStart(from.addDays(7), in.zone);
        for (const Workout &w : workouts) {
            if (w.start < week.start || w.start >= end)
                continue;
            const double minutes = workoutMinutes(w);
            week.minutes += minutes;
            ++week.sessions;
            week.byKind[::mivel::training::workoutKind(w.sport)] += minutes;
        }
        out.weeks << week;
    }

    QList<Workout> byStart = workouts;
    std::stable_sort(byStart.begin(), byStart.end(), startsBefore);
    // Newest first; equal starts keep their given order.
    QList<Workout> newestFirst = workouts;
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const Workout &a, const Workout &b) { return a.start > b.start; });
    out.recent = newestFirst.mid(0, kRecent);

    for (const Workout &w : byStart)
        if (w.start >= start)
            out.thisWeek << w;

    QList<double> earlier;
    for (int k = kWeeks - 5; k < kWeeks - 1; ++k)
        if (out.weeks.at(k).sessions > 0)
            earlier << out.weeks.at(k).minutes;
    if (earlier.size() >= 2) {
        double sum = 0;
        for (double m : earlier)
            sum += m;
        out.usual = sum / double(earlier.size());
    }

    const QDateTime monthAgo = in.now.addSecs(-kThirtyDays);
    QStringList order;
    QHash<QString, SportTotal> sports;
    for (const Workout &w : workouts) {
        if (w.start <= monthAgo)
            continue;
        auto it = sports.find(w.sport);
        if (it == sports.end()) {
            order << w.sport;
            it = sports.insert(w.sport, SportTotal{w.sport, 0, 0});
        }
        it->minutes += workoutMinutes(w);
        ++it->sessions;
    }
    for (const QString &name : order)
        out.sports << sports.value(name);
    // Equal minutes keep the order the sports were first met in, so a redraw never swaps them.
    std::stable_sort(out.sports.begin(), out.sports.end(),
                     [](const SportTotal &a, const SportTotal &b) { return a.minutes > b.minutes; });

    out.insights << paceInsights(out.weeks, in.now);
    out.insights << hardDayInsights(workouts, in.metrics, in.now, in.zone);
    out.insights << heartInsights(out.weeks, in.metrics, in.now);
    out.insights << bloodTestInsights(in.markers, workouts, in.now, in.zone);
    return out;
}

} // namespace mivel::health::training
