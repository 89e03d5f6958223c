#pragma once

// The user's daily rhythm, read from the screen memory's sessions, and the short texts the
// evening estimate writes with it:
//
//   - `usualStartMinutes`: when the user usually starts at the computer in the morning (the
//     middle of the first starts between 04:00 and 12:59 of the last 14 days, five days at least);
//   - `lastUseByNight`: each evening's last session end (an end from midnight to 03:59 belongs
//     to the evening before, 04:00 to 17:59 to none);
//   - `lateScreenSentence` / `lateScreenInsight`: how the next day's recovery differs between
//     the earlier and the later half of those evenings, when the earlier half is at least six
//     points better;
//   - `valuesByDate` (the first value of a repeated date stays), `sleepHoursText` ("45 min",
//     "7 h 30"), `isoUtcText` ("2026-03-04T21:45:00Z").
//
// Days are local dates on the given zone (a day with a clock change is one day). Pure: the
// caller reads the sessions (`SessionReader`, on a worker) and the recovery values.

#include "day/daystats.h"
#include "trips/triptexts.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace mivel::day {

inline constexpr int kUsualStartDays = 14;
inline constexpr int kUsualStartLeast = 5;
inline constexpr qint64 kUsualStartSessionSeconds = 60;
inline constexpr int kLateScreenDays = 45;
inline constexpr qint64 kLateSessionSeconds = 30;
inline constexpr int kLateScreenLeast = 8;
inline constexpr double kLateScreenGap = 6;

// Minutes after midnight, or none with fewer than five days. `sessions`: those of the 14 days
// before today (today's and shorter ones are left out here too).
[[nodiscard]] std::optional<int> usualStartMinutes(const QList<MemorySession> &sessions, const QDateTime &now,
                                                   const QTimeZone &zone);
// Reads the 14 days before today through `read` (none: no memory, or it can't be read).
[[nodiscard]] std::optional<int> usualStartMinutes(const SessionReader &read, const QDateTime &now, const QTimeZone &zone);

// Each evening's date → the latest end of a session of 30 seconds or more belonging to it.
[[nodiscard]] QMap<QDate, QDateTime> lastUseByNight(const QList<MemorySession> &sessions, const QTimeZone &zone);

struct LateNight {
    qint64 minutes = 0; // from the evening's midnight to its last session end (01:30 the next day: 1530)
    double recovery = 0; // the next day's recovery score
    bool operator==(const LateNight &) const = default;
};

[[nodiscard]] std::optional<QString> lateScreenSentence(QList<LateNight> nights, const QDateTime &now,
                                                        const TripClock &clock);
// Over the sessions of the 45 days before `now` and the recovery scores by day.
[[nodiscard]] std::optional<QString> lateScreenInsight(const QList<MemorySession> &sessions,
                                                       const QMap<QDate, double> &recovery, const QDateTime &now,
                                                       const TripClock &clock);

[[nodiscard]] QMap<QDate, double> valuesByDate(const QList<std::pair<QDate, double>> &values);
// UTC to the second: "2026-03-04T21:45:00Z".
[[nodiscard]] QString isoUtcText(const QDateTime &at);

} // namespace mivel::day
