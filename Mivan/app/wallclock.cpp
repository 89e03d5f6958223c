#include "app/wallclock.h"

#include <algorithm>
#include <array>

namespace mivel {

std::optional<QDateTime> wallClockTime(QDate date, QTime time, const QTimeZone &zone)
{
    if (!date.isValid() || !time.isValid() || !zone.isValid())
        return std::nullopt;
    // The wall-clock reading as if it were UTC; every moment that shows it is this minus the
    // zone's offset at that moment.
    const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    auto offsetAt = [&zone](qint64 secs) { return qint64(zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC))); };

    // Offsets in force within a day either side cover every change that could touch `wall`.
    constexpr qint64 day = 86400;
    const qint64 before = offsetAt(wall - day);
    const qint64 after = offsetAt(wall + day);
    const std::array<qint64, 3> offsets{before, offsetAt(wall), after};

    std::optional<qint64> first;
    for (qint64 offset : offsets) {
        const qint64 moment = wall - offset;
        if (offsetAt(moment) == offset)
            first = first ? std::min(*first, moment) : moment;
    }
    if (first)
        return QDateTime::fromSecsSinceEpoch(*first, zone);

    // In a gap: the clocks jump over `wall` at the change that lies between the two readings.
    const QTimeZone::OffsetData change =
        zone.nextTransition(QDateTime::fromSecsSinceEpoch(wall - std::max(before, after) - 1, Qt::UTC));
    if (change.atUtc.isValid())
        return change.atUtc.toTimeZone(zone);
    return QDateTime::fromSecsSinceEpoch(wall - before, zone);
}

} // namespace mivel
