// Today's planned blocks that another event now overlaps, read from calendar events in Rome's
// time zone: what a planned block is, which events count, the ids and titles, the day's edges.
#include "proactive/planclashes.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QTimeZone kRome("Europe/Rome");

QDateTime at(int h, int min, int day = 15)
{
    return QDateTime(QDate(2026, 6, day), QTime(h, min), kRome);
}

CalendarEvent event(const char *title, const char *uid, QDateTime start, QDateTime end, const char *notes = "")
{
    CalendarEvent e;
    e.title = QString::fromUtf8(title);
    e.uid = QString::fromUtf8(uid);
    e.start = std::move(start);
    e.end = std::move(end);
    e.notes = QString::fromUtf8(notes);
    return e;
}

const char *kPlanned = "Fits before lunch.\nPlanned by Mivel.\nmivel://plan/rem%3A42";

} // namespace

TEST(PlanClashes, PlannedItemId)
{
    EXPECT_EQ(plannedItemId(QString::fromUtf8(kPlanned)), "rem:42");
    EXPECT_EQ(plannedItemId(QStringLiteral("mivel://plan/abc then more")), "abc");
    EXPECT_EQ(plannedItemId(QStringLiteral("see mivel://plans/abc")), "");
    EXPECT_EQ(plannedItemId(QStringLiteral("mivel://plan/")), "");
    EXPECT_EQ(plannedItemId(QString()), "");
}

TEST(PlanClashes, ABlockAndTheEventsThatOverlapIt)
{
    const QDateTime now = at(9, 0);
    CalendarEvent allDay = event("Holiday", "hol", at(0, 0), at(0, 0, 16));
    allDay.allDay = true;
    CalendarEvent free = event("Maybe", "free", at(10, 0), at(11, 0));
    free.free = true;
    const QList<CalendarEvent> events{
        event("Design review", "u-2", at(10, 30), at(11, 30)),
        event("Write report", "blk", at(10, 0), at(11, 0), kPlanned),
        event("", "u-1", at(9, 45), at(10, 15)),             // no title: "a meeting"
        event("Coffee", "u-3", at(11, 0), at(11, 30)),       // starts as the block ends: no clash
        event("Other block", "blk2", at(10, 15), at(10, 45), "mivel://plan/x"), // a block is no other event
        allDay,
        free,
    };
    const QList<PlanClash> found = planClashes(events, now, kRome);
    const QString t1 = QString::number(at(9, 45).toSecsSinceEpoch());
    const QString t2 = QString::number(at(10, 30).toSecsSinceEpoch());
    const QList<PlanClash> expected{
        {QStringLiteral("Write report"), QStringLiteral("a meeting"), QStringLiteral("rem:42|u-1|") + t1},
        {QStringLiteral("Write report"), QStringLiteral("Design review"), QStringLiteral("rem:42|u-2|") + t2},
        {QStringLiteral("Other block"), QStringLiteral("Design review"), QStringLiteral("x|u-2|") + t2},
    };
    EXPECT_EQ(found, expected);
}

TEST(PlanClashes, OnlyTodaysBlocks)
{
    const QList<CalendarEvent> events{
        event("Yesterday's block", "b0", at(23, 0, 14), at(23, 59, 14), "mivel://plan/a"),
        event("Late call", "c0", at(23, 30, 14), at(23, 45, 14)),
        event("Tomorrow's block", "b1", at(9, 0, 16), at(10, 0, 16), "mivel://plan/b"),
        event("Standup", "c1", at(9, 0, 16), at(9, 15, 16)),
        event("Today's block", "b2", at(23, 0), at(23, 50), "mivel://plan/c"),
        event("Night call", "c2", at(23, 40), at(0, 30, 16)),
    };
    const QList<PlanClash> found = planClashes(events, at(8, 0), kRome);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].blockTitle, "Today's block");
    EXPECT_EQ(found[0].otherTitle, "Night call");
}

TEST(PlanClashes, TheSameClashKeepsItsIdWhateverTheOrder)
{
    QList<CalendarEvent> events{
        event("Gym", "g", at(18, 0), at(19, 0), "mivel://plan/gym"),
        event("Dinner", "d", at(18, 30), at(20, 0)),
    };
    const QList<PlanClash> first = planClashes(events, at(12, 0), kRome);
    std::reverse(events.begin(), events.end());
    EXPECT_EQ(planClashes(events, at(17, 0), kRome), first);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].id, QStringLiteral("gym|d|") + QString::number(at(18, 30).toSecsSinceEpoch()));
}
