#pragma once

// "Remind me" of the promise card: one task (VTODO) in the user's task list — the vdir folder
// the reminder tools use, which todoman reads — titled with the task, its notes saying what was
// promised to whom and where, due at the promise's due time when that is still ahead and
// otherwise tomorrow at 09:00, with an alarm then.

#include "promises/briefpromise.h"

#include <QDateTime>
#include <QTimeZone>

#include <expected>

namespace mivel {

class SettingsStore;

namespace promises {

// "You said “…” to Anna in Slack · Anna (DM)."
[[nodiscard]] QString reminderNotes(const brief::Promise &promise);
// The promise's due time when it is after `now`; otherwise 09:00 tomorrow in `zone` (in a
// clock change that skips 09:00, the first time after it; when it occurs twice, the first).
[[nodiscard]] QDateTime reminderTime(const brief::Promise &promise, const QDateTime &now, const QTimeZone &zone);

// Writes the task; gives its due time. The error names the setting to change when the user said
// no to reminders or there is no writable task list, and says why when the file couldn't be
// written. Safe off the main thread.
[[nodiscard]] std::expected<QDateTime, QString> addPromiseReminder(const SettingsStore &settings,
                                                                   const brief::Promise &promise, const QDateTime &now,
                                                                   const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace promises
} // namespace mivel
