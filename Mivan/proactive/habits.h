#pragma once

// Habits: things the user opens at about the same time on most days (a site every weekday
// morning, a document after lunch, an app in the evening), found in the screen memory of the
// last two weeks, for the assistant to offer as automations.
//
//   QList<Habit> found = detectHabits(uses, zone);   // highest `days` first
//   co_await habits.spotted();                       // cached 600 s, minus what routines cover
//
// A use is grouped by its document, else by its app and the page's host ("firefox.desktop|
// github.com"), else by its app. A group is a habit when its first use of the day fell within
// 45 minutes of the usual (median) time on at least 4 days, on at least 60% of its days, and
// on at least half of the days the computer was used (weekdays only when the group never ran
// on a weekend). The suggested time is five minutes before the usual one, down to a quarter.

#include "app/desktopclock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace mivel {

class ProactiveSettings;

// One stretch of time in one app, document or page, as the screen memory recorded it.
struct HabitUse {
    QString app;
    QString appId; // the app's desktop-file id
    std::optional<QString> document;
    std::optional<QString> url;
    QDateTime start;
    QDateTime end;
};

struct Habit {
    QString key;                   // the group: the document, "appId|host" or the app id
    QString app;                   // from the group's latest use
    QString appId;                 // from the same use
    QString what;                  // the document's file name, else the host, else the app
    std::optional<QString> target; // the latest use's document, else its page address
    int hour = 0;                  // suggested time
    int minute = 0;                // 0, 15, 30 or 45
    int days = 0;                  // days whose first use was near the usual time
    bool weekdaysOnly = false;     // no use fell on a weekend
    bool operator==(const Habit &) const = default;
};

// The habits in `uses` (read by start), highest `days` first. Uses shorter than 30 seconds
// count for nothing.
[[nodiscard]] QList<Habit> detectHabits(const QList<HabitUse> &uses, const QTimeZone &zone);

// The suggested time of the day of `now` on the clock of `hours` (clockText: "8:45 AM", "08:45");
// a time the clocks skip that day reads as the moment they change. Empty when no such time can
// be formed.
[[nodiscard]] QString habitTimeText(const Habit &habit, const QDateTime &now, const QTimeZone &zone,
                                    const QLocale &locale = QLocale(), HourCycle hours = desktopHourCycle());

class Habits : public QObject
{
    Q_OBJECT
public:
    // The screen memory's uses in [from, to]; none while it isn't there.
    using ReadUses = std::function<QCoro::Task<std::optional<QList<HabitUse>>>(QDateTime from, QDateTime to)>;
    // The instruction of every routine, in stored order.
    using RoutineInstructions = std::function<QStringList()>;

    struct Parts {
        ProactiveSettings &settings;
        ReadUses readUses;                 // none: no habits
        RoutineInstructions instructions;  // none: no routines
        std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit Habits(Parts parts, QObject *parent = nullptr);

    // The habits to offer now: none with habit suggestions off or without the screen memory;
    // otherwise the last detection when it is less than 600 seconds old, else a new one over
    // the last 14 days (read and computed off the main thread), less the habits whose `what`
    // a routine's instruction names. Main thread only.
    QCoro::Task<QList<Habit>> spotted();

    static constexpr qint64 kWindowSeconds = 1209600;
    static constexpr qint64 kCacheSeconds = 600;

private:
    struct Cached {
        QDateTime at;
        QList<Habit> habits;
    };

    Parts m_parts;
    std::optional<Cached> m_cache;
};

} // namespace mivel
