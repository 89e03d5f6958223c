#include "brief/dailybrief.h"

#include "app/daytime.h"
#include "app/calendarfolders.h"
#include "app/vdircalendar.h"
#include "app/wallclock.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace mivel::brief {
namespace {

using day::dayStart;

} // namespace

QString greeting(const QDateTime &now, const QTimeZone &zone)
{
    const int hour = now.toTimeZone(zone).time().hour();
    if (hour < 12)
        return QStringLiteral("Good morning");
    if (hour < 18)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

QList<Reminder> dayReminders(QList<Reminder> open, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime end = dayStart(now.toTimeZone(zone).date().addDays(1), zone);
    QList<Reminder> dated;
    QList<Reminder> undated;
    for (Reminder &r : open) {
        if (!r.due)
            undated << std::move(r);
        else if (*r.due < end)
            dated << std::move(r);
    }
    std::ranges::stable_sort(dated, [](const Reminder &a, const Reminder &b) { return *a.due < *b.due; });
    return dated + undated;
}

EventReach reminderReach(const SettingsStore &settings)
{
    EventReach reach = EventReach::fromSettings(settings);
    reach.allowed = calendarfolders::access(settings, true) == calendarfolders::Access::Granted;
    return reach;
}

QCoro::Task<QList<Reminder>> fetchReminders(EventReach reach)
{
    if (!reach.allowed)
        co_return QList<Reminder>{};
    auto work = [reach = std::move(reach)] {
        const VdirCalendar calendar(calendarfolders::collections(reach.folders), reach.zone);
        QList<Reminder> open;
        for (const CalendarTask &task : calendar.tasks())
            if (!task.completed)
                open << Reminder{task.uid, task.title, task.due, task.calendarTitle, task.notes};
        return open;
    };
    QFuture<QList<Reminder>> read = QtConcurrent::run(std::move(work));
    co_return co_await read;
}

QCoro::Task<Brief> build(QDateTime now, Loaders loaders, QTimeZone zone)
{
    Brief made;
    made.date = now;
    made.greeting = greeting(now, zone);
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime from = dayStart(today, zone);
    const QDateTime to = dayStart(today.addDays(1), zone);

    // Every loader starts before the first wait, so the parts load side by side.
    std::optional<QCoro::Task<Events>> events;
    if (loaders.events)
        events.emplace(loaders.events(from, to));
    std::optional<QCoro::Task<QList<Reminder>>> reminders;
    if (loaders.reminders)
        reminders.emplace(loaders.reminders());
    std::optional<QCoro::Task<QList<Promise>>> promises;
    if (loaders.promises)
        promises.emplace(loaders.promises());
    std::optional<QCoro::Task<std::optional<Weather>>> weather;
    if (loaders.weather)
        weather.emplace(loaders.weather());

    if (events) {
        Events read = co_await std::move(*events);
        made.calendarBlocked = read.blocked;
        made.events = std::move(read.events);
        if (read.blocked)
            made.notes << QString::fromUtf8(kCalendarNote);
    }
    if (reminders) {
        QList<Reminder> open = co_await std::move(*reminders);
        made.reminders = dayReminders(std::move(open), now, zone);
    }
    if (promises) {
        QList<Promise> found = co_await std::move(*promises);
        made.promises = std::move(found);
    }
    if (weather) {
        std::optional<Weather> w = co_await std::move(*weather);
        made.weather = std::move(w);
    }
    co_return made;
}

} // namespace mivel::brief
