#pragma once

// Fires the alarms (VALARM) of the user's events and reminders as desktop notices. vdir folders
// have no service that rings them, so Mivel does while it runs: it looks ahead every few
// minutes, and at once after a tool added an event or a reminder, and posts each alarm once
// when its time comes. An alarm that passed while Mivel wasn't running is not replayed. Only
// calendars and reminders the user let Mivel use are read.

#include "app/vdircalendar.h"
#include "memory/insights/insightformat.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

namespace mivel {

class DesktopNotifications;
class SettingsStore;

struct CalendarAlarm {
    QString key; // the item's UID and the alarm's time: each alarm rings once
    QDateTime at;
    QString title;
    QString body;
    bool operator==(const CalendarAlarm &) const = default;
};

// The alarms of `events` and `tasks` that go off after `from` and no later than `to`, by time.
[[nodiscard]] QList<CalendarAlarm> alarmsBetween(const QList<CalendarEvent> &events, const QList<CalendarTask> &tasks,
                                                 const QDateTime &from, const QDateTime &to, const LocalClock &clock);

class CalendarAlarms final : public QObject
{
    Q_OBJECT
public:
    // How far ahead each look reaches, and how often it looks.
    static constexpr int kLookAheadSeconds = 15 * 60;
    static constexpr int kLookEveryMs = 5 * 60 * 1000;

    CalendarAlarms(SettingsStore &settings, DesktopNotifications &notices, LocalClock clock = {});

    void start();
    // Looks again now (an event or reminder was written).
    void refresh();

private:
    QCoro::Task<void> look();
    void armFireTimer();
    void fireDue();

    SettingsStore &m_settings;
    DesktopNotifications &m_notices;
    LocalClock m_clock;
    QTimer m_lookTimer;
    QTimer m_fireTimer;
    QDateTime m_lookedFrom;
    QList<CalendarAlarm> m_pending;
    QSet<QString> m_rung;
    bool m_looking = false;
    bool m_lookAgain = false;
};

} // namespace mivel
