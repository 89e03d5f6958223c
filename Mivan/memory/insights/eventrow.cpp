#include "memory/insights/eventrow.h"

#include "app/skeletondate.h"

#include <memory>

namespace mivel {
namespace {

// "Tue, Mar 5" in the locale's words and order.
QString weekdayMonthDay(QDate date, const QLocale &locale)
{
    return skeletonText(date, QTime(), "EEEMMMd", locale).value_or(locale.toString(date, QStringLiteral("ddd, MMM d")));
}

} // namespace

Card::ListCard::Row eventRow(const CalendarEvent &event, const LocalClock &clock)
{
    const QDateTime start = event.start.toTimeZone(clock.zone);
    const QDateTime end = event.end.toTimeZone(clock.zone);
    const QDate today = clock.current().toTimeZone(clock.zone).date();
    const QString day = start.date() == today ? QStringLiteral("Today") : weekdayMonthDay(start.date(), clock.locale);
    const QString time = event.allDay ? QStringLiteral("All day")
                                      : clockText(start, clock.userClock()) + QStringLiteral("–") + clockText(end, clock.userClock());
    QStringList parts;
    for (const QString &part : {day, time, event.location})
        if (!part.isEmpty())
            parts << part;
    Card::ListCard::Row row;
    row.title = event.title.isEmpty() ? QStringLiteral("Untitled") : event.title;
    row.subtitle = parts.join(QStringLiteral(" · "));
    row.trailing = event.calendarTitle;
    row.icon = {Card::ListCard::Icon::Symbol{QStringLiteral("calendar"),
                                             event.calendarColour.value_or(QStringLiteral("#EF4444"))}};
    return row;
}

} // namespace mivel
