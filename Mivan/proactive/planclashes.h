#pragma once

// Today's blocks that the day planner put into the user's calendar and that another event now
// overlaps. A planned block is an event whose notes carry the planner's link "mivel://plan/"
// followed by the planned item's id (percent-encoded); the other event is any event of the day
// that keeps its time busy, is not all-day and is not itself a planned block.

#include "app/eventsource.h"

#include <QList>
#include <QString>
#include <QTimeZone>

namespace mivel {

struct PlanClash {
    QString blockTitle; // empty when the block has none
    QString otherTitle; // "a meeting" when the event has none
    // The block's plan id, "|", the other event's UID, "|", its start in whole seconds since
    // 1970: the same clash keeps the same id.
    QString id;
    bool operator==(const PlanClash &) const = default;
};

// The clashes among `events` for the day of `now` in `zone`: blocks by start, and for each block
// the events it overlaps by start.
[[nodiscard]] QList<PlanClash> planClashes(QList<CalendarEvent> events, const QDateTime &now, const QTimeZone &zone);

// The plan id a block's notes carry; empty when they carry none.
[[nodiscard]] QString plannedItemId(const QString &notes);

inline constexpr auto kPlanLink = "mivel://plan/";

} // namespace mivel
