#pragma once

// The day's movement in the morning window: the movement coach's plan for today (an activity, a
// free start in today's calendar, a length and a reason) as the brief carries it, and the card
// that lets the user act on it: Add to calendar (one event with a reminder ten minutes before and
// one undo entry), Undo, Not today, Other time (the next start an hour or more from the others)
// and Something else (the next activity of the day's ranking). Main thread.
//
//   morning::addMovement(day, settings, coachClock);           // the brief's plan, when it has one
//   morning::MoveSuggestion card(day.move, day.readiness, events, services);
//   card.add();                                                 // booked, its answer kept
//
// An add that fails writes nothing and says why; an undo that fails keeps the session shown as
// booked and says what stayed. Undo takes the event out of the calendar; the accepted answer the
// add recorded stays as written, for an add by hand and one the morning brief made on its own
// alike. No notice is posted. After a few manual adds the card offers to plan every morning ("coach.auto"); the
// proactive morning brief then books the plan on its own (`bookOnItsOwn`).

#include "agent/tools/activitylogsink.h"
#include "app/eventsource.h"
#include "brief/briefevent.h"
#include "healthcoach/movecoach.h"
#include "healthcoach/readiness.h"
#include "trips/triptexts.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <expected>
#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
class UndoJournal;
} // namespace mivel

namespace mivel::morning {

// The session in the calendar: its event's UID and the undo entry that takes it out (none for a
// session booked before this brief was made: the journal entry isn't known then).
struct PlannedMove {
    QString eventID;
    std::optional<QUuid> undoID;
    bool operator==(const PlannedMove &) const = default;
};

// The day's movement as the brief carries it.
struct MovePart {
    std::optional<health::MovePlan> plan;
    std::optional<PlannedMove> planned; // today's session is already in the calendar
    bool declined = false;              // the user said "Not today" earlier today
    [[nodiscard]] bool shows() const { return plan.has_value() || planned.has_value() || declined; }
    bool operator==(const MovePart &) const = default;
};

// The brief's events as the coach reads them (a declined or free event keeps the time free).
[[nodiscard]] QList<CalendarEvent> coachEvents(const QList<brief::Event> &events);

// The movement part of a morning brief whose calendar could be read: today's session when the
// coach booked one (the calendar's), else the plan `MovePlan::make` gives; declined when the user
// said "Not today" on this day. An evening brief, the sample and a brief without its calendar
// get none.
[[nodiscard]] MovePart movementPart(const QList<brief::Event> &events, const std::optional<health::Readiness> &readiness,
                                    SettingsStore &settings, const health::CoachClock &clock);

// The activity log's line of a booking: tool "schedule_activity", `title` ("Added walk at 18:15"
// from the card, "Planned walk at 18:15" on its own), the reason, origin "Daily Brief".
[[nodiscard]] ActivityEntry bookingEntry(const health::MovePlan &plan, const QString &title, QUuid undo,
                                         const QDateTime &now);

// Writes the plan into `target` as the coach's session unless its time is taken in `calendars`
// by then (checked and written under the one booking lock), with its undo entry titled "Added
// walk at 18:15" (`shownStart`). The error says why nothing was added.
[[nodiscard]] std::expected<health::Booking, QString> bookMovement(const health::MovePlan &plan,
                                                                   const QStringList &calendars, const QString &target,
                                                                   const QTimeZone &zone, const QString &shownStart,
                                                                   UndoJournal &journal);

// Books a plan (its start as the user reads it); the error: why nothing was added.
using MoveBooker = std::function<std::expected<health::Booking, QString>(const health::MovePlan &, const QString &shownStart)>;

// The proactive morning brief's booking on its own while "coach.auto" is on: the day's plan (not
// booked, not declined today) goes into the calendar and becomes the brief's session, with an
// answer marked automatic and the activity log's entry. False while the switch is off or there
// is nothing to book; the error says why it wasn't booked (the brief then offers the plan as
// usual).
[[nodiscard]] std::expected<bool, QString> bookOnItsOwn(MovePart &part, SettingsStore &settings, const MoveBooker &book,
                                                        ActivityLogSink *activity, const QDateTime &now,
                                                        const TripClock &clock);

struct MoveServices {
    SettingsStore *settings = nullptr; // the profile and the stored answers
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<TripClock()> clock = [] { return TripClock::desktop(); };
    MoveBooker book;
    // Undoes a journal entry; its text: what didn't go back.
    std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo;
    ActivityLogSink *activity = nullptr;
    std::function<void()> changed; // the calendar changed (the today page reloads)
};

class MoveSuggestion : public QObject
{
    Q_OBJECT
    // "skipped", "plan" or "none" (no free time left today).
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)       // "Walk · 40 min"
    Q_PROPERTY(QString timeLine READ timeLine NOTIFY changed) // "18:15–18:55 · after work"
    Q_PROPERTY(QString reason READ reason NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString tint READ tint NOTIFY changed)
    Q_PROPERTY(bool planned READ planned NOTIFY changed)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed) // an add or an undo under way
    // "Plan this for me every morning?" under the booked row: after a manual add, while neither
    // "coach.auto" nor "coach.autoOffered" is set and more than two answers were manual adds.
    Q_PROPERTY(bool offerAuto READ offerAuto NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)

public:
    MoveSuggestion(MovePart part, std::optional<health::Readiness> readiness, QList<CalendarEvent> events,
                   MoveServices services, QObject *parent = nullptr);

    [[nodiscard]] QString state() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString timeLine() const;
    [[nodiscard]] QString reason() const { return m_plan ? m_plan->reason : QString(); }
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QString tint() const;
    [[nodiscard]] bool planned() const { return m_planned.has_value(); }
    [[nodiscard]] const std::optional<PlannedMove> &plannedMove() const { return m_planned; }
    [[nodiscard]] bool canUndo() const { return m_planned && m_planned->undoID && bool(m_services.undo); }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] bool offerAuto() const { return m_offerAuto && m_planned.has_value(); }
    [[nodiscard]] const std::optional<health::MovePlan> &plan() const { return m_plan; }

    // "Other time": the next kept start of the same activity (round to the first).
    Q_INVOKABLE void otherTime();
    // "Something else": the next activity of the day's ranking at its first free start.
    Q_INVOKABLE void somethingElse();
    // Ignored while an add or undo runs and once the plan is booked.
    Q_INVOKABLE void add();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void notToday();
    // The offer's answers: "Yes, every day" turns "coach.auto" on; both mark the offer answered.
    Q_INVOKABLE void planEveryMorning();
    Q_INVOKABLE void notNow();

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> runUndo(QPointer<MoveSuggestion> self, QUuid entry);
    [[nodiscard]] health::CoachClock coachClock() const;
    [[nodiscard]] health::Readiness readinessOrUnknown() const;
    void resuggest();
    void replan(std::optional<health::Movement> activity);

    std::optional<health::MovePlan> m_plan;
    std::optional<PlannedMove> m_planned;
    // The answer this card recorded for its add, taken back with the add's undo.
    std::optional<health::Decision> m_accepted;
    std::optional<health::Readiness> m_readiness;
    QList<CalendarEvent> m_events;
    MoveServices m_services;
    int m_skip = 0;
    int m_choice = 0;
    bool m_skipped = false;
    bool m_busy = false;
    bool m_offerAuto = false;
    QString m_problem;
};

} // namespace mivel::morning
