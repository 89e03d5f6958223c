#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace mivel {

// The moment a wall clock in `zone` shows `time` on `date`, resolved explicitly across
// daylight-saving changes (Qt 6.4 alone does not): a time that occurs twice (clocks set back)
// gives its first occurrence; a time that does not exist (clocks set forward) gives the next
// existing time, the moment the clocks change. None when the date or time is invalid.
[[nodiscard]] std::optional<QDateTime> wallClockTime(QDate date, QTime time, const QTimeZone &zone);

} // namespace mivel
