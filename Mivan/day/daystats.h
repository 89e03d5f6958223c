#pragma once

// A day of work on the computer, from the screen memory's sessions: active and focused time,
// distraction, app switches, time per project and per app, and per wall-clock hour; and a run of
// such days for the week views.
//
//   const QList<day::WorkDay> week = day::lastDays(7, now, readSessions); // on a worker

#include "app/daytime.h"
#include "memory/memorytypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <functional>
#include <optional>

namespace mivel::day {

struct StatItem {
    QString name;
    double seconds = 0;
    std::optional<QString> bundleID; // the app's desktop id (apps only)
    bool operator==(const StatItem &) const = default;
};

struct DayStats {
    double active = 0;       // seconds in sessions (overlaps counted once)
    double focus = 0;        // seconds in focus stretches
    double longestFocus = 0; // the longest stretch
    double distracted = 0;   // seconds in distracting apps and sites
    int switches = 0;        // changes of app from one session to the next
    QList<StatItem> projects; // by the folder of the document worked on, largest first
    QList<StatItem> apps;     // largest first
    QList<StatItem> distractions; // by site (host) or app, largest first
    std::array<double, 24> hours{}; // active seconds per wall-clock hour (a repeated hour adds up)
    bool operator==(const DayStats &) const = default;
};

// A focus stretch: consecutive sessions outside the distractions, each at most this far from the
// last, lasting at least `kFocusSeconds`.
inline constexpr qint64 kFocusGapSeconds = 120;
inline constexpr qint64 kFocusSeconds = 1500;

// The statistics of the sessions inside [from, to) (each cut to the span); `distractions` is the
// list `isDistraction` reads (the built-in one unless the user set another).
[[nodiscard]] DayStats computeStats(QList<MemorySession> sessions, const QDateTime &from, const QDateTime &to,
                                    const QStringList &distractions, const QTimeZone &zone = QTimeZone::systemTimeZone());

struct WorkDay {
    QDateTime day; // its first moment
    std::optional<DayStats> stats; // none when 60 seconds or less were active
    bool operator==(const WorkDay &) const = default;
};

// Reads the sessions overlapping [from, to], any length, oldest first; none when the memory can't
// be read.
using SessionReader = std::function<std::optional<QList<MemorySession>>(const QDateTime &, const QDateTime &)>;

// `count` days ending with the day of `end`, oldest first: each from its local midnight to the
// next (the last to `end`); synchronous, for a worker.
[[nodiscard]] QList<WorkDay> lastDays(int count, const QDateTime &end, const SessionReader &read,
                                      const QStringList &distractions, const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace mivel::day
