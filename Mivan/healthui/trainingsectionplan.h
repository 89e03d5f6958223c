#pragma once

// The Training part's plan card (PlanCard.qml, beside the strength log): the next seven days of
// training (training/trainingplan.h) as day tiles, what comes next, and the one button that puts
// the week's sessions into the calendar and takes them out again.
//
// The plan is made on a worker from the health store's chosen workouts, tomorrow's recovery
// forecast, whether the body shows strain (an early warning), whether the cycle is in its luteal
// phase, and the calendar's events over the plan's days when the user let Mivel use the
// calendars (otherwise every time counts as free); those events are kept between reloads while
// the calendar folders stay as they were (day::EventCache). Sessions Mivel planned don't count as busy,
// so the card keeps the times it booked; a day that holds one reads "In your calendar".
//
// "Add to calendar" makes the plan again from a fresh read of the calendar under the one booking
// lock, and writes only when it is the plan on show (otherwise the new plan is shown and nothing
// is written): no session lands on a time taken meanwhile, and the calendar never gets other
// times than the card showed. The sessions go in as one undo entry; a failed write takes out
// what it wrote and says so; adding nothing (every day rest, or every session already there)
// records nothing and says so. "Undo" goes through the app's undoer; when it fails the card
// says what stayed and keeps its Undo. Main thread; the worker is waited for at shutdown.

#include "app/clocktext.h"
#include "training/trainingplan.h"

#include <QCoro/QCoroTask>

#include <expected>

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class SettingsStore;
class UndoJournal;
namespace day {
class EventCache;
}
} // namespace mivel

namespace mivel::health {

class HealthStore;

// What the card draws of a plan: {tiles: [{date (ISO day), weekday ("Mon"), kind, symbol, tint
// (hex; empty on a rest day: the secondary text colour), sport, time (the start on the desktop's
// clock; " " on a rest day, "—" without a start), help (the why, " · about 45 min" on a training
// day), booked (the day's calendar holds a session Mivel planned)}], next ("Next: Run Tuesday, a
// day after rest — room to push."; empty when every day rests)}. `booked`: the days (in `zone`)
// whose calendar holds a planned session.
[[nodiscard]] QVariantMap planCardFigures(const QList<training::PlanDay> &days, const QSet<QDate> &booked,
                                          const QTimeZone &zone, const QLocale &locale = QLocale(),
                                          HourCycle clockHours = HourCycle::Locale);

// The card's answer when calendars aren't allowed.
inline constexpr auto kPlanNoCalendarAccess =
    "Mivel doesn't have access to your calendars. Allow it in Settings \u2192 General, under Calendars & Reminders.";

class TrainingPlanCard : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QString next READ next NOTIFY changed)
    // "add" (the button adds), "undo" (this card added the sessions: the button takes them out),
    // "booked" (every session of the plan is in the calendar already: no button).
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // The last failure, in words (empty: none); the outcome of the last action that went well.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)

public:
    struct Services {
        std::function<HealthStore &()> store; // reached only on the worker
        // The calendar folders and the user's answer for calendars (calendarfolders.h).
        SettingsStore *settings = nullptr;
        UndoJournal *journal = nullptr;
        // Undoes a journal entry: what didn't go back, in words, or none.
        std::function<QCoro::Task<std::optional<QString>>(QUuid entry)> undo;
        // Tomorrow's recovery forecast in percent, and whether an early warning stands (main thread).
        std::function<std::optional<int>()> forecast;
        std::function<bool()> strained;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        QTimeZone zone = QTimeZone::systemTimeZone();
        QLocale locale;
        std::function<HourCycle()> clockHours;
        // Told after the card wrote to the calendar or took its sessions out.
        std::function<void()> calendarWritten;
    };

    explicit TrainingPlanCard(Services services, QObject *parent = nullptr);
    ~TrainingPlanCard() override;

    [[nodiscard]] QVariantList tiles() const { return m_figures.value(QStringLiteral("tiles")).toList(); }
    [[nodiscard]] QString next() const { return m_figures.value(QStringLiteral("next")).toString(); }
    [[nodiscard]] QString state() const;
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] QString note() const { return m_note; }
    [[nodiscard]] bool working() const { return m_working; }
    [[nodiscard]] bool loaded() const { return m_loaded; }
    [[nodiscard]] const QList<training::PlanDay> &days() const { return m_days; }
    [[nodiscard]] std::optional<QUuid> added() const { return m_added; }

    // Makes the plan again on the worker (a reload under way counts for nothing once a newer one starts).
    Q_INVOKABLE void reload();
    Q_INVOKABLE void add();
    Q_INVOKABLE void undo();

    // Waits for the worker; nothing is applied afterwards.
    void shutDown();
    // Waits for the reading or the writing under way and applies it (tests).
    void waitForWork();

    // What one reading finds (on the worker).
    struct Reading {
        QList<training::PlanDay> days;
        QSet<QDate> booked;
        QList<CalendarEvent> events; // the calendar over the plan's days (empty: not read)
    };
    struct Inputs {
        std::optional<int> forecast;
        bool strained = false;
        QDateTime now;
        QTimeZone zone;
        std::optional<QStringList> calendars; // none: calendars aren't allowed
    };
    // The plan over `events` (the calendar over `calendarSpan`; none when not allowed).
    [[nodiscard]] static Reading read(const HealthStore &store, const Inputs &inputs, QList<CalendarEvent> events);
    // The calendar over the plan's days, read from the folders at once (empty when not allowed).
    [[nodiscard]] static QList<CalendarEvent> readCalendar(const Inputs &inputs);
    // The plan's days: from the start of tomorrow to the start of the ninth day (a session late
    // on the seventh day runs into the eighth).
    [[nodiscard]] static std::pair<QDateTime, QDateTime> calendarSpan(const QDateTime &now, const QTimeZone &zone);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] Inputs inputs() const;
    void apply(const Reading &reading);
    QCoro::Task<void> runReload(quint64 generation);
    QCoro::Task<void> runUndo(QUuid entry);

    Services m_services;
    QList<training::PlanDay> m_days;
    QSet<QDate> m_booked;
    QVariantMap m_figures;
    std::optional<QUuid> m_added;
    QString m_problem;
    QString m_note;
    bool m_working = false;
    bool m_loaded = false;
    bool m_shutDown = false;
    int m_reloading = 0; // reloads whose calendar read or plan hasn't been applied yet
    quint64 m_generation = 0;
    // The calendar's events over the plan's days, kept while its folders stay as they were.
    std::unique_ptr<day::EventCache> m_calendar;
    QList<QFuture<void>> m_work;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mivel::health
