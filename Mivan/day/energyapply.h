#pragma once

// Carrying out an energy plan on the calendar: each proposed move puts that one occurrence of a
// focus block at its better time, a proposed new focus block becomes a busy "Focus" event, and
// the whole change is one undo-journal entry (the moved occurrences' earlier times and the new
// event), which puts everything back.
//
//   auto applied = day::applyEnergy(plan, journal, day::EnergyCalendar::fromSettings(settings), now);
//   if (!applied) show(applied.error()); // the calendar is as it was (or Undo can put it back)
//   else say(applied->said);              // "Moved 1 focus block to a better time"
//
// A move finds its occurrence by the UID exactly and a start within a minute of the planned
// one, in today's calendar as it is now; one that has gone, moved on its own, gained
// attendees or sits in a read-only calendar is left alone. A write failing part-way puts back
// what this call changed; whatever can't be put back is journaled, so Undo still can.

#include "day/dayplan.h"
#include "day/energyday.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class EventStore;
class SettingsStore;
class UndoJournal;
struct CalendarEvent;
} // namespace mivel

namespace mivel::day {

inline constexpr auto kFocusTitle = "Focus";
inline constexpr auto kFocusNotes = "Put in your best hours by Mivel.";
inline constexpr auto kNothingMoved = "Nothing needed moving";

// What applying reaches of the calendar.
struct EnergyCalendar {
    bool allowed = false;          // "apps.calendarAccess" is true
    std::optional<QString> folder; // where a new focus event goes; none: no writable calendar
    QTimeZone zone = QTimeZone::systemTimeZone();
    // The calendar's occurrences overlapping [from, to) as they stand now, each with whether its
    // folder may be written.
    std::function<QList<std::pair<CalendarEvent, bool>>(const QDateTime &, const QDateTime &)> read;
    // Moves occurrences (and back again on a failure) and takes a created event out again.
    std::shared_ptr<EventStore> store;
    EventWriter write; // none: VdirCalendar::addEvent

    // The configured calendar folders, their undo store and the access setting.
    [[nodiscard]] static EnergyCalendar fromSettings(const SettingsStore &settings);
    // What the planner reads of today's occurrences: UID, start, attendees, writable, all day.
    [[nodiscard]] QList<EnergyDay::CalendarFacts> facts(const QDate &day) const;
};

struct EnergyApplied {
    std::optional<QUuid> undo; // none: nothing changed
    QString said;
    bool operator==(const EnergyApplied &) const = default;
};

// "Moved 2 focus blocks to a better time, and added one", "Added focus time to your calendar".
[[nodiscard]] QString energySummary(qsizetype moved, bool added);

// Applies the plan's moves and new focus block (see the file comment). `now` names the day when
// the plan has neither.
[[nodiscard]] std::expected<EnergyApplied, QString> applyEnergy(const EnergyDay::Plan &plan, UndoJournal &journal,
                                                                const EnergyCalendar &calendar, const QDateTime &now);

} // namespace mivel::day
