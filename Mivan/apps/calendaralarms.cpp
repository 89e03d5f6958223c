#include "apps/calendaralarms.h"
#include "app/clocktext.h"
#include "app/relativedate.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "platform/desktopnotifications.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {
namespace {

struct Found {
    QList<CalendarEvent> events;
    QList<CalendarTask> tasks;
};

Found readFolders(QStringList collections, bool events, bool tasks, QDateTime from, QDateTime to, QTimeZone zone)
{
    const VdirCalendar calendar(collections, zone);
    Found found;
    // Alarms ring up to a week before their event.
    if (events)
        found.events = calendar.events(from.addDays(-1), to.addDays(7));
    if (tasks) {
        found.tasks = calendar.tasks();
        found.tasks.removeIf([](const CalendarTask &t) { return t.completed; });
    }
    return found;
}

} // namespace

QList<CalendarAlarm> alarmsBetween(const QList<CalendarEvent> &events, const QList<CalendarTask> &tasks,
                                   const QDateTime &from, const QDateTime &to, const LocalClock &clock)
{
    QList<CalendarAlarm> alarms;
    const auto within = [&](const QDateTime &at) { return at > from && at <= to; };
    for (const CalendarEvent &event : events)
        for (const QDateTime &at : event.alarms)
            if (within(at)) {
                const QString time = event.allDay
                                         ? QStringLiteral("All day")
                                         : clockText(event.start.toTimeZone(clock.zone).time(), clock.locale);
                QString body = QStringLiteral("Starts %1").arg(time);
                if (!event.location.isEmpty())
                    body += QStringLiteral(" · ") + event.location;
                alarms << CalendarAlarm{event.uid + QLatin1Char('@') + QString::number(at.toMSecsSinceEpoch()), at,
                                        event.title.isEmpty() ? QStringLiteral("Untitled") : event.title, body};
            }
    for (const CalendarTask &task : tasks)
        for (const QDateTime &at : task.alarms)
            if (within(at)) {
                const QString body = task.due ? QStringLiteral("Due %1").arg(abbreviatedDateTimeText(*task.due, clock))
                                              : task.calendarTitle;
                alarms << CalendarAlarm{task.uid + QLatin1Char('@') + QString::number(at.toMSecsSinceEpoch()), at,
                                        task.title.isEmpty() ? QStringLiteral("Reminder") : task.title, body};
            }
    std::stable_sort(alarms.begin(), alarms.end(), [](const CalendarAlarm &a, const CalendarAlarm &b) { return a.at < b.at; });
    return alarms;
}

CalendarAlarms::CalendarAlarms(SettingsStore &settings, DesktopNotifications &notices, LocalClock clock)
    : m_settings(settings)
    , m_notices(notices)
    , m_clock(std::move(clock))
{
    m_lookTimer.setInterval(kLookEveryMs);
    connect(&m_lookTimer, &QTimer::timeout, this, &CalendarAlarms::refresh);
    m_fireTimer.setSingleShot(true);
    connect(&m_fireTimer, &QTimer::timeout, this, &CalendarAlarms::fireDue);
}

void CalendarAlarms::start()
{
    // Alarms of the last minute still ring: the app may have just started for them.
    m_lookedFrom = m_clock.current().addSecs(-60);
    m_lookTimer.start();
    refresh();
}

void CalendarAlarms::refresh()
{
    if (m_looking) {
        m_lookAgain = true;
        return;
    }
    look();
}

QCoro::Task<void> CalendarAlarms::look()
{
    m_looking = true;
    do {
        m_lookAgain = false;
        const bool events = calendarfolders::access(m_settings, false) == calendarfolders::Access::Granted;
        const bool tasks = calendarfolders::access(m_settings, true) == calendarfolders::Access::Granted;
        // The last minute again: an alarm written just now for this minute still rings.
        const QDateTime from = std::min(m_lookedFrom, m_clock.current().addSecs(-60));
        m_lookedFrom = m_clock.current().addSecs(-60);
        const QDateTime to = m_clock.current().addSecs(kLookAheadSeconds);
        if (!events && !tasks)
            break;
        const QStringList collections = calendarfolders::collections(calendarfolders::configured(m_settings));
        QFuture<Found> reading = QtConcurrent::run(readFolders, collections, events, tasks, from, to, m_clock.zone);
        const Found found = co_await reading;
        for (const CalendarAlarm &alarm : alarmsBetween(found.events, found.tasks, from, to, m_clock)) {
            const bool known = std::any_of(m_pending.begin(), m_pending.end(),
                                           [&](const CalendarAlarm &a) { return a.key == alarm.key; });
            if (!known && !m_rung.contains(alarm.key))
                m_pending << alarm;
        }
        std::stable_sort(m_pending.begin(), m_pending.end(),
                         [](const CalendarAlarm &a, const CalendarAlarm &b) { return a.at < b.at; });
    } while (m_lookAgain);
    m_looking = false;
    armFireTimer();
}

void CalendarAlarms::armFireTimer()
{
    if (m_pending.isEmpty()) {
        m_fireTimer.stop();
        return;
    }
    const qint64 wait = std::clamp<qint64>(m_clock.current().msecsTo(m_pending.first().at), 0, kLookEveryMs);
    m_fireTimer.start(int(wait));
}

void CalendarAlarms::fireDue()
{
    const QDateTime now = m_clock.current();
    while (!m_pending.isEmpty() && m_pending.first().at <= now) {
        const CalendarAlarm alarm = m_pending.takeFirst();
        if (m_rung.contains(alarm.key))
            continue;
        m_rung.insert(alarm.key);
        m_notices.post({alarm.title, alarm.body});
    }
    armFireTimer();
}

} // namespace mivel
