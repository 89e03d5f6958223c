#include "app/busyday.h"

#include "app/wallclock.h"

#include <algorithm>

namespace mivel {

bool isBusyWorkday(std::span<const BusySpan> events, int workStart, int workEnd, const QDateTime &day,
                   const QTimeZone &zone)
{
    const QDate date = day.toTimeZone(zone).date();
    const auto windowStart = wallClockTime(date, QTime(workStart, 0, 0), zone);
    const auto windowEnd = wallClockTime(date, QTime(workEnd, 0, 0), zone);
    if (!windowStart || !windowEnd)
        return false;
    const qint64 start = windowStart->toMSecsSinceEpoch();
    const qint64 end = windowEnd->toMSecsSinceEpoch();
    if (end <= start)
        return false;

    qint64 covered = 0;
    for (const BusySpan &e : events) {
        if (e.allDay || !e.busy || !e.start.isValid() || !e.end.isValid())
            continue;
        covered += std::max<qint64>(0, std::min(end, e.end.toMSecsSinceEpoch()) - std::max(start, e.start.toMSecsSinceEpoch()));
    }
    return double(covered) / double(end - start) > 0.6;
}

} // namespace mivel
