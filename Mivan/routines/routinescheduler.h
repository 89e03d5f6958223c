#pragma once

// When routines start. Time triggers (daily, every, once) are looked at on a coarse timer: a
// routine is due when its next run after its last run (or, never run, after it was made) has
// come. A daily time the clocks skip runs at the moment they change, a time shown twice runs at
// its first showing only; a run missed while the app wasn't running is made up once, late, at
// the first look after the start, never as a burst of every missed time. "When Mivel starts"
// routines run at the start; the context events (Wi-Fi, lock, wake, displays, headphones,
// power) start the routines waiting for them. Disabled routines never start.
//
//   RoutineScheduler scheduler({routines, [&](const Routine &r, const QString &why) { runner.enqueue(r, why); }});
//   scheduler.start();
//
// The scheduler only decides; the runner runs and stamps the routine's last run. Main thread.

#include "platform/contextevents.h"
#include "routines/routines.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>

#include <functional>

namespace mivel {

class RoutineScheduler : public QObject
{
    Q_OBJECT
public:
    // Hands a routine to the runner, with what started it ("Weekdays at 7:05 AM").
    using Enqueue = std::function<void(const Routine &routine, const QString &reason)>;
    struct Parts {
        Routines &routines;
        Enqueue enqueue;
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale;
        ContextEvents *events = nullptr; // none: no event triggers
    };

    explicit RoutineScheduler(Parts parts, QObject *parent = nullptr);

    // Once (later calls do nothing): the launch routines, a first look at the time triggers,
    // then one every kCheckSeconds, and the context events.
    void start();
    [[nodiscard]] bool started() const { return m_started; }

    // One look at the time triggers at `now`.
    void check(const QDateTime &now);
    // The routines this event starts.
    void onContextEvent(const ContextEvent &event);

    // When a time routine runs next, as this scheduler sees it (none: not a time routine, or
    // disabled, or nothing ahead).
    [[nodiscard]] std::optional<QDateTime> nextRunOf(const Routine &routine, const QDateTime &now) const;

    static constexpr int kCheckSeconds = 20;
    // A run this far behind its time is a run made up after the app was away.
    static constexpr int kLateSeconds = 120;
    static constexpr auto kLateNote = " (late: Mivel wasn't running then)";

private:
    [[nodiscard]] std::optional<QDateTime> since(const Routine &routine) const;
    void fire(const Routine &routine, const QString &reason, const QDateTime &now);

    Parts m_parts;
    QTimer m_timer;
    bool m_started = false;
    // Routines handed to the runner in this run of the app, by id, and when.
    QHash<QUuid, QDateTime> m_fired;
    // Routines first seen without a last run or a creation date, and when.
    QHash<QUuid, QDateTime> m_seen;
};

} // namespace mivel
