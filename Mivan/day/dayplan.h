#pragma once

// The day plan: today's open reminders and promises fitted into the free time left in today's
// calendar, and its one undoable write into the calendar.
//
//   const day::DayPlan plan = day::makePlan(brief, UserProfile::load(settings), now);
//   auto added = day::addToCalendar(plan.blocks, journal, day::CalendarTarget::fromSettings(settings));
//   if (!added) show(added.error()); // nothing was left in the calendar
//
// A planned block is a busy event whose URL is "mivel://plan/<item id>" and whose notes end with
// the same link (the plan-clash check reads the notes).

#include "app/daytime.h"
#include "brief/dailybrief.h"
#include "coach/userprofile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <expected>
#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
class UndoJournal;
struct NewEvent;
} // namespace mivel

namespace mivel::day {

struct PlanItem {
    enum class Source { Reminder, Promise };
    QString id; // the reminder's UID, or "p" + the promise's key
    QString title;
    Source source = Source::Reminder;
    int minutes = 30;
    std::optional<QDateTime> due;
    bool overdue = false;
    bool deep = false; // wants a longer stretch (writing, preparing, reviewing)
    QString to;        // the person a promise was made to
    bool operator==(const PlanItem &) const = default;
};

struct PlanBlock {
    PlanItem item;
    QDateTime start;
    QDateTime end;
    QString why;
    bool operator==(const PlanBlock &) const = default;
};

struct DayPlan {
    QList<PlanBlock> blocks; // in the order they were placed
    QList<PlanItem> left;    // found no room
    double free = 0;         // seconds of free time the planner had
    std::optional<QString> empty;
    bool operator==(const DayPlan &) const = default;
};

inline constexpr auto kNoFreeTime = "No free time left in today's calendar.";
inline constexpr auto kNothingDue = "Nothing due today and no open promises — the day is yours.";
// Between two planned blocks.
inline constexpr qint64 kBreakSeconds = 300;
// Free time shorter than this holds no block.
inline constexpr qint64 kShortestGapSeconds = 900;

// Today's free intervals from now (rounded up to the next five minutes, not before the working
// day starts) to the end of the working day, around the busy timed events; none shorter than
// 15 minutes. Hours are wall-clock hours of the profile's working day.
[[nodiscard]] QList<Interval> freeTime(const QList<brief::Event> &events, const UserProfile &profile,
                                       const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The free stretches of at least 30 minutes from now to the end of the working day (`workEnd`
// o'clock on the wall clock of today) between the busy timed events and the ghosts (proposed
// blocks drawn on the timeline); none when the working day is over.
inline constexpr qint64 kStretchSeconds = 1800;
[[nodiscard]] QList<Interval> freeStretches(const QList<brief::Event> &events, const QList<Interval> &ghosts,
                                            const QDateTime &now, int workEnd,
                                            const QTimeZone &zone = QTimeZone::systemTimeZone());

// The items of a brief: its reminders (overdue ones first, then by due time, then undated), then
// its promises.
[[nodiscard]] QList<PlanItem> planItems(const brief::Brief &brief, const QDateTime &now);

// Fits the brief's items into `freeTime`, each in the first stretch it fits with a five-minute
// break after it; never fails.
[[nodiscard]] DayPlan makePlan(const brief::Brief &brief, const UserProfile &profile, const QDateTime &now,
                               const QTimeZone &zone = QTimeZone::systemTimeZone());

// "mivel://plan/" and the id with every byte but ASCII letters and digits percent-encoded.
[[nodiscard]] QString planLink(const QString &itemId);
// The block's notes: its reason, ".", "Planned by Mivel." and the link, one a line.
[[nodiscard]] QString planNotes(const PlanBlock &block);
// True when the event's URL is a plan link (scheme "mivel", host "plan").
[[nodiscard]] bool isPlanned(const brief::Event &event);
// The planned events among `events` (today's, as the brief read them).
[[nodiscard]] QList<brief::Event> eventsToday(const QList<brief::Event> &events);

// Where planned blocks go.
struct CalendarTarget {
    std::optional<QString> folder; // the default folder for new events; none: no writable calendar
    bool allowed = false;          // "apps.calendarAccess" is true
    QTimeZone zone = QTimeZone::systemTimeZone();
    [[nodiscard]] static CalendarTarget fromSettings(const SettingsStore &settings);
};

struct Added {
    QStringList events; // the new events' UIDs, in the blocks' order
    QUuid undo;         // the one journal entry that takes them out again
    // Not empty when the write failed part-way and some events couldn't be taken out again:
    // what went wrong (the events are those that stayed).
    QString problem;
    bool operator==(const Added &) const = default;
};

// Writes one new event into a folder and answers its UID (`VdirCalendar::addEvent`).
using EventWriter = std::function<std::expected<QString, QString>(const QString &, const NewEvent &, const QTimeZone &)>;

inline constexpr auto kNoCalendarAccess =
    "Mivel doesn't have access to your calendars. Allow it in Settings › General, under Calendars & Reminders.";

// Writes each block as a busy event and records one journal entry "Planned 3 things in today's
// calendar" holding them. A write that fails part-way takes out the events already written, so
// the calendar is as before, and answers the calendar's error; nothing is journaled then. Events
// that couldn't be taken out are journaled and answered as added, with the error as `problem`,
// so Undo is offered for them and nothing is added twice.
[[nodiscard]] std::expected<Added, QString> addToCalendar(const QList<PlanBlock> &blocks, UndoJournal &journal,
                                                          const CalendarTarget &target, EventWriter write = {});

// The journal entry's title for `count` blocks.
[[nodiscard]] QString plannedTitle(qsizetype count);

} // namespace mivel::day
