#pragma once

// The daily brief: what the today page, the week brief, the work page and the evening read of the
// user's day. `build` puts it together from loaders the caller fills (each area that owns a part
// hands in its own through the root), all started at once and each awaited:
//
//   brief::Loaders loaders;
//   loaders.events = [reach](QDateTime a, QDateTime b) { return brief::fetchEvents(reach, a, b); };
//   loaders.reminders = [reach] { return brief::fetchReminders(reach); };
//   brief::Brief today = co_await brief::build(now, loaders);
//
// A loader left empty gives nothing of its part; `build` never fails.

#include "brief/briefevent.h"
#include "promises/briefpromise.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace mivel::brief {

struct Reminder {
    QString id; // the task's UID
    QString title;
    std::optional<QDateTime> due;
    QString list;  // the task list's name; may be empty
    QString notes; // may be empty
    bool operator==(const Reminder &) const = default;
};

struct Weather {
    QString place;
    int now = 0;
    int high = 0;
    int low = 0;
    int rain = 0; // per cent
    QString symbol;
    QString summary;
    bool operator==(const Weather &) const = default;
};

// The evening part, made for the next day.
struct Evening {
    QDateTime bedtime;
    QDateTime wake;
    double hours = 0;
    QString reason; // completes "For …"
    std::optional<QString> insight;
    bool operator==(const Evening &) const = default;
};

struct HealthNote {
    QString title;
    QString detail;
    QString symbol;
    QString tint;
    bool operator==(const HealthNote &) const = default;
};

struct Brief {
    QString greeting; // "Good morning" / "Good afternoon" / "Good evening"
    QDateTime date;   // when it was made
    std::optional<Weather> weather;
    QList<Event> events;       // the day's occurrences (`readEvents`' order)
    QList<Reminder> reminders; // open ones due today, overdue or undated, soonest first, undated last
    QList<Promise> promises;
    QStringList notes;
    // The calendars couldn't be read (not allowed, or no folder): `events` is empty and `notes`
    // carries `kCalendarNote`.
    bool calendarBlocked = false;
    std::optional<Evening> evening;
    std::optional<HealthNote> health;
    bool operator==(const Brief &) const = default;
};

// The note a brief carries when the calendars can't be read.
inline constexpr auto kCalendarNote =
    "Allow Mivel to read your calendars in Settings › General (Calendars & Reminders) to see your day.";

struct Loaders {
    // The occurrences between two times, with the blocked flag.
    std::function<QCoro::Task<Events>(QDateTime, QDateTime)> events;
    // Every open reminder (`build` picks the day's).
    std::function<QCoro::Task<QList<Reminder>>()> reminders;
    std::function<QCoro::Task<QList<Promise>>()> promises;
    std::function<QCoro::Task<std::optional<Weather>>()> weather;
};

// The greeting for the hour of `now` in `zone`: before 12 morning, before 18 afternoon, else evening.
[[nodiscard]] QString greeting(const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The reminders of the day of `now`: due before the end of that day (overdue included) or
// undated, soonest first, the undated after the dated in their given order.
[[nodiscard]] QList<Reminder> dayReminders(QList<Reminder> open, const QDateTime &now,
                                           const QTimeZone &zone = QTimeZone::systemTimeZone());

// The open tasks of the folders of `reach`, read on a worker; none unless "apps.remindersAccess"
// is true (`allowed` here is the reminders' answer, see `reminderReach`).
[[nodiscard]] EventReach reminderReach(const SettingsStore &settings);
[[nodiscard]] QCoro::Task<QList<Reminder>> fetchReminders(EventReach reach);

// The brief of the day of `now` (the local day in `zone`): events from the start of that day to
// the start of the next.
[[nodiscard]] QCoro::Task<Brief> build(QDateTime now, Loaders loaders, QTimeZone zone = QTimeZone::systemTimeZone());

} // namespace mivel::brief
