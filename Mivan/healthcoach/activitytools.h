#pragma once

// The movement coach's two agent tools: suggest_activity (today's movement from the readiness,
// the profile and the user's past answers, at a free time of today's calendar, as a list card
// and a JSON reply) and schedule_activity (books one movement after the user confirms: one
// event with a reminder ten minutes before, one undo entry, one accepted answer).
//
// schedule_activity refuses, before anything is asked: an activity that isn't one of the eight
// raw values, a start that doesn't read or has passed, minutes that aren't a finite number from
// 1 to 600, and a time that a busy event of the calendar already takes (the coach's own sessions
// included). The calendar is read and written off the main thread, on the pool given.

#include "app/clocktext.h"
#include "agent/tools/mivantool.h"
#include "memory/insights/insightformat.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QThreadPool;

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

class HealthStore;

struct ActivityToolServices {
    // The one health store, reached only off the main thread.
    std::function<HealthStore &()> store;
    // The profile, the answers, the calendar folders and the user's calendar consent.
    SettingsStore *settings = nullptr;
    LocalClock clock;
    // Where Mivel makes a calendar of its own when no folder holds one.
    QString ownCalendars;
    // Told after an event was written, so its alarm is scheduled.
    std::function<void()> calendarChanged;
    // The desktop's clock: true for 24 hours, false for 12; none: the locale's.
    std::function<HourCycle()> clockHours;
    // Where the store and calendar work runs; none: the global pool. The owner waits for it.
    QThreadPool *pool = nullptr;
};

// suggest_activity and schedule_activity, in the catalogue's order.
[[nodiscard]] QList<ToolPtr> activityTools(const ActivityToolServices &services);

// A time of day as the user's desktop shows it: "18:15" on a 24-hour clock, "6:15 PM" on a
// 12-hour one, else the locale's short form; in the clock's zone.
[[nodiscard]] QString shownTime(const QDateTime &at, const LocalClock &clock, HourCycle clockHours);

} // namespace mivel::health
