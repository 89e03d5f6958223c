#pragma once

// "Add to Reminders" of the car and home section: one task (VTODO) in the user's task list, the
// vdir folder the reminder tools use (todoman's), due at 09:00 on the day in the local zone with
// an alarm at that moment.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <expected>
#include <optional>

namespace mivel {

class SettingsStore;

// The first moment `date` shows `time` on the clocks of `zone`; in a clock change that skips it,
// the first minute after it that exists; when it occurs twice, the first. Invalid when none.
[[nodiscard]] QDateTime wallClockMoment(const QDate &date, const QTime &time, const QTimeZone &zone);

// 09:00 on the date's day in `zone`; in a clock change that skips 09:00, the first minute after
// it that exists; when 09:00 occurs twice, the first.
[[nodiscard]] QDateTime nineOClockOn(const QDateTime &day, const QTimeZone &zone);

// Writes the task; the error names the setting to change when there is no writable task list
// or the user said no to reminders, and says why when the file couldn't be written.
[[nodiscard]] std::expected<QString, QString> addUpkeepReminder(const SettingsStore &settings, const QString &title,
                                                                const std::optional<QDateTime> &due,
                                                                const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace mivel
