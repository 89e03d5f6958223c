#include "proactive/planclashes.h"

#include "app/wallclock.h"

#include <QUrl>

#include <algorithm>

namespace mivel {

QString plannedItemId(const QString &notes)
{
    const qsizetype at = notes.indexOf(QLatin1String(kPlanLink));
    if (at < 0)
        return {};
    const qsizetype from = at + qsizetype(qstrlen(kPlanLink));
    qsizetype end = from;
    while (end < notes.size() && !notes[end].isSpace())
        ++end;
    return QUrl::fromPercentEncoding(notes.mid(from, end - from).toUtf8());
}

QList<PlanClash> planClashes(QList<CalendarEvent> events, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    const std::optional<QDateTime> dayStart = wallClockTime(today, QTime(0, 0), zone);
    const std::optional<QDateTime> dayEnd = wallClockTime(today.addDays(1), QTime(0, 0), zone);
    if (!dayStart || !dayEnd)
        return {};
    std::stable_sort(events.begin(), events.end(), [](const CalendarEvent &a, const CalendarEvent &b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.uid < b.uid;
    });
    auto today_ = [&](const CalendarEvent &e) { return e.start < *dayEnd && e.end > *dayStart; };
    QList<PlanClash> clashes;
    for (const CalendarEvent &block : events) {
        const QString planId = plannedItemId(block.notes);
        if (planId.isEmpty() || block.allDay || !(block.start >= *dayStart && block.start < *dayEnd))
            continue;
        for (const CalendarEvent &other : events) {
            if (&other == &block || other.allDay || other.free || !today_(other) || !plannedItemId(other.notes).isEmpty())
                continue;
            if (!(other.start < block.end && block.start < other.end))
                continue;
            const QString otherTitle = other.title.isEmpty() ? QStringLiteral("a meeting") : other.title;
            clashes.append({block.title, otherTitle,
                            planId + QLatin1Char('|') + other.uid + QLatin1Char('|')
                                + QString::number(other.start.toSecsSinceEpoch())});
        }
    }
    return clashes;
}

} // namespace mivel
