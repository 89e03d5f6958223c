#pragma once

// The movement coach: what kind of movement suits the user today, for how long, and when it
// fits into today's calendar. It ranks the profile's movements by the day's readiness, this
// week's accepted sessions and the user's past answers (`Decision`s, kept in "coach.decisions"),
// finds 15-minute starts in the windows of the user's routine that keep ten minutes clear of
// every busy event (each occurrence of a repeating one included), and books an accepted plan as
// one calendar event with a reminder and one undo entry.
//
// The answers the coach learns from are `Decision`s (decisions.h).
//
// Days are calendar days in the zone given: the window bounds are wall-clock times on that day,
// so they stay put on a day the clocks change. Every ranking and every tie has a fixed order, so
// the same inputs always give the same plan. The sessions the coach booked carry a
// "mivel://train/" link: a plan made again the same day finds its own session and shows it
// rather than planning around it.

#include "app/eventsource.h"
#include "app/vdircalendar.h"
#include "coach/userprofile.h"
#include "healthcoach/decisions.h"
#include "healthcoach/readiness.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QTimeZone>
#include <QUuid>

#include <expected>
#include <optional>
#include <utility>

namespace mivel {
class UndoJournal;
}

namespace mivel::health {

// The movements ranked best first for today, never empty: the profile's list (walk when it has
// none), with walk, yoga and breathing added on an easy day or once the week's goal is met, walk
// for desk work, and walk and mobility when nothing else has an allowed effort.
[[nodiscard]] QList<Movement> movementChoices(const Readiness &readiness, const UserProfile &profile,
                                              const QList<Decision> &decisions, const CoachClock &clock);
// 100 for an allowed effort, 30/20/10 for its place among the allowed efforts (highest first),
// 40 for a movement in the profile's list and 5 × its tally.
[[nodiscard]] int movementScore(Movement activity, const QList<int> &allowed, const QList<Movement> &list,
                                const QList<Decision> &decisions);

// The 15-minute starts of `window` today where `minutes` fit before its end, from now + 15 min,
// with ten minutes clear of every busy event (timed, not marked free, the coach's own sessions
// included), earliest first.
[[nodiscard]] QList<QDateTime> freeStarts(MoveWindow window, int minutes, const QList<CalendarEvent> &events,
                                          const UserProfile &profile, const CoachClock &clock);

// Whether `event` is a session the coach booked.
[[nodiscard]] bool isCoachSession(const CalendarEvent &event);
// The link a booked session of `activity` carries: "mivel://train/walk".
[[nodiscard]] QString coachSessionLink(Movement activity);

// Whether the day of the clock's now is one of the profile's workdays.
[[nodiscard]] bool isWorkday(const UserProfile &profile, const CoachClock &clock);
// A window named for the day, lower case: "after work" and "before work" on a workday, "this
// afternoon" and "this morning" on a day off (their hours there are the day's, not work's).
[[nodiscard]] QString windowWords(MoveWindow window, bool workday);

struct MovePlan {
    Movement activity = Movement::Walk;
    QDateTime start;
    int minutes = 0;
    MoveWindow window = MoveWindow::Flexible;
    QString reason;
    // Already in the calendar: the session the coach booked today.
    bool booked = false;
    bool operator==(const MovePlan &) const = default;

    // {"activity", "start" (seconds since 2001), "minutes", "window", "reason"}, every key
    // required; the booked flag isn't stored.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<MovePlan> fromJson(const QJsonObject &object);

    // The length for `activity` on the readiness' tier.
    [[nodiscard]] static int minutesFor(Movement activity, const Readiness &readiness, const UserProfile &profile);
    // (window, start) pairs: `first`, then after work, before work, lunch and flexible, each
    // window once, each start at least an hour from every one kept before it.
    [[nodiscard]] static QList<std::pair<MoveWindow, QDateTime>> candidates(MoveWindow first, int minutes,
                                                                           const QList<CalendarEvent> &events,
                                                                           const UserProfile &profile,
                                                                           const CoachClock &clock);
    // Today's plan: when the calendar holds a session the coach booked today (of `activity`, when
    // one is asked for), that session; else the given activity or the first choice at
    // candidates[index modulo their number]. None when no window has a free start.
    [[nodiscard]] static std::optional<MovePlan> make(const Readiness &readiness, const UserProfile &profile,
                                                      const QList<Decision> &decisions,
                                                      const QList<CalendarEvent> &events, const CoachClock &clock,
                                                      std::optional<Movement> activity = std::nullopt, int index = 0);
    // The session the coach booked on `clock.now`'s day (the earliest when there are several).
    [[nodiscard]] static std::optional<MovePlan> bookedToday(const QList<CalendarEvent> &events,
                                                             const CoachClock &clock);
};

// The first busy event (timed, not marked free; the coach's own sessions included) overlapping
// [start, end), earliest first; none when the time is free.
[[nodiscard]] std::optional<CalendarEvent> firstClash(const QList<CalendarEvent> &events, const QDateTime &start,
                                                      const QDateTime &end);

// The event a booked plan is: "Walk · Mivel", the plan's reason as its notes, the coach's link,
// a reminder ten minutes before, busy.
[[nodiscard]] NewEvent sessionEvent(const MovePlan &plan);
// The undo entry's title of a booking: "Added walk at 18:15".
[[nodiscard]] QString bookingTitle(const MovePlan &plan, const QString &shownStart);

struct Booking {
    QString eventID;
    QUuid undoID;
};

// The one lock every booking holds while it checks the calendar and writes, so two bookings
// (a tool's and the morning window's) never both take the same time.
[[nodiscard]] QMutex &sessionBookingLock();

// Writes the plan as one event in `folder`: "Walk · Mivel", the plan's reason as its notes, the
// coach's link and a reminder ten minutes before; then one undo entry, "Added walk at 18:15"
// (`shownStart` is the start as the user reads it), that deletes it again. When the event can't
// be written the error says why and nothing is recorded.
[[nodiscard]] std::expected<Booking, QString> addToCalendar(const MovePlan &plan, const QString &folder,
                                                           const QTimeZone &zone, const QString &shownStart,
                                                           UndoJournal &journal);

} // namespace mivel::health
