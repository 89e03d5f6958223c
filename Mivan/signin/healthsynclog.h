#pragma once

// The health sync log, "health-sync.log" in the data folder: one line per event of the wearable
// sign-ins and syncs (a sync's counts, a renewal turned down, a sign-in that couldn't be kept).
// Lines are appended on the private logs' thread (0600, moved aside to "health-sync.old.log"
// past 1 MB); a line break inside an event's text becomes a space, so one event is one line.
// Never a token, a code, a secret or an answer's body: callers name only what happened.

#include <QDateTime>
#include <QString>

namespace mivel::signin {

inline constexpr auto kHealthSyncLogName = "health-sync.log";

// "<date, time with seconds>  <text>\n" in the user's locale.
[[nodiscard]] QString healthSyncLogLine(const QString &text, const QDateTime &now);

// Appends the line for `text` to "health-sync.log" in `folder` (empty: the data folder).
void healthSyncLog(const QString &text, const QString &folder = {});

// Waits until every line handed in so far is written (tests, shut-down).
void flushHealthSyncLog();

} // namespace mivel::signin
