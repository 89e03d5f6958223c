#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace mivel {

// The instant a wall clock in `zone` shows `time` on `date`. A time the clocks skipped (a
// daylight-saving gap) moves forward to the first time that exists after it; a time shown twice
// (the clocks went back) is its first occurrence.
[[nodiscard]] QDateTime wallClockTime(QDate date, QTime time, const QTimeZone &zone);

} // namespace mivel
