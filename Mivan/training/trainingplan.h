#pragma once

// The next seven days of training, from tomorrow on: each day hard, easy or rest, with a sport,
// a length, a start in a free stretch of the calendar and the reason shown with it. Worked out
// from the workouts of the last six weeks (how many a week, on which weekdays, at what hour,
// which sports, how long), tomorrow's recovery forecast, signs of strain and the cycle.
//
// The plan's sessions go into the calendar once: a day that already holds a session Mivel
// planned is left as it is, and Mivel's own planned sessions never count as busy when a plan
// looks for free time, so planning again finds the same slots rather than moving around them.

#include "app/eventsource.h"
#include "healthstore/hardworkout.h"
#include "healthstore/healthrecords.h"

#include <QTimeZone>

#include <expected>
#include <functional>
#include <optional>

namespace mivel {
class UndoJournal;
}

namespace mivel::health {

namespace training {

enum class DayKind { Hard, Easy, Rest };

[[nodiscard]] QString kindName(DayKind kind); // "hard", "easy", "rest"

struct PlanDay {
    QDateTime date; // local midnight at the start of the day
    DayKind kind = DayKind::Rest;
    QString sport;  // "Rest" on rest days
    std::optional<QDateTime> start;
    int minutes = 0; // 0 on rest days
    QString why;
    bool operator==(const PlanDay &) const = default;
};

// Whether the calendar holds something in [from, to) that isn't all-day and isn't marked free.
using BusyCheck = std::function<bool(const QDateTime &from, const QDateTime &to)>;

struct PlanInputs {
    QList<Workout> workouts;
    std::optional<int> recovery; // tomorrow's forecast in percent
    bool strained = false;
    bool lateInCycle = false;
    QDateTime now;
    QTimeZone zone = QTimeZone::systemTimeZone();
    BusyCheck busy; // none: every slot is free
};

// The seven days from tomorrow, in date order. Never fails.
[[nodiscard]] QList<PlanDay> week(const PlanInputs &inputs);

// The notes line that marks a calendar event as a session Mivel planned.
inline constexpr auto kPlannedByMivel = "Planned by Mivel.";

// The link of a session Mivel planned: "mivel://train/" and its start in whole seconds since 1970.
inline constexpr auto kSessionLinkPrefix = "mivel://train/";
[[nodiscard]] QString sessionLink(const QDateTime &start);

// Whether `event` is a training session Mivel planned (its link, or its notes' last line and a
// title ending " · hard" or " · easy").
[[nodiscard]] bool isPlannedSession(const CalendarEvent &event);

// A busy check over `events` (read for the plan's span): timed events that aren't free, Mivel's
// own planned sessions left out.
[[nodiscard]] BusyCheck busyIn(QList<CalendarEvent> events);

// The title of a day's session: the sport, " · " and "hard" or "easy".
[[nodiscard]] QString sessionTitle(const PlanDay &day);

struct Scheduled {
    int added = 0;
    int alreadyThere = 0; // days whose session the calendar already held
    std::optional<QUuid> undo; // the undo entry, when anything was added
};

// Writes one event per day that isn't rest and has a start into `folder`, except on a day whose
// calendar (`existing`, read for the plan's span) already holds a session Mivel planned, and
// records the events added as one undo entry ("Planned 3 training sessions"). When an event
// can't be written, those written before it are removed again and nothing is recorded.
[[nodiscard]] std::expected<Scheduled, QString> addToCalendar(const QList<PlanDay> &days, const QString &folder,
                                                              const QList<CalendarEvent> &existing,
                                                              const QTimeZone &zone, UndoJournal &journal);

} // namespace training
} // namespace mivel::health
