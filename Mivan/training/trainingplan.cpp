#include "training/trainingplan.h"

#include "app/daytime.h"
#include "app/statistics.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "app/wallclock.h"
#include "healthstore/workoutkind.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace mivel::health::training {
namespace {

constexpr qint64 kDay = 86400;
constexpr qint64 kRecentSeconds = 42 * kDay;

double minutesOf(const Workout &w)
{
    return std::max<double>(0, double(w.start.secsTo(w.end)) / 60.0);
}

double startHour(const Workout &w, const QTimeZone &zone)
{
    const QTime t = w.start.toTimeZone(zone).time();
    return t.hour() + t.minute() / 60.0;
}

int rounded(double x)
{
    return int(std::lround(x));
}

double medianOf(QList<double> values)
{
    return median(std::span<const double>(values.constData(), size_t(values.size())));
}

using day::dayStart;

// The sport met most often among `workouts` that pass `counted`, the workouts grouped by sport;
// ties go to the sport met first (the grouping has no order of its own).
std::optional<QString> mostFrequent(const QList<Workout> &workouts, const std::function<bool(const Workout &)> &counted)
{
    const QMap<QString, QList<Workout>> bySport = workoutsBySport(workouts);
    QStringList order;
    for (const Workout &w : workouts)
        if (counted(w) && !order.contains(w.sport))
            order << w.sport;
    std::optional<QString> best;
    qsizetype bestCount = 0;
    for (const QString &sport : order) {
        const qsizetype count = std::ranges::count_if(bySport.value(sport), counted);
        if (!best || count > bestCount) {
            best = sport;
            bestCount = count;
        }
    }
    return best;
}

QList<int> fallbackDays(bool none, int perWeek)
{
    if (none)
        return {1, 3, 5};
    if (perWeek <= 2)
        return {1, 4};
    if (perWeek == 3)
        return {1, 3, 5};
    if (perWeek == 4)
        return {1, 2, 4, 6};
    if (perWeek == 5)
        return {1, 2, 4, 5, 7};
    return {1, 2, 3, 5, 6, 7};
}

} // namespace

QString kindName(DayKind kind)
{
    switch (kind) {
    case DayKind::Hard:
        return QStringLiteral("hard");
    case DayKind::Easy:
        return QStringLiteral("easy");
    case DayKind::Rest:
        break;
    }
    return QStringLiteral("rest");
}

QList<PlanDay> week(const PlanInputs &in)
{
    const QTimeZone &zone = in.zone;
    QList<Workout> recent;
    for (const Workout &w : in.workouts)
        if (w.start.isValid() && w.start > in.now.addSecs(-kRecentSeconds))
            recent << w;
    // In time order (then by sport and id), so "the sport met first" is the same whatever order
    // the workouts came in: a plan made again never flips between two sports met equally often.
    std::ranges::stable_sort(recent, [](const Workout &a, const Workout &b) {
        return std::tie(a.start, a.sport, a.id) < std::tie(b.start, b.sport, b.id);
    });

    // Sessions a week: the median of the last six weeks' counts.
    QList<double> counts(6, 0);
    for (const Workout &w : recent) {
        const qint64 age = w.start.secsTo(in.now);
        const qint64 index = age < 0 ? 0 : age / (7 * kDay);
        if (index >= 0 && index < 6)
            ++counts[index];
    }
    const int perWeek = rounded(medianOf(counts));
    const QList<int> fallback = fallbackDays(recent.isEmpty(), perWeek);

    // The hard and the easy sport.
    QString hardSport = QStringLiteral("Run");
    if (!recent.isEmpty())
        hardSport = mostFrequent(recent, isHard).value_or(recent.first().sport);
    QString easySport =
        mostFrequent(recent, [&](const Workout &w) { return w.sport != hardSport; })
            .value_or(QStringLiteral("Easy ") + hardSport.toLower());

    // The usual start hour and the sessions' lengths.
    QList<double> hours;
    QList<double> hardMinutes;
    QList<double> easyMinutes;
    for (const Workout &w : recent) {
        hours << startHour(w, zone);
        (isHard(w) ? hardMinutes : easyMinutes) << minutesOf(w);
    }
    const double usualHour = hours.isEmpty() ? 18.5 : medianOf(hours);
    const int hardLength = hardMinutes.isEmpty() ? 60 : rounded(medianOf(hardMinutes));
    const int easyLength = easyMinutes.isEmpty() ? 40 : rounded(medianOf(easyMinutes));

    // The usual weekdays: those whose workouts fell on two calendar days or more.
    std::map<int, QSet<QDate>> daysByWeekday;
    for (const Workout &w : recent)
        daysByWeekday[w.start.toTimeZone(zone).date().dayOfWeek()].insert(w.start.toTimeZone(zone).date());
    auto usual = [&](int weekday) {
        const auto it = daysByWeekday.find(weekday);
        return it != daysByWeekday.end() && it->second.size() >= 2;
    };
    const QDate today = in.now.toTimeZone(zone).date();
    QList<int> usualDays;
    for (int d = 1; d <= 7; ++d)
        if (usual(today.addDays(d).dayOfWeek()))
            usualDays << d;
    const QList<int> trainingDays = usualDays.size() >= 2 ? usualDays : fallback;

    QList<PlanDay> plan;
    int lastHard = -2;
    for (int d = 1; d <= 7; ++d) {
        const QDate date = today.addDays(d);
        PlanDay day;
        day.date = dayStart(date, zone);
        if (!trainingDays.contains(d)) {
            day.kind = DayKind::Rest;
            day.sport = QStringLiteral("Rest");
            day.why = QStringLiteral("Rest lets the training land");
            plan << day;
            continue;
        }
        if (lastHard == d - 1) {
            day.kind = DayKind::Easy;
            day.why = QStringLiteral("The day after a hard one: keep it easy");
        } else {
            day.kind = DayKind::Hard;
            day.why = QStringLiteral("A day after rest \u2014 room to push");
        }
        bool decided = false;
        if (d == 1 && in.strained) {
            day.kind = DayKind::Rest;
            day.why = QStringLiteral("Your body is showing strain \u2014 rest first");
            decided = true;
        } else if (d == 1 && in.recovery && *in.recovery <= 44) {
            day.kind = DayKind::Easy;
            day.why = QStringLiteral("Recovery looks low tomorrow (~%1)").arg(*in.recovery);
            decided = true;
        }
        if (!decided && in.lateInCycle && day.kind == DayKind::Hard)
            day.why += QStringLiteral("; late in the cycle, it's fine to go a little lighter");
        if (!decided && d == 2 && in.strained && day.kind == DayKind::Hard) {
            day.kind = DayKind::Easy;
            day.why = QStringLiteral("Easing back in after the strain");
        }
        if (day.kind == DayKind::Hard)
            lastHard = d;
        day.minutes = day.kind == DayKind::Hard ? hardLength : day.kind == DayKind::Easy ? easyLength : 0;
        if (day.kind == DayKind::Rest) {
            day.sport = QStringLiteral("Rest");
            plan << day;
            continue;
        }
        // The weekday's own habits, when it is a usual one.
        QList<Workout> sameWeekday;
        if (usual(date.dayOfWeek()))
            for (const Workout &w : recent)
                if (w.start.toTimeZone(zone).date().dayOfWeek() == date.dayOfWeek())
                    sameWeekday << w;
        const std::optional<QString> preferred = mostFrequent(sameWeekday, [](const Workout &) { return true; });
        QList<double> weekdayHours;
        for (const Workout &w : sameWeekday)
            weekdayHours << startHour(w, zone);
        const double hour = weekdayHours.isEmpty() ? usualHour : medianOf(weekdayHours);
        day.sport = preferred.value_or(day.kind == DayKind::Hard ? hardSport : easySport);

        // The usual hour to the quarter, kept within the day (23.9 is 23:45, not tomorrow's
        // midnight), then 18:30, 07:00 and 12:30: wall-clock times of the day, so a day the
        // clocks change on keeps them.
        const int quarters = std::clamp(int(std::lround(hour * 4)), 0, 95);
        for (const QTime wall : {QTime(quarters / 4, quarters % 4 * 15), QTime(18, 30), QTime(7, 0), QTime(12, 30)}) {
            const std::optional<QDateTime> at = wallClockTime(date, wall, zone);
            if (!at)
                continue;
            const QDateTime candidate = *at;
            if (!in.busy || !in.busy(candidate, candidate.addSecs(qint64(day.minutes + 20) * 60))) {
                day.start = candidate;
                break;
            }
        }
        if (!day.start)
            day.why += QStringLiteral(" \u2014 the calendar is full; find a gap");
        plan << day;
    }
    return plan;
}

QString sessionLink(const QDateTime &start)
{
    return QLatin1String(kSessionLinkPrefix) + QString::number(start.toSecsSinceEpoch());
}

bool isPlannedSession(const CalendarEvent &event)
{
    // "mivel://train/1767225600"; the movement coach's bookings share the prefix with a word
    // ("mivel://train/walk") and are no planned session.
    if (event.url.startsWith(QLatin1String(kSessionLinkPrefix))) {
        const QStringView rest = QStringView(event.url).mid(qsizetype(std::strlen(kSessionLinkPrefix)));
        return !rest.isEmpty() && std::ranges::all_of(rest, [](QChar c) { return c >= u'0' && c <= u'9'; });
    }
    return event.notes.trimmed().endsWith(QLatin1String(kPlannedByMivel))
           && (event.title.endsWith(QStringLiteral(" \u00B7 hard")) || event.title.endsWith(QStringLiteral(" \u00B7 easy")));
}

BusyCheck busyIn(QList<CalendarEvent> events)
{
    events.removeIf([](const CalendarEvent &e) { return e.allDay || e.free || isPlannedSession(e); });
    return [events = std::move(events)](const QDateTime &from, const QDateTime &to) {
        return std::ranges::any_of(events, [&](const CalendarEvent &e) { return e.start < to && e.end > from; });
    };
}

QString sessionTitle(const PlanDay &day)
{
    return day.sport + QStringLiteral(" \u00B7 ") + kindName(day.kind);
}

std::expected<Scheduled, QString> addToCalendar(const QList<PlanDay> &days, const QString &folder,
                                                const QList<CalendarEvent> &existing, const QTimeZone &zone,
                                                UndoJournal &journal)
{
    QSet<QDate> alreadyPlanned;
    for (const CalendarEvent &e : existing)
        if (isPlannedSession(e))
            alreadyPlanned.insert(e.start.toTimeZone(zone).date());

    Scheduled result;
    QStringList written;
    for (const PlanDay &day : days) {
        if (day.kind == DayKind::Rest || !day.start)
            continue;
        if (alreadyPlanned.contains(day.date.toTimeZone(zone).date())) {
            ++result.alreadyThere;
            continue;
        }
        NewEvent event;
        event.title = sessionTitle(day);
        event.start = *day.start;
        event.end = day.start->addSecs(qint64(day.minutes) * 60);
        event.notes = day.why + QStringLiteral(".\n") + QLatin1String(kPlannedByMivel);
        event.url = sessionLink(*day.start);
        const auto uid = VdirCalendar::addEvent(folder, event, zone);
        if (!uid) {
            // None of this call's sessions stay when one can't be written.
            for (const QString &made : std::as_const(written))
                QFile::remove(QDir(folder).filePath(made + QStringLiteral(".ics")));
            return std::unexpected(uid.error());
        }
        written << *uid;
    }
    result.added = int(written.size());
    if (!written.isEmpty())
        result.undo = journal.recordEvents(
            QStringLiteral("Planned %1 training session%2").arg(written.size()).arg(written.size() == 1 ? "" : "s"),
            written);
    return result;
}

} // namespace mivel::health::training
