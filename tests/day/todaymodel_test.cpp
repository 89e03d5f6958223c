// The today page: its texts (countdowns, due labels, the plan bar's lines, the day's load),
// overlapping events placed side by side, the timeline's hour rows and events agreeing on the
// days the clocks change, the model over a brief (declined and free events left out, the next
// event's countdown, Join only within the hour, an event written in another zone shown with its
// own time, the cards' lists), "Plan my day" → "Add to calendar" → Undo over a real vdir folder
// (a second add adds nothing, a failed undo keeps the plan added and says so), and the page in a
// QQuickWindow driven by clicks.
#include "app/undojournal.h"
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "brief/signalpromisemarks.h"
#include "promises/briefpromise.h"
#include "signals/signalmarks.h"
#include "dashboard/dashboardwindow.h"
#include "day/qml/dayviews.h"
#include "day/todaymodel.h"
#include "ui/designattached.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include "support/coro.h"
#include "support/finditem.h"
#include "support/loadedpage.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QDir>
#include <QQmlComponent>
#include <QQmlPropertyMap>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

#include <functional>

#include <ctime>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(const char *text)
{
    return QDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).date(),
                     QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).time(), kBerlin);
}

TripClock clockOf(const QTimeZone &zone = kBerlin)
{
    TripClock clock;
    clock.zone = zone;
    clock.locale = QLocale::c();
    clock.hours = HourCycle::TwentyFour;
    return clock;
}

// The process's zone is Berlin's while a test runs (the day labels read local days).
class InBerlin : public mivel::test::InZone
{
protected:
    InBerlin()
        : InZone("Europe/Berlin")
    {
    }
};

TEST(TodayTexts, Countdowns)
{
    const struct {
        qint64 seconds;
        const char *text;
    } cases[] = {// Whole minutes, cut, and one at least.
                 {0, "in 1 min"},    {30, "in 1 min"},      {119, "in 1 min"}, {120, "in 2 min"}, {3599, "in 59 min"},
                 {3600, "in 1 h"},   {3690, "in 1 h 01"},   {3900, "in 1 h 05"}, {7200, "in 2 h"}, {4500, "in 1 h 15"}};
    for (const auto &c : cases)
        EXPECT_EQ(countdownText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(TodayTexts, LengthsAndTheDaysLoad)
{
    const struct {
        double seconds;
        const char *text;
    } lengths[] = {{0, "1 min"},      {29, "1 min"},    {89, "1 min"},       {90, "2 min"},     {3540, "59 min"},
                   {3570, "1 h"},     {3900, "1 h 05"}, {5400, "1 h 30"},    {7200, "2 h"},     {-300, "1 min"}};
    for (const auto &c : lengths)
        EXPECT_EQ(lengthText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;

    auto at = [](const char *time) { return berlin((std::string("2026-03-10T") + time).c_str()); };
    auto busy = [&](const char *from, const char *to) {
        brief::Event e;
        e.start = at(from);
        e.end = at(to);
        return e;
    };
    brief::Event allDay = busy("00:00:00", "23:59:00");
    allDay.allDay = true;
    brief::Event free = busy("10:00:00", "11:00:00");
    free.busy = false;
    const struct {
        const char *name;
        const char *now;
        QList<brief::Event> events;
        const char *text;
    } loads[] = {
        {"nothing", "09:00:00", {}, "a free day"},
        {"only all-day and free ones", "09:00:00", {allDay, free}, "a free day"},
        // The time after the last event isn't counted: not "8 h free".
        {"one ahead", "09:00:00", {busy("10:00:00", "11:00:00")}, "1 event · 1 h free"},
        {"two gaps", "09:00:00", {busy("09:30:00", "10:00:00"), busy("10:10:00", "11:00:00")}, "2 events · 40 min free"},
        {"one inside another", "09:00:00", {busy("10:00:00", "12:00:00"), busy("11:00:00", "11:30:00")}, "2 events · 1 h free"},
        {"over", "12:00:00", {busy("10:00:00", "11:00:00")}, "1 event"},
        {"14 minutes", "09:00:00", {busy("09:14:00", "10:00:00")}, "1 event"},
        {"15 minutes", "09:00:00", {busy("09:15:00", "10:00:00")}, "1 event · 15 min free"},
        {"running", "09:00:00", {busy("08:30:00", "09:30:00"), busy("10:00:00", "10:30:00")}, "2 events · 30 min free"},
    };
    for (const auto &c : loads)
        EXPECT_EQ(loadLine(c.events, at(c.now)), QString::fromUtf8(c.text)) << c.name;
}

// A free stretch's label keeps off the hour lines, and all of it (8 points each way from its
// place) stays inside the stretch, off the events on either side.
TEST(TodayTexts, FreeLabelsStayOffTheHourLinesAndInsideTheirStretch)
{
    const struct {
        const char *name;
        double top;
        double bottom;
        std::optional<double> y;
    } cases[] = {
        {"too short for a label", 0, 23, std::nullopt},
        {"an hour, its middle off the lines", 108, 162, 135},
        {"an hour across a line: below it", 135, 189, 175},
        {"half an hour across a line, no room above nor below: as far below as it fits", 153, 180, 172},
        {"half an hour, room above the line only", 140, 171, 149},
        {"24 points on a line: as far below it as it fits", 150, 174, 166},
    };
    for (const auto &c : cases) {
        const std::optional<double> y = freeLabelY(c.top, c.bottom);
        EXPECT_EQ(y, c.y) << c.name;
        if (y) {
            EXPECT_GE(*y - kFreeLabelHalf, c.top) << c.name;
            EXPECT_LE(*y + kFreeLabelHalf, c.bottom) << c.name;
        }
    }
}

TEST_F(InBerlin, ADateWithoutATimeIsDueAllDay)
{
    brief::Brief day;
    brief::Reminder letter{QStringLiteral("r"), QStringLiteral("Post the letter"), berlin("2026-03-10T00:00:00"), {}, {}};
    day.reminders = {letter};
    const struct {
        const char *now;
        const char *label;
        bool overdue;
    } cases[] = {{"2026-03-10T09:00:00", "due today", false},
                 {"2026-03-10T23:59:00", "due today", false},
                 {"2026-03-11T09:00:00", "overdue · 1 day", true}};
    for (const auto &c : cases) {
        EXPECT_EQ(dueLabel(letter.due, berlin(c.now), clockOf()), QString::fromUtf8(c.label)) << c.now;
        const QList<PlanItem> items = planItems(day, berlin(c.now));
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].overdue, c.overdue) << c.now;
    }
    // A time on the day is overdue once it has passed.
    brief::Reminder call{QStringLiteral("c"), QStringLiteral("Call"), berlin("2026-03-10T08:00:00"), {}, {}};
    day.reminders = {call};
    EXPECT_TRUE(planItems(day, berlin("2026-03-10T09:00:00"))[0].overdue);
}

TEST_F(InBerlin, DueLabelsNameTheDayOfADateElsewhere)
{
    const QDateTime now = berlin("2026-03-10T09:55:00"); // a Tuesday
    const struct {
        std::optional<QDateTime> due;
        const char *text;
    } cases[] = {
        {std::nullopt, "today"},
        {berlin("2026-03-09T18:00:00"), "overdue · 1 day"},
        {berlin("2026-03-07T08:00:00"), "overdue · 3 days"},
        {berlin("2026-03-10T00:00:00"), "due today"},
        {berlin("2026-03-11T00:00:00"), "due tomorrow"},
        {berlin("2026-03-13T00:00:00"), "due Fri"},
        {berlin("2026-03-10T14:30:00"), "due 14:30"},
        // Another day's time names the day, so it isn't read as today's.
        {berlin("2026-03-13T10:00:00"), "due Fri 10:00"},
        // A time written in UTC is the user's wall clock's.
        {QDateTime(QDate(2026, 3, 10), QTime(22, 30), Qt::UTC), "due 23:30"},
        {QDateTime(QDate(2026, 3, 10), QTime(23, 30), Qt::UTC), "due tomorrow 00:30"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dueLabel(c.due, now, clockOf()), QString::fromUtf8(c.text))
            << (c.due ? c.due->toString(Qt::ISODate).toStdString() : "none");
}

TEST(TodayTexts, PlanBarLines)
{
    PlanItem write;
    write.id = QStringLiteral("r1");
    write.title = QStringLiteral("Write the report");
    PlanItem call;
    call.id = QStringLiteral("r2");
    call.title = QStringLiteral("Call the bank");
    const PlanBlock block{write, berlin("2026-03-10T10:00:00"), berlin("2026-03-10T11:00:00"), QStringLiteral("Overdue")};
    const PlanBlock shortBlock{call, berlin("2026-03-10T11:05:00"), berlin("2026-03-10T11:20:00"), QStringLiteral("Overdue")};
    DayPlan two;
    two.blocks = {block, shortBlock};
    two.left = {call};
    two.free = 3 * 3600;
    DayPlan one;
    one.blocks = {block};
    one.free = 5400;
    DayPlan none;
    none.left = {write, call};
    none.empty = QString::fromUtf8(kNoFreeTime);
    DayPlan nothing;
    nothing.empty = QString::fromUtf8(kNothingDue);
    const struct {
        const DayPlan &plan;
        bool added;
        const char *title;
        const char *detail;
    } cases[] = {
        {two, false, "2 to-dos fitted into your free time", "Dashed below · takes 1 h 15 of 3 h free"},
        {one, false, "1 to-do fitted into your free time", "Dashed below · takes 1 h of 1 h 30 free"},
        {one, true, "In your calendar", "Undo takes them out again"},
        {none, false, "No free time left in today's calendar.", "Didn't fit: Write the report, Call the bank"},
        {nothing, false, "Nothing due today and no open promises — the day is yours.", "Dashed below · takes 0 min of 0 min free"},
        {DayPlan{}, false, "Nothing fits today", "Dashed below · takes 0 min of 0 min free"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(planTitle(c.plan, c.added), QString::fromUtf8(c.title));
        EXPECT_EQ(planDetail(c.plan, c.added), QString::fromUtf8(c.detail));
    }
}

TEST(TodayTimeline, OverlappingEventsSitSideBySide)
{
    auto at = [](int h, int m) { return berlin("2026-03-10T00:00:00").addSecs(h * 3600 + m * 60); };
    const struct {
        const char *name;
        QList<Interval> events;
        QList<Placed> placed;
    } cases[] = {
        {"two overlap, one alone",
         {{at(9, 0), at(10, 0)}, {at(9, 30), at(10, 30)}, {at(11, 0), at(12, 0)}},
         {{0, 2}, {1, 2}, {0, 1}}},
        {"a long one beside two short ones",
         {{at(9, 0), at(12, 0)}, {at(9, 30), at(10, 0)}, {at(10, 30), at(11, 0)}},
         {{0, 2}, {1, 2}, {1, 2}}},
        {"touching ones don't overlap", {{at(9, 0), at(10, 0)}, {at(10, 0), at(11, 0)}}, {{0, 1}, {0, 1}}},
        {"three at once", {{at(9, 0), at(11, 0)}, {at(9, 30), at(11, 0)}, {at(10, 0), at(11, 0)}}, {{0, 3}, {1, 3}, {2, 3}}},
        {"a chain keeps one group", {{at(9, 0), at(10, 0)}, {at(9, 45), at(11, 0)}, {at(10, 30), at(12, 0)}},
         {{0, 2}, {1, 2}, {0, 2}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(placeEvents(c.events), c.placed) << c.name;
}

TEST(TodayTimeline, HourRowsAndEventsAgreeWhenTheClocksChange)
{
    UserProfile early;
    early.workStart = 1;
    early.workEnd = 5;
    // Berlin skips 02:00 on 29 March 2026: no row for it, and 03:00 is one real hour below 01:00.
    const TimelineSpan spring = timelineSpan({}, early, QDate(2026, 3, 29), kBerlin);
    QList<int> hours;
    for (const auto &[at, hour] : spring.hours)
        hours << hour;
    EXPECT_EQ(hours, (QList<int>{1, 3, 4}));
    const QDateTime three(QDate(2026, 3, 29), QTime(3, 0), kBerlin);
    EXPECT_DOUBLE_EQ(spring.y(three), kHourHeight);
    EXPECT_DOUBLE_EQ(spring.y(spring.hours[1].first), spring.y(three));
    EXPECT_DOUBLE_EQ(spring.height(), 3 * kHourHeight);

    // London repeats 01:00 on 25 October 2026: the 02:00 row is two real hours below 01:00.
    const QTimeZone london("Europe/London");
    UserProfile night;
    night.workStart = 0;
    night.workEnd = 3;
    const TimelineSpan autumn = timelineSpan({}, night, QDate(2026, 10, 25), london);
    ASSERT_EQ(autumn.hours.size(), 3);
    EXPECT_DOUBLE_EQ(autumn.y(autumn.hours[1].first), kHourHeight);
    EXPECT_DOUBLE_EQ(autumn.y(autumn.hours[2].first), 3 * kHourHeight);
    EXPECT_DOUBLE_EQ(autumn.height(), 4 * kHourHeight);

    // A late event stretches the span to its end's hour, an early one to its start's.
    brief::Event late;
    late.start = berlin("2026-03-10T19:00:00");
    late.end = berlin("2026-03-10T20:30:00");
    brief::Event early7;
    early7.start = berlin("2026-03-10T07:15:00");
    early7.end = berlin("2026-03-10T07:45:00");
    UserProfile work;
    const TimelineSpan day = timelineSpan({late, early7}, work, QDate(2026, 3, 10), kBerlin);
    EXPECT_EQ(day.hours.first().second, 7);
    EXPECT_EQ(day.hours.last().second, 20);
    EXPECT_EQ(day.bottom, berlin("2026-03-10T21:00:00"));

    // Half an hour at least on either side of now: at 07:10 the day opens at 06, at 22:40 it runs
    // to midnight.
    const struct {
        const char *now;
        int first;
        int last; // the last row's hour
    } nows[] = {{"2026-03-10T07:10:00", 6, 17}, {"2026-03-10T22:40:00", 9, 23}, {"2026-03-10T12:00:00", 9, 17}};
    for (const auto &n : nows) {
        const TimelineSpan around = timelineSpan({}, work, QDate(2026, 3, 10), kBerlin, berlin(n.now));
        EXPECT_EQ(around.hours.first().second, n.first) << n.now;
        EXPECT_EQ(around.hours.last().second, n.last) << n.now;
    }
}

brief::Event event(const char *id, const char *title, const QDateTime &start, int minutes)
{
    brief::Event e;
    e.uid = QString::fromLatin1(id);
    e.id = brief::eventId(e.uid, start);
    e.title = QString::fromUtf8(title);
    e.start = start;
    e.end = start.addSecs(minutes * 60);
    e.tint = QStringLiteral("#3B82F6");
    return e;
}

struct Rig {
    QDateTime now = berlin("2026-03-10T09:55:00");
    brief::Brief brief;
    QList<Trip> trips;
    std::unique_ptr<TodaySources> sources;
    UndoJournal journal{std::nullopt};
    QTemporaryDir folder;
    QList<QUuid> undone;
    std::optional<QString> undoProblem;
    int reloads = 0;

    Rig()
    {
        brief.greeting = QStringLiteral("Good morning");
        brief.date = now;
        brief::Event standup = event("standup", "Standup", berlin("2026-03-10T10:00:00"), 30);
        standup.join = QStringLiteral("https://meet.google.com/abc-defg-hij");
        brief::Event review = event("review", "Design review", berlin("2026-03-10T10:15:00"), 45);
        brief::Event lunch = event("lunch", "Declined lunch", berlin("2026-03-10T12:00:00"), 60);
        lunch.busy = false;
        // Written in New York's zone: 10:00 there is 15:00 here.
        brief::Event york = event("york", "Call with New York", QDateTime(QDate(2026, 3, 10), QTime(10, 0), QTimeZone("America/New_York")), 30);
        york.join = QStringLiteral("https://zoom.us/j/123");
        brief::Event holiday = event("holiday", "Carnival", berlin("2026-03-10T00:00:00"), 24 * 60);
        holiday.allDay = true;
        holiday.busy = false; // a holiday is written as free time
        brief.events = {standup, review, lunch, york, holiday};
        brief::Reminder rent;
        rent.id = QStringLiteral("t1");
        rent.title = QStringLiteral("Pay rent");
        rent.due = berlin("2026-03-09T18:00:00");
        brief::Reminder report;
        report.id = QStringLiteral("t2");
        report.title = QStringLiteral("Write the report");
        brief.reminders = {rent, report};
    }

    void load()
    {
        TodayLoaders loaders;
        loaders.brief = [this](QDateTime) -> QCoro::Task<brief::Brief> { co_return brief; };
        loaders.trips = [this](QDateTime) -> QCoro::Task<QList<Trip>> { co_return trips; };
        if (!sources)
            sources = std::make_unique<TodaySources>(loaders);
        test::await(sources->load(now));
    }

    TodayServices services()
    {
        TodayServices s;
        s.sources = sources.get();
        s.journal = &journal;
        s.now = [this] { return now; };
        s.clock = [] { return clockOf(); };
        s.profile = [] { return UserProfile{}; };
        s.target = [this] {
            CalendarTarget t;
            t.folder = folder.path();
            t.allowed = true;
            t.zone = kBerlin;
            return t;
        };
        s.undo = [this](QUuid id) -> QCoro::Task<std::optional<QString>> {
            undone << id;
            if (!undoProblem)
                for (const QString &file : QDir(folder.path()).entryList({QStringLiteral("*.ics")}))
                    QFile::remove(QDir(folder.path()).filePath(file));
            co_return undoProblem;
        };
        s.reloadDashboard = [this] { ++reloads; };
        return s;
    }

    [[nodiscard]] int written() const { return int(QDir(folder.path()).entryList({QStringLiteral("*.ics")}).size()); }
};

QVariantMap rowOf(const QVariantList &rows, const QString &title)
{
    for (const QVariant &row : rows)
        if (row.toMap().value(QStringLiteral("title")).toString() == title)
            return row.toMap();
    return {};
}

TEST_F(InBerlin, JoinIsOfferedOnlyOnTheNextEventWithinTheHourWithALink)
{
    const struct {
        const char *now;
        const char *link; // the call's link, "" to keep it
        const char *title;
        bool join;
    } rows[] = {
        // The standup has begun: it is the next event; the review starting in 10 min is not.
        {"2026-03-10T10:05:00", "", "Standup", true},
        {"2026-03-10T10:05:00", "", "Design review", false},
        // Once the standup ends, the review is next.
        {"2026-03-10T11:15:00", "", "Design review", true},
        // The call at 15:00: at 59 min 59 s before it, and not at exactly an hour.
        {"2026-03-10T14:00:01", "", "Call with New York", true},
        {"2026-03-10T14:00:00", "", "Call with New York", false},
        // A link that does not parse as a URL gives no button, but the card still says video call.
        {"2026-03-10T14:30:00", "zoom meeting 123", "Call with New York", false},
    };
    for (const auto &r : rows) {
        Rig rig;
        // Each block an hour and a quarter, tall enough for Join. The review overlaps the standup
        // and has a link of its own.
        for (const int i : {0, 1, 3})
            rig.brief.events[i].end = rig.brief.events[i].start.addSecs(75 * 60);
        rig.brief.events[1].join = QStringLiteral("https://meet.example.org/review");
        if (*r.link)
            rig.brief.events[3].join = QString::fromUtf8(r.link);
        rig.now = berlin(r.now);
        rig.load();
        TodayModel model(rig.services());
        const QVariantMap row = rowOf(model.events(), QString::fromUtf8(r.title));
        ASSERT_FALSE(row.isEmpty()) << r.title;
        EXPECT_EQ(row.value(QStringLiteral("join")).toBool(), r.join) << r.title << " at " << r.now;
        EXPECT_TRUE(row.value(QStringLiteral("video")).toBool()) << r.title;
    }
}

TEST_F(InBerlin, AnEventsBlockIsAQuarterHourAtLeastAndJoinNeedsRoomUnderItsLines)
{
    // The next event, a call with a link, starting in 15 minutes; 54 points an hour.
    const struct {
        int minutes;
        double frame; // the block's frame; drawn 2 shorter
        bool join;
    } rows[] = {
        {5, 20, false},  // laid out as a quarter of an hour: 13.5 points, 20 at least
        {30, 27, false}, // no room for the times
        {45, 40.5, false},
        {60, 54, false}, // an hour never has room for Join
        {75, 67.5, true},
    };
    for (const auto &r : rows) {
        Rig rig;
        rig.now = berlin("2026-03-10T14:45:00");
        rig.brief.events = {event("call", "Call", berlin("2026-03-10T15:00:00"), r.minutes)};
        rig.brief.events[0].join = QStringLiteral("https://meet.example.org/call");
        rig.load();
        TodayModel model(rig.services());
        const QVariantMap row = rowOf(model.events(), QStringLiteral("Call"));
        ASSERT_FALSE(row.isEmpty()) << r.minutes;
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("height")).toDouble(), r.frame) << r.minutes;
        EXPECT_EQ(row.value(QStringLiteral("join")).toBool(), r.join) << r.minutes;
        EXPECT_EQ(row.value(QStringLiteral("countdown")).toString(), QStringLiteral("in 15 min")) << r.minutes;
    }
    // Two five-minute events back to back share a quarter of an hour, so they stand side by side.
    Rig rig;
    rig.now = berlin("2026-03-10T14:45:00");
    rig.brief.events = {event("a", "A", berlin("2026-03-10T15:00:00"), 5), event("b", "B", berlin("2026-03-10T15:05:00"), 5)};
    rig.load();
    TodayModel model(rig.services());
    EXPECT_EQ(rowOf(model.events(), QStringLiteral("A")).value(QStringLiteral("columns")).toInt(), 2);
    EXPECT_EQ(rowOf(model.events(), QStringLiteral("B")).value(QStringLiteral("column")).toInt(), 1);

    // A quarter-hour event's block (20 points) reaches past its 13.5 points of time: the next
    // event, right after it, stands beside it instead of under its block; one 25 minutes on
    // keeps the column.
    const struct {
        int after;
        int columns;
    } next[] = {{15, 2}, {25, 1}};
    for (const auto &n : next) {
        Rig quarter;
        quarter.now = berlin("2026-03-10T14:45:00");
        quarter.brief.events = {event("q", "Q", berlin("2026-03-10T15:00:00"), 15),
                                event("r", "R", berlin("2026-03-10T15:00:00").addSecs(n.after * 60), 30)};
        quarter.load();
        TodayModel placed(quarter.services());
        const QVariantMap q = rowOf(placed.events(), QStringLiteral("Q"));
        const QVariantMap r = rowOf(placed.events(), QStringLiteral("R"));
        EXPECT_EQ(q.value(QStringLiteral("columns")).toInt(), n.columns) << n.after;
        EXPECT_EQ(r.value(QStringLiteral("columns")).toInt(), n.columns) << n.after;
        if (n.columns == 1)
            EXPECT_GE(r.value(QStringLiteral("y")).toDouble(), q.value(QStringLiteral("y")).toDouble() + q.value(QStringLiteral("height")).toDouble())
                << n.after;
    }
}

TEST_F(InBerlin, HourRowsReadTheHourOnTheUsersClock)
{
    const struct {
        HourCycle hours;
        const char *first; // the 09:00 row's label
        const char *afternoon; // the 15:00 row's
        const char *now;
    } rows[] = {
        {HourCycle::TwentyFour, "09", "15", "09:55"},
        {HourCycle::Twelve, "9\u202FAM", "3\u202FPM", "9:55\u202FAM"}, // a narrow space before AM and PM
    };
    for (const auto &r : rows) {
        Rig rig;
        rig.load();
        TodayServices services = rig.services();
        services.clock = [&r] {
            TripClock clock = clockOf();
            clock.hours = r.hours;
            return clock;
        };
        TodayModel model(std::move(services));
        QStringList labels;
        for (const QVariant &hour : model.hours())
            labels << hour.toMap().value(QStringLiteral("label")).toString();
        ASSERT_GE(labels.size(), 7) << labels.join(u',').toStdString();
        EXPECT_EQ(labels[0], QString::fromUtf8(r.first)) << labels.join(u',').toStdString();
        EXPECT_EQ(labels[6], QString::fromUtf8(r.afternoon)) << labels.join(u',').toStdString();
        EXPECT_EQ(model.nowLabel(), QString::fromUtf8(r.now));
        EXPECT_EQ(model.twelveHour(), r.hours == HourCycle::Twelve);
    }
}

TEST_F(InBerlin, OnlyTheNextEventHasACountdown)
{
    Rig rig;
    // The standup has begun; the review starts in ten minutes but is not the next event.
    rig.now = berlin("2026-03-10T10:05:00");
    rig.load();
    TodayModel model(rig.services());
    EXPECT_EQ(rowOf(model.events(), QStringLiteral("Standup")).value(QStringLiteral("countdown")), QStringLiteral("now"));
    EXPECT_EQ(rowOf(model.events(), QStringLiteral("Design review")).value(QStringLiteral("countdown")), QString());
    EXPECT_EQ(rowOf(model.events(), QStringLiteral("Call with New York")).value(QStringLiteral("countdown")), QString());
}

// The page's title: the weekday, then the day and the month in the order of the user's locale.
TEST_F(InBerlin, TheTitleIsTheWeekdayThenTheDayAndMonthInTheLocalesOrder)
{
    const struct {
        const char *locale;
        const char *weekday;
        const char *date;
    } cases[] = {{"en_GB", "Monday", "15 June"}, {"en_US", "Monday", "June 15"}, {"de_DE", "Montag", "15. Juni"}};
    for (const auto &c : cases) {
        Rig rig;
        rig.now = berlin("2026-06-15T09:00:00");
        rig.load();
        TodayServices services = rig.services();
        services.clock = [&c] {
            TripClock clock = clockOf();
            clock.locale = QLocale(QString::fromLatin1(c.locale));
            return clock;
        };
        TodayModel model(std::move(services));
        EXPECT_EQ(model.weekday(), QString::fromUtf8(c.weekday)) << c.locale;
        EXPECT_EQ(model.dateText(), QString::fromUtf8(c.date)) << c.locale;
    }
}

TEST_F(InBerlin, TheModelShowsTheBusyDayWithItsCountdownJoinAndOtherZones)
{
    Rig rig;
    rig.load();
    TodayModel model(rig.services());
    ASSERT_TRUE(model.loaded());
    EXPECT_EQ(model.weekday(), QStringLiteral("Tuesday"));
    EXPECT_FALSE(model.calendarBlocked());

    const QVariantList events = model.events();
    ASSERT_EQ(events.size(), 3) << "the declined lunch and the all-day event stay off the timeline";
    EXPECT_TRUE(rowOf(events, QStringLiteral("Declined lunch")).isEmpty());
    ASSERT_EQ(model.allDay().size(), 1);
    EXPECT_EQ(model.allDay()[0].toMap().value(QStringLiteral("title")), QStringLiteral("Carnival"));

    const struct {
        const char *title;
        const char *time;
        const char *zone;
        const char *countdown;
        bool join;
        int column;
        int columns;
    } rows[] = {
        // Half an hour is too short a block for Join.
        {"Standup", "10:00–10:30", "", "in 5 min", false, 0, 2},
        {"Design review", "10:15–11:00", "", "", false, 1, 2},
        // Join shows only within the hour before the start.
        {"Call with New York", "15:00–15:30", "10:00 EDT", "", false, 0, 1},
    };
    for (const auto &r : rows) {
        const QVariantMap row = rowOf(events, QString::fromUtf8(r.title));
        ASSERT_FALSE(row.isEmpty()) << r.title;
        EXPECT_EQ(row.value(QStringLiteral("time")).toString(), QString::fromUtf8(r.time)) << r.title;
        EXPECT_EQ(row.value(QStringLiteral("zone")).toString(), QString::fromUtf8(r.zone)) << r.title;
        EXPECT_EQ(row.value(QStringLiteral("countdown")).toString(), QString::fromUtf8(r.countdown)) << r.title;
        EXPECT_EQ(row.value(QStringLiteral("join")).toBool(), r.join) << r.title;
        EXPECT_EQ(row.value(QStringLiteral("column")).toInt(), r.column) << r.title;
        EXPECT_EQ(row.value(QStringLiteral("columns")).toInt(), r.columns) << r.title;
    }
    // The standup at 10:00 sits one hour below the 09:00 row; now is five minutes above it.
    EXPECT_DOUBLE_EQ(rowOf(events, QStringLiteral("Standup")).value(QStringLiteral("y")).toDouble(), kHourHeight);
    EXPECT_DOUBLE_EQ(model.nowY(), kHourHeight * 55 / 60);

    // An hour and five minutes before the call: its countdown, and Join once within the hour.
    rig.now = berlin("2026-03-10T13:55:00");
    model.refresh();
    EXPECT_EQ(rowOf(model.events(), QStringLiteral("Call with New York")).value(QStringLiteral("countdown")), QStringLiteral("in 1 h 05"));
    EXPECT_FALSE(rowOf(model.events(), QStringLiteral("Call with New York")).value(QStringLiteral("join")).toBool());
    rig.now = berlin("2026-03-10T14:05:00");
    model.refresh();
    EXPECT_EQ(rowOf(model.events(), QStringLiteral("Call with New York")).value(QStringLiteral("countdown")), QStringLiteral("in 55 min"));
    EXPECT_TRUE(rowOf(model.events(), QStringLiteral("Standup")).value(QStringLiteral("past")).toBool());

    // The needs-you card's reminders with their due state; no trips, so no coming-up trip.
    ASSERT_EQ(model.needs().size(), 2);
    EXPECT_EQ(model.needs()[0].toMap().value(QStringLiteral("detail")), QString::fromUtf8("overdue · 1 day"));
    EXPECT_EQ(model.needs()[0].toMap().value(QStringLiteral("symbol")), QStringLiteral("exclamationmark.circle"));
    EXPECT_EQ(model.needs()[1].toMap().value(QStringLiteral("detail")), QStringLiteral("today"));
    EXPECT_TRUE(model.nextTrip().isEmpty());
    EXPECT_FALSE(model.freeGaps().isEmpty());
    EXPECT_TRUE(model.loadLineText().startsWith(QStringLiteral("3 events · "))) << model.loadLineText().toStdString();
}

TEST_F(InBerlin, TheCardsFollowTheirSources)
{
    const struct {
        const char *name;
        bool blocked;
        bool withTrip;
        qint64 departsIn;
        std::optional<qint64> arrivesIn;
        bool shown;
    } cases[] = {{"blocked calendar", true, false, 0, std::nullopt, false},
                 {"a trip ahead", false, true, 7200, std::nullopt, true},
                 // Without an arrival a trip stays an hour past its departure, as on the
                 // stat card and the needs-you card beside it.
                 {"left a minute ago, no arrival", false, true, -60, std::nullopt, true},
                 {"left an hour ago, no arrival", false, true, -3600, std::nullopt, false},
                 {"in the air", false, true, -1800, 3600, true},
                 {"landed", false, true, -7200, -60, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        if (c.blocked) {
            rig.brief.events.clear();
            rig.brief.calendarBlocked = true;
            rig.brief.notes = {QString::fromUtf8(brief::kCalendarNote)};
        }
        if (c.withTrip) {
            Trip t;
            t.number = QStringLiteral("LH 1234");
            t.from = {QStringLiteral("FRA"), QStringLiteral("Frankfurt")};
            t.to = {QStringLiteral("FCO"), QStringLiteral("Rome")};
            t.departs = rig.now.addSecs(c.departsIn);
            if (c.arrivesIn)
                t.arrives = rig.now.addSecs(*c.arrivesIn);
            rig.trips = {t};
        }
        rig.load();
        TodayModel model(rig.services());
        EXPECT_EQ(model.calendarBlocked(), c.blocked);
        EXPECT_EQ(model.loadLineText().isEmpty(), c.blocked);
        EXPECT_EQ(model.events().isEmpty(), c.blocked);
        EXPECT_EQ(!model.nextTrip().isEmpty(), c.shown);
        if (c.shown) {
            EXPECT_EQ(model.nextTrip().value(QStringLiteral("headline")), QStringLiteral("Rome"));
            EXPECT_TRUE(model.nextTrip().value(QStringLiteral("route")).toString().startsWith(QStringLiteral("FRA → FCO · ")));
        }
    }
}

TEST_F(InBerlin, TheComingUpTripLeavesOnItsDepartureAirportsClock)
{
    // 09:55 in Berlin; Lisbon keeps an hour less, and its day ends an hour later.
    const struct {
        qint64 departsIn;
        const char *route;
    } cases[] = {{7200, "LIS → JFK · 10:55 WET"}, {14 * 3600 + 600, "LIS → JFK · 23:05 WET"}};
    for (const auto &c : cases) {
        Rig rig;
        Trip t;
        t.number = QStringLiteral("TP 203");
        t.from = {QStringLiteral("LIS"), QStringLiteral("Lisbon")};
        t.to = {QStringLiteral("JFK"), QStringLiteral("New York")};
        t.departs = rig.now.addSecs(c.departsIn);
        rig.trips = {t};
        rig.load();
        TodayModel model(rig.services());
        EXPECT_EQ(model.nextTrip().value(QStringLiteral("route")).toString(), QString::fromUtf8(c.route));
    }
}

// The next trip's line takes its kind's tint and symbol: pink with a plane, blue with a train.
TEST_F(InBerlin, TheComingUpTripsLineShowsItsKind)
{
    for (const Trip::Kind kind : {Trip::Kind::Flight, Trip::Kind::Train}) {
        Rig rig;
        Trip t;
        t.kind = kind;
        t.from = {QStringLiteral("BER"), QStringLiteral("Berlin")};
        t.to = {QStringLiteral("HAM"), QStringLiteral("Hamburg")};
        t.departs = rig.now.addSecs(3600);
        rig.trips = {t};
        rig.load();
        TodayModel model(rig.services());
        const bool flight = kind == Trip::Kind::Flight;
        EXPECT_EQ(model.nextTrip().value(QStringLiteral("flight")).toBool(), flight);
        EXPECT_EQ(model.nextTrip().value(QStringLiteral("tint")).toString(), flight ? QStringLiteral("#F472B6") : QStringLiteral("#60A5FA"));
        QQmlEngine engine;
        prepareTodayPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
        ASSERT_NE(made, nullptr);
        QObject *symbol = test::findIn(made.get(), QStringLiteral("tripKind"));
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->property("name").toString(), flight ? QStringLiteral("airplane") : QStringLiteral("tram.fill"));
    }
}

TEST_F(InBerlin, PlanAddUndoWritesOnceAndAFailedUndoKeepsThePlanAdded)
{
    Rig rig;
    rig.load();
    QList<ActivityEntry> logged;
    TodayServices services = rig.services();
    services.log = [&](ActivityEntry entry) { logged << entry; };
    TodayModel model(std::move(services));
    model.openPlan();
    ASSERT_TRUE(model.planOpen());
    ASSERT_TRUE(model.planHasBlocks());
    const qsizetype blocks = model.plan()->blocks.size();
    EXPECT_EQ(model.planBlocks().size(), blocks);
    EXPECT_EQ(model.planTitleText(), QStringLiteral("2 to-dos fitted into your free time"));
    // Each dashed block: the to-do's symbol and title, why it goes there, 30 points tall at least.
    for (qsizetype i = 0; i < blocks; ++i) {
        const QVariantMap drawn = model.planBlocks()[i].toMap();
        EXPECT_EQ(drawn.value(QStringLiteral("symbol")).toString(), QStringLiteral("checklist"));
        EXPECT_EQ(drawn.value(QStringLiteral("title")).toString(), model.plan()->blocks[i].item.title);
        EXPECT_FALSE(model.plan()->blocks[i].why.isEmpty());
        EXPECT_EQ(drawn.value(QStringLiteral("why")).toString(), model.plan()->blocks[i].why);
        EXPECT_GE(drawn.value(QStringLiteral("height")).toDouble(), 30);
    }

    model.addToCalendar();
    ASSERT_TRUE(model.planAdded()) << model.planProblem().toStdString();
    EXPECT_EQ(rig.written(), blocks);
    EXPECT_TRUE(model.planBlocks().isEmpty()) << "added blocks come back as calendar events";
    EXPECT_EQ(rig.reloads, 1);
    // A second click adds nothing twice.
    model.addToCalendar();
    EXPECT_EQ(rig.written(), blocks);
    EXPECT_EQ(rig.journal.entries().size(), 1);
    EXPECT_EQ(model.planTitleText(), QStringLiteral("In your calendar"));
    // The add is in the activity log once, with the undo that takes it out.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].tool, QStringLiteral("plan_my_day"));
    EXPECT_EQ(logged[0].title, QStringLiteral("Planned 2 things in today's calendar"));
    EXPECT_EQ(logged[0].origin, QStringLiteral("Today"));
    EXPECT_EQ(logged[0].undoIDs, QList<QUuid>{rig.journal.entries()[0].id});
    EXPECT_EQ(logged[0].detail, QStringLiteral("11:00 Pay rent, 11:35 Write the report"));

    // An undo that leaves something: said, and the plan stays added (no second add).
    rig.undoProblem = QStringLiteral("the calendar file is read-only");
    model.undoPlan();
    ASSERT_TRUE(test::waitUntil([&] { return !model.planBusy(); }));
    EXPECT_TRUE(model.planAdded());
    EXPECT_TRUE(model.planProblem().contains(QStringLiteral("read-only"))) << model.planProblem().toStdString();
    model.addToCalendar();
    EXPECT_EQ(rig.written(), blocks);

    rig.undoProblem.reset();
    model.undoPlan();
    ASSERT_TRUE(test::waitUntil([&] { return !model.planBusy(); }));
    EXPECT_FALSE(model.planAdded());
    EXPECT_TRUE(model.planProblem().isEmpty());
    EXPECT_EQ(rig.written(), 0);
    ASSERT_EQ(rig.undone.size(), 2);
    EXPECT_EQ(rig.undone[0], rig.journal.entries()[0].id);
    EXPECT_EQ(model.planBlocks().size(), blocks) << "back to a proposal";
}

TEST_F(InBerlin, AFailedWriteIsShownAndNothingIsAdded)
{
    Rig rig;
    rig.load();
    TodayServices services = rig.services();
    services.write = [](const QString &, const NewEvent &, const QTimeZone &) -> std::expected<QString, QString> {
        return std::unexpected(QStringLiteral("the disk is full"));
    };
    TodayModel model(std::move(services));
    model.openPlan();
    model.addToCalendar();
    EXPECT_FALSE(model.planAdded());
    EXPECT_TRUE(model.planProblem().contains(QStringLiteral("the disk is full"))) << model.planProblem().toStdString();
    EXPECT_TRUE(rig.journal.entries().isEmpty());
    EXPECT_EQ(rig.reloads, 0);
}

// The brief's weather: the line with its help, and the glass behind the header for rain only.
TEST_F(InBerlin, TheHeaderLiesOnTheDaysWeather)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const struct {
        const char *summary;
        int rain;
        int now;
        bool glass;
    } cases[] = {{"Drizzle", 80, 12, true}, {"Clear", 0, 12, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.summary);
        Rig rig;
        rig.brief.weather = brief::Weather{QStringLiteral("Berlin"), c.now, 14, 8, c.rain, QStringLiteral("cloud"),
                                           QString::fromUtf8(c.summary)};
        rig.load();
        TodayModel model(rig.services());
        EXPECT_EQ(model.weatherLine(), QString::fromUtf8("12° · Berlin"));
        EXPECT_EQ(model.weatherHelp(), QString::fromUtf8(c.summary) + QString::fromUtf8(" · high 14°, low 8°"));
        QQmlEngine engine;
        prepareTodayPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
        ASSERT_NE(made, nullptr);
        QObject *glass = test::findIn(made.get(), QStringLiteral("headerWeather"));
        ASSERT_NE(glass, nullptr);
        EXPECT_EQ(glass->property("visible").toBool(), c.glass);
        if (c.glass) {
            EXPECT_EQ(glass->property("look").toInt(), 0) << "the rain look";
        }
    }
}

// One finding is the header's note alone; five give the note and a learned card of four.
TEST_F(InBerlin, WhatMivelNoticedAndLearned)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (const int count : {0, 1, 5}) {
        SCOPED_TRACE(count);
        Rig rig;
        rig.load();
        TodayServices services = rig.services();
        services.findings = [count] {
            QList<health::LifeFinding> found;
            for (int i = 0; i < count; ++i) {
                health::LifeFinding f;
                f.title = QStringLiteral("Finding %1").arg(i);
                f.basis = QStringLiteral("%1 weeks of days").arg(i + 2);
                found << f;
            }
            return found;
        };
        TodayModel model(std::move(services));
        QQmlEngine engine;
        prepareTodayPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
        ASSERT_NE(made, nullptr);
        QObject *note = test::findIn(made.get(), QStringLiteral("noticedNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->property("visible").toBool(), count > 0);
        EXPECT_EQ(test::findIn(made.get(), QStringLiteral("learnedHolder"))->property("visible").toBool(), count >= 2);
        EXPECT_EQ(model.learned().size(), count >= 2 ? 4 : 0);
        if (count > 0) {
            EXPECT_EQ(test::findIn(note, QStringLiteral("noticedTitle"))->property("text").toString(), QStringLiteral("Finding 0"));
            EXPECT_EQ(model.noticed().value(QStringLiteral("help")).toString(),
                      QString::fromUtf8("Finding 0 From 2 weeks of days, on this computer — something only Mivel sees both sides of."));
        }
    }
}

// The note fades out when its finding goes, still telling it while it fades.
TEST_F(InBerlin, TheNoticedNoteFadesOutWithItsFinding)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.load();
    TodayServices services = rig.services();
    QList<health::LifeFinding> found(1);
    found[0].title = QStringLiteral("Late coffee comes before your shortest nights");
    found[0].basis = QStringLiteral("6 weeks of your days");
    services.findings = [&found] { return found; };
    TodayModel model(std::move(services));
    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_NE(made, nullptr);
    QObject *note = test::findIn(made.get(), QStringLiteral("noticedNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->property("visible").toBool());
    found.clear();
    model.refresh();
    EXPECT_TRUE(model.noticed().isEmpty());
    EXPECT_TRUE(note->property("visible").toBool()) << "fading out";
    EXPECT_EQ(test::findIn(note, QStringLiteral("noticedTitle"))->property("text").toString(),
              QStringLiteral("Late coffee comes before your shortest nights"));
    ASSERT_TRUE(test::waitUntil([&] { return !note->property("visible").toBool(); }));
}

// The all-day row shows the first three events as chips, each telling its title and place on
// hover, then how many more; a day with no timed event and nothing suggested says so.
TEST_F(InBerlin, TheAllDayRowShowsThreeChipsThenTheRest)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const struct {
        const char *name;
        int allDay;
        bool timed;
        const char *more; // empty: no count
        bool nothing;
    } cases[] = {
        {"three all-day events", 3, true, "", false},
        {"five all-day events and no timed one", 5, false, "+2", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // After the working day: nothing left to suggest.
        rig.now = berlin("2026-03-10T19:30:00");
        QList<brief::Event> events;
        if (c.timed)
            events << event("late", "Late call", berlin("2026-03-10T20:00:00"), 30);
        for (int i = 0; i < c.allDay; ++i) {
            brief::Event e = event(QByteArray("day") .append(QByteArray::number(i)).constData(), "Holiday", berlin("2026-03-10T00:00:00"), 24 * 60);
            e.title = QStringLiteral("Holiday %1").arg(i);
            e.place = i == 0 ? QStringLiteral("Rio") : QString();
            e.allDay = true;
            events << e;
        }
        rig.brief.events = events;
        rig.load();
        TodayModel model(rig.services());
        ASSERT_TRUE(model.suggestions().isEmpty());
        QQmlEngine engine;
        prepareTodayPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
        ASSERT_NE(made, nullptr);
        auto *row = qobject_cast<QQuickItem *>(test::findIn(made.get(), QStringLiteral("allDayRow")));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isVisible());
        QStringList titles;
        for (QQuickItem *child : row->childItems())
            if (child->objectName() == QLatin1String("allDayChip"))
                titles << test::findIn(child, QStringLiteral("allDayTitle"))->property("text").toString();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Holiday 0"), QStringLiteral("Holiday 1"), QStringLiteral("Holiday 2")}));
        QObject *more = test::findIn(row, QStringLiteral("allDayMore"));
        EXPECT_EQ(more->property("visible").toBool(), *c.more != 0);
        if (*c.more)
            EXPECT_EQ(more->property("text").toString(), QString::fromLatin1(c.more));
        EXPECT_EQ(model.allDay()[0].toMap().value(QStringLiteral("help")).toString(), QString::fromUtf8("Holiday 0 · Rio"));
        EXPECT_EQ(model.allDay()[1].toMap().value(QStringLiteral("help")).toString(), QStringLiteral("Holiday 1"));
        QObject *nothing = test::findIn(made.get(), QStringLiteral("nothingToday"));
        ASSERT_NE(nothing, nullptr);
        EXPECT_EQ(nothing->property("visible").toBool(), c.nothing);
        EXPECT_EQ(nothing->property("text").toString(), QStringLiteral("Nothing on your calendar today"));
    }
}

// The second block can't be written and the first can't be taken out again: the first stays, its
// Undo is offered, and another click adds nothing.
TEST_F(InBerlin, APartWayFailureOffersTheUndoItNames)
{
    Rig rig;
    rig.load();
    int writes = 0;
    QList<ActivityEntry> logged;
    TodayServices services = rig.services();
    services.log = [&](ActivityEntry entry) { logged << entry; };
    services.write = [&](const QString &folder, const NewEvent &, const QTimeZone &) -> std::expected<QString, QString> {
        if (++writes > 1)
            return std::unexpected(QStringLiteral("the disk is full"));
        // A folder at the event's name: it can't be removed as a file.
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("stuck.ics/inside")));
        return QStringLiteral("stuck");
    };
    TodayModel model(std::move(services));
    model.openPlan();
    ASSERT_TRUE(model.planHasBlocks());
    model.addToCalendar();
    EXPECT_TRUE(model.planAdded());
    EXPECT_TRUE(model.planProblem().contains(QStringLiteral("stayed in the calendar; Undo takes it out")))
        << model.planProblem().toStdString();
    ASSERT_EQ(rig.journal.entries().size(), 1);
    EXPECT_EQ(model.added()->undo, rig.journal.entries()[0].id);
    EXPECT_TRUE(logged.isEmpty()) << "the plan wasn't added";
    model.addToCalendar();
    EXPECT_EQ(writes, 2) << "nothing written twice";
}

// An undo that ends after the page shut down reloads nothing.
TEST_F(InBerlin, AnUndoEndingAfterShutDownReloadsNothing)
{
    Rig rig;
    rig.load();
    TodayServices services = rig.services();
    auto release = std::make_shared<std::function<void()>>();
    services.undo = [release](QUuid) -> QCoro::Task<std::optional<QString>> {
        QTimer gate;
        gate.setSingleShot(true);
        *release = [&gate] { gate.start(0); };
        co_await qCoro(&gate, &QTimer::timeout);
        co_return std::nullopt;
    };
    TodayModel model(std::move(services));
    model.openPlan();
    model.addToCalendar();
    ASSERT_TRUE(model.planAdded());
    const int before = rig.reloads;
    model.undoPlan();
    model.shutDown();
    (*release)();
    QTest::qWait(50);
    EXPECT_EQ(rig.reloads, before);
}

// Records verdicts on promises; undoing takes them back.
class CountingMarks final : public brief::PromiseMarks
{
public:
    std::function<void()> setMarked(const brief::Promise &, bool) override
    {
        ++marked;
        return [this] { --marked; };
    }
    int marked = 0;
};

// A promise the search found shows as a row of the needs-you card, is kept (not made again) by a
// later pass with the same promise, and settling it records the verdict and reloads the dashboard.
TEST_F(InBerlin, FoundPromisesShowAsRowsAndSettle)
{
    Rig rig;
    rig.brief.reminders.clear();
    TodayLoaders loaders;
    loaders.brief = [&rig](QDateTime) -> QCoro::Task<brief::Brief> { co_return rig.brief; };
    loaders.promises = [](QDateTime) -> QCoro::Task<QList<brief::Promise>> {
        brief::Promise p;
        p.text = QStringLiteral("I'll send you the slides tonight");
        p.to = QStringLiteral("Anna Rossi");
        p.source = QStringLiteral("Messages");
        co_return QList<brief::Promise>{p};
    };
    rig.sources = std::make_unique<TodaySources>(loaders);
    test::await(rig.sources->load(rig.now));
    CountingMarks marks;
    TodayServices services = rig.services();
    services.marks = &marks;
    TodayModel model(std::move(services));
    ASSERT_EQ(model.promises().size(), 1);
    QObject *row = model.promises()[0];
    EXPECT_EQ(row->property("mainText").toString(), QStringLiteral("Send Anna the slides tonight"));
    test::await(rig.sources->load(rig.now));
    model.refresh();
    ASSERT_EQ(model.promises().size(), 1);
    EXPECT_EQ(model.promises()[0], row) << "the same row across passes";
    QMetaObject::invokeMethod(row, "settle", Q_ARG(bool, false));
    EXPECT_EQ(marks.marked, 1);
    EXPECT_TRUE(row->property("gone").toBool());
    EXPECT_EQ(rig.reloads, 1);
}

// The rows' verdicts kept in the real marks file: a save that fails leaves the row on the card
// with the reason, offers no undo and keeps nothing; one that works hides it and offers
// "<task> — done", whose undo brings it back.
TEST_F(InBerlin, APromiseVerdictThatCannotBeSavedKeepsItsRow)
{
    for (const bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "the marks are saved" : "the marks folder is a file");
        Rig rig;
        rig.brief.reminders.clear();
        TodayLoaders loaders;
        loaders.brief = [&rig](QDateTime) -> QCoro::Task<brief::Brief> { co_return rig.brief; };
        loaders.promises = [](QDateTime) -> QCoro::Task<QList<brief::Promise>> {
            brief::Promise p;
            p.text = QStringLiteral("I'll send you the slides tonight");
            p.to = QStringLiteral("Anna Rossi");
            p.source = QStringLiteral("Messages");
            co_return QList<brief::Promise>{p};
        };
        rig.sources = std::make_unique<TodaySources>(loaders);
        test::await(rig.sources->load(rig.now));
        QTemporaryDir dir;
        // A plain file where the marks' folder should be: no save can go through it.
        QFile blocker(dir.filePath(QStringLiteral("marks")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = writable ? dir.filePath(QStringLiteral("signal-marks.json"))
                                      : dir.filePath(QStringLiteral("marks/signal-marks.json"));
        SignalMarks marks(file);
        brief::SignalPromiseMarks promiseMarks(marks, [](const brief::Promise &p) { return brief::promiseKey(p.text, p.to); });
        TodayServices services = rig.services();
        services.marks = &promiseMarks;
        TodayModel model(std::move(services));
        ASSERT_EQ(model.promises().size(), 1);
        QObject *row = model.promises()[0];
        QMetaObject::invokeMethod(row, "settle", Q_ARG(bool, false));
        auto *undo = qobject_cast<UndoBarModel *>(model.needsUndo());
        ASSERT_NE(undo, nullptr);
        if (!writable) {
            EXPECT_FALSE(row->property("gone").toBool()) << "the row stays";
            EXPECT_TRUE(row->property("problem").toString().contains(QStringLiteral("Couldn't save")))
                << row->property("problem").toString().toStdString();
            EXPECT_FALSE(undo->property("shown").toBool()) << "no undo for what wasn't done";
            EXPECT_FALSE(marks.latestMark(SignalKind::Promise, brief::promiseKey(QStringLiteral("I'll send you the slides tonight"),
                                                                                  QStringLiteral("Anna Rossi"))))
                << "the unsaved mark is taken back";
            EXPECT_EQ(rig.reloads, 0);
            continue;
        }
        EXPECT_TRUE(row->property("gone").toBool());
        EXPECT_TRUE(row->property("problem").toString().isEmpty());
        EXPECT_TRUE(undo->property("shown").toBool());
        EXPECT_EQ(undo->property("title").toString(), QStringLiteral("Send Anna the slides tonight — done"));
        EXPECT_TRUE(QFile::exists(file));
        SignalMarks reread(file);
        EXPECT_TRUE(reread.latestMark(SignalKind::Promise, brief::promiseKey(QStringLiteral("I'll send you the slides tonight"),
                                                                             QStringLiteral("Anna Rossi"))));
    }
}

// The orb's cloud moves only on the page shown, in an active window, without reduced motion,
// and, unless the dashboard is lively, only under the pointer.
TEST(TodayOrb, TheCloudsPauseRule)
{
    struct Case {
        bool reduceMotion, active, onScreen, lively, hover, paused;
    };
    const Case cases[] = {
        {false, true, true, true, false, false},  // lively: moves without the pointer
        {false, true, true, false, true, false},  // calm: moves under the pointer
        {false, true, true, false, false, true},  // calm, pointer elsewhere
        {true, true, true, true, true, true},     // reduced motion, hovered or not
        {true, true, true, false, false, true},
        {false, false, true, true, true, true},   // an inactive window
        {false, true, false, true, true, true},   // another page is shown
    };
    for (const Case &c : cases)
        EXPECT_EQ(TodayModel::orbPaused(c.reduceMotion, c.active, c.onScreen, c.lively, c.hover), c.paused)
            << c.reduceMotion << c.active << c.onScreen << c.lively << c.hover;
}

QQuickItem *shownItem(QQuickItem *root, const QString &name)
{
    return qobject_cast<QQuickItem *>(test::findIn(root, name));
}

// The today page over `model`, shown in a window of `size`; `page` stays null when it can't be made.
struct ShownToday {
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    QQuickItem *page = nullptr;

    explicit ShownToday(TodayModel &model, QSize size = QSize(1300, 900))
    {
        prepareTodayPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
        window.resize(size);
        made.reset(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
        page = qobject_cast<QQuickItem *>(made.get());
        if (!page) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(size));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            ADD_FAILURE() << "the window never showed";
            page = nullptr;
        }
    }
};

void click(QQuickWindow &window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

TEST_F(InBerlin, AnEventsBlockShowsAsManyLinesAsItsHeightHolds)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QString longTitle = QStringLiteral("Quarterly planning with the design, research and platform teams");
    Rig rig;
    rig.now = berlin("2026-03-10T09:00:00");
    brief::Event sync = event("sync", "Sync", berlin("2026-03-10T09:30:00"), 30);
    brief::Event review = event("review", "Review", berlin("2026-03-10T11:00:00"), 45);
    review.place = QStringLiteral("Room 4");
    brief::Event planning = event("planning", "", berlin("2026-03-10T13:00:00"), 75);
    planning.title = longTitle;
    planning.join = QStringLiteral("https://meet.example.org/planning");
    rig.brief.events = {sync, review, planning};
    rig.load();
    TodayModel model(rig.services());
    ShownToday shown(model);
    ASSERT_NE(shown.page, nullptr);
    QQuickItem *page = shown.page;
    QQuickWindow &window = shown.window;

    const struct {
        brief::Event event;
        bool detail;
        int titleLines;
        const char *countdown;
    } rows[] = {
        {sync, false, 1, "in 30 min"}, // the next event: its countdown on the title's line
        {review, true, 1, ""},
        {planning, true, 2, ""},
    };
    for (const auto &r : rows) {
        QQuickItem *block = shownItem(page, QStringLiteral("event_") + r.event.id);
        ASSERT_NE(block, nullptr) << r.event.title.toStdString();
        EXPECT_EQ(shownItem(block, QStringLiteral("eventDetail"))->isVisible(), r.detail) << r.event.title.toStdString();
        EXPECT_EQ(shownItem(block, QStringLiteral("eventTitle"))->property("maximumLineCount").toInt(), r.titleLines)
            << r.event.title.toStdString();
        QQuickItem *countdown = shownItem(block, QStringLiteral("eventCountdown"));
        EXPECT_EQ(countdown->isVisible(), *r.countdown != 0) << r.event.title.toStdString();
        EXPECT_EQ(countdown->property("text").toString(), QString::fromUtf8(r.countdown));
        if (*r.countdown) {
            EXPECT_NEAR(countdown->mapToItem(block, QPointF(countdown->width(), 0)).x(), block->width() - 8, 1)
                << "the countdown ends at the block's far edge";
        }
    }
    // Now, 09:00, by the line in the gutter; the 09 row's label gives it the place, the 08's stays.
    EXPECT_EQ(shownItem(page, QStringLiteral("nowTime"))->property("text").toString(), QStringLiteral("09:00"));
    QStringList hourLabels;
    const std::function<void(QQuickItem *)> gather = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("hourLabel") && item->isVisible())
            hourLabels << item->property("text").toString();
        for (QQuickItem *child : item->childItems())
            gather(child);
    };
    gather(page);
    EXPECT_TRUE(hourLabels.contains(QStringLiteral("08"))) << hourLabels.join(u',').toStdString();
    EXPECT_FALSE(hourLabels.contains(QStringLiteral("09"))) << hourLabels.join(u',').toStdString();
    EXPECT_TRUE(hourLabels.contains(QStringLiteral("10"))) << hourLabels.join(u',').toStdString();

    // The long title takes two lines in the tall block, and Join stands under its lines there.
    QQuickItem *tall = shownItem(page, QStringLiteral("event_") + planning.id);
    EXPECT_EQ(shownItem(tall, QStringLiteral("eventTitle"))->property("lineCount").toInt(), 2);

    // Within the hour the tall block is the next one and offers Join, under its times.
    rig.now = berlin("2026-03-10T12:30:00");
    model.refresh();
    QTRY_VERIFY(shownItem(shownItem(page, QStringLiteral("event_") + planning.id), QStringLiteral("join"))->isVisible());
    tall = shownItem(page, QStringLiteral("event_") + planning.id);
    QQuickItem *join = shownItem(tall, QStringLiteral("join"));
    QQuickItem *detail = shownItem(tall, QStringLiteral("eventDetail"));
    EXPECT_GE(join->mapToItem(tall, QPointF(0, 0)).y(), detail->mapToItem(tall, QPointF(0, detail->height())).y() + 3);
    // Join keeps its room: the title gives up its second line, and the button shows whole.
    EXPECT_EQ(shownItem(tall, QStringLiteral("eventTitle"))->property("lineCount").toInt(), 1);
    EXPECT_LE(join->mapToItem(tall, QPointF(0, join->height())).y(), tall->height());
}

// Whether `colour` is the now line's amber (or its glow's, over the dark card).
bool amberish(QColor colour)
{
    return colour.red() > 140 && colour.red() - colour.blue() > 70 && colour.green() > 60;
}

// The timeline as the dashboard loads the page, at the narrowest window and at the usual one:
// two events at once sit side by side, neither over the other; the label of a free half hour
// across an hour line keeps off the events around it; the now line passes under the event under
// way instead of through its lines; every hour label in view shows whole.
TEST_F(InBerlin, TheTimelinesEventsLabelsAndNowLineKeepApartAtEveryWidth)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    // 11:20: the timeline scrolled to now has the 10 o'clock line's label at its top edge.
    rig.now = berlin("2026-03-10T11:20:00");
    brief::Event design = event("design", "Design review", berlin("2026-03-10T09:00:00"), 60);
    brief::Event budget = event("budget", "Budget sync", berlin("2026-03-10T09:30:00"), 60);
    brief::Event call = event("call", "Customer call", berlin("2026-03-10T10:50:00"), 55);
    call.place = QStringLiteral("Phone");
    // Free from 11:45 to 12:15: half an hour across the 12 o'clock line.
    brief::Event notes = event("notes", "Release notes", berlin("2026-03-10T12:15:00"), 45);
    rig.brief.events = {design, budget, call, notes};
    rig.brief.reminders.clear();
    rig.load();
    TodayModel model(rig.services());
    for (const QSize size : {QSize(int(DashboardWindow::kMinimumWidth), int(DashboardWindow::kMinimumHeight)),
                             QSize(DashboardWindow::kWidth, DashboardWindow::kHeight)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QQmlEngine engine;
        prepareTodayPage(engine);
        test::LoadedPage loaded(engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")),
                                {{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}, size);
        ASSERT_TRUE(loaded.problem().isEmpty()) << loaded.problem().toStdString();
        QQuickItem *page = loaded.page();
        ASSERT_TRUE(test::waitUntil([&] { return shownItem(page, QStringLiteral("event_") + notes.id) != nullptr; }));
        QTest::qWait(100);
        QQuickItem *timeline = shownItem(page, QStringLiteral("timeline"));
        ASSERT_NE(timeline, nullptr);
        QList<QQuickItem *> blocks;
        for (const brief::Event &e : {design, budget, call, notes}) {
            QQuickItem *block = shownItem(page, QStringLiteral("event_") + e.id);
            ASSERT_NE(block, nullptr) << e.title.toStdString();
            blocks << block;
        }
        EXPECT_FALSE(test::meet(blocks[0], blocks[1])) << test::described(blocks[0]).toStdString() << " and "
                                                       << test::described(blocks[1]).toStdString();

        // The free half hour's label.
        QList<QQuickItem *> labels;
        const std::function<void(QQuickItem *)> gather = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("freeGap") && test::shows(item))
                labels << item;
            for (QQuickItem *child : item->childItems())
                gather(child);
        };
        gather(timeline);
        ASSERT_FALSE(labels.isEmpty()) << "the free half hour is labelled";
        for (QQuickItem *label : std::as_const(labels))
            for (QQuickItem *block : std::as_const(blocks))
                EXPECT_FALSE(test::meet(label, block)) << test::described(label).toStdString() << " over "
                                                       << test::described(block).toStdString();

        // Along the now line, inside the call under way, nothing is amber.
        QQuickItem *now = shownItem(page, QStringLiteral("nowLine"));
        ASSERT_NE(now, nullptr);
        const QRectF callAt = test::sceneRect(blocks[2]);
        const double nowY = now->mapToScene(QPointF(0, 0)).y();
        ASSERT_GT(nowY, callAt.top() + 4);
        ASSERT_LT(nowY, callAt.bottom() - 4);
        const QImage drawn = loaded.window().grabWindow();
        const qreal dpr = drawn.devicePixelRatio();
        int amber = 0;
        for (int x = int(callAt.left()) + 6; x < int(callAt.right()) - 4; ++x)
            amber += amberish(drawn.pixelColor(int(x * dpr), int(nowY * dpr))) ? 1 : 0;
        EXPECT_EQ(amber, 0) << "the now line drawn through the call's block";

        // Each hour label in view is whole, none cut by the timeline's top or bottom edge.
        const QRectF view = test::sceneRect(timeline);
        const std::function<void(QQuickItem *)> hours = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("hourLabel") && test::shows(item)) {
                const QRectF at = test::sceneRect(item);
                if (at.bottom() > view.top() && at.top() < view.bottom())
                    EXPECT_TRUE(view.contains(at)) << test::described(item).toStdString() << " cut by "
                                                   << test::described(timeline).toStdString();
            }
            for (QQuickItem *child : item->childItems())
                hours(child);
        };
        hours(timeline);
    }
}

// The day card's head and the plan bar as the dashboard loads the page, plan open, from the
// narrowest window to a wide one: the load line reads whole (under the heading when it can't sit
// beside it), and the plan bar's title and detail are whole or show whole under the pointer.
TEST_F(InBerlin, TheDaysLoadLineAndThePlanBarReadWholeAtEveryWidth)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.brief.reminders[1].title = QStringLiteral("Send the signed lease agreement back to the landlord before the end of the month");
    rig.load();
    TodayModel model(rig.services());
    model.openPlan();
    ASSERT_TRUE(model.planHasBlocks());
    for (const QSize size : {QSize(int(DashboardWindow::kMinimumWidth), int(DashboardWindow::kMinimumHeight)),
                             QSize(DashboardWindow::kWidth, DashboardWindow::kHeight), QSize(1440, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        QQmlEngine engine;
        prepareTodayPage(engine);
        test::LoadedPage loaded(engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")),
                                {{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}, size);
        ASSERT_TRUE(loaded.problem().isEmpty()) << loaded.problem().toStdString();
        QQuickItem *page = loaded.page();
        QQuickItem *bar = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            bar = shownItem(page, QStringLiteral("planBar"));
            return bar && bar->isVisible();
        }));
        QTest::qWait(50);
        QQuickItem *load = shownItem(page, QStringLiteral("loadLine"));
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->property("text").toString(), model.property("loadLine").toString());
        EXPECT_FALSE(load->property("truncated").toBool()) << test::described(load).toStdString();
        EXPECT_TRUE(test::drawnOutside(shownItem(page, QStringLiteral("dayCard"))).isEmpty());
        const QStringList cut = test::cutWithoutTheWhole(bar);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    }
}

TEST_F(InBerlin, BeforeTheBriefBothCardsShowTheSameLoadingRows)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig; // nothing loaded
    TodayModel model(rig.services());
    ASSERT_FALSE(model.loaded());
    ShownToday shown(model);
    ASSERT_NE(shown.page, nullptr);
    QQuickItem *page = shown.page;
    QQuickWindow &window = shown.window;
    for (const char *name : {"dayLoading", "needsLoading"}) {
        QQuickItem *rows = shownItem(page, QString::fromLatin1(name));
        ASSERT_NE(rows, nullptr) << name;
        EXPECT_TRUE(rows->isVisible()) << name;
        QList<double> widths;
        for (QQuickItem *row : rows->childItems())
            if (row->objectName() == QLatin1String("loadingRow"))
                widths << shownItem(row, QStringLiteral("loadingBar"))->width();
        EXPECT_EQ(widths, (QList<double>{220, 170, 250})) << name;
        EXPECT_EQ(rows->property("topPadding").toDouble(), 4) << name;
    }
}

// A stat card whose tile is still loading shows its three grey bars, the same sizes in a narrow
// card and a wide one, and no figure.
TEST_F(InBerlin, ALoadingStatCardShowsItsThreeBars)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/StatCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    for (const int width : {240, 560}) {
        SCOPED_TRACE(width);
        QQuickWindow window;
        window.resize(width, 260);
        const QVariantMap card{{QStringLiteral("state"), QStringLiteral("loading")},
                               {QStringLiteral("title"), QStringLiteral("Recovery")},
                               {QStringLiteral("name"), QStringLiteral("Health")}};
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("card"), card}, {QStringLiteral("shown"), true}}));
        ASSERT_NE(made, nullptr) << component.errorString().toStdString();
        auto *item = qobject_cast<QQuickItem *>(made.get());
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(width, 260));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QQuickItem *bars = shownItem(item, QStringLiteral("statLoading"));
        ASSERT_NE(bars, nullptr);
        EXPECT_TRUE(bars->isVisible());
        QList<QSizeF> sizes;
        for (QQuickItem *bar : bars->childItems())
            sizes << bar->size();
        EXPECT_EQ(sizes, (QList<QSizeF>{{120, 30}, {180, 11}, {130, 11}}));
        // Right under the header, not halfway down the card.
        QQuickItem *title = shownItem(item, QStringLiteral("statTitle"));
        EXPECT_LE(bars->mapToItem(item, QPointF(0, 0)).y() - title->mapToItem(item, QPointF(0, title->height())).y(), 16);
        EXPECT_FALSE(shownItem(item, QStringLiteral("statHeadline"))->isVisible());
    }
}

TEST_F(InBerlin, ThePageDrawsTheDayAndItsButtonsWork)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.brief.events[1].place = QStringLiteral("Room 4, second floor");
    rig.load();
    TodayServices services = rig.services();
    int calendarOpened = 0;
    services.calendarApp = [] { return true; };
    services.openCalendar = [&calendarOpened] { ++calendarOpened; };
    TodayModel model(std::move(services));
    ShownToday shown(model);
    ASSERT_NE(shown.page, nullptr);
    QQuickItem *page = shown.page;
    QQuickWindow &window = shown.window;

    // The busy events on the timeline, the declined one not; no Join on the short standup.
    const QString standupId = brief::eventId(QStringLiteral("standup"), berlin("2026-03-10T10:00:00"));
    QQuickItem *standup = shownItem(page, QStringLiteral("event_") + standupId);
    ASSERT_NE(standup, nullptr);
    EXPECT_TRUE(standup->isVisible());
    EXPECT_EQ(test::findIn(page, QStringLiteral("event_") + brief::eventId(QStringLiteral("lunch"), berlin("2026-03-10T12:00:00"))), nullptr);
    QQuickItem *review = shownItem(page, QStringLiteral("event_") + brief::eventId(QStringLiteral("review"), berlin("2026-03-10T10:15:00")));
    ASSERT_NE(review, nullptr);
    EXPECT_GE(review->x(), standup->x() + standup->width()) << "overlapping events side by side";
    EXPECT_FALSE(shownItem(standup, QStringLiteral("join"))->isVisible()) << "a half-hour block has no room for Join";
    // The next event is framed in amber, the one after it in faint white.
    const QColor nextBorder = standup->property("border").value<QObject *>()->property("color").value<QColor>();
    const QColor laterBorder = review->property("border").value<QObject *>()->property("color").value<QColor>();
    EXPECT_GT(nextBorder.red(), nextBorder.blue() + 100) << nextBorder.name().toStdString();
    EXPECT_NEAR(nextBorder.alphaF(), 0.55, 0.01);
    EXPECT_EQ(laterBorder.red(), laterBorder.blue()) << laterBorder.name().toStdString();
    EXPECT_NEAR(laterBorder.alphaF(), 0.07, 0.01);
    // The needs-you card has its reminders; the coming-up card says nothing is on the way.
    EXPECT_TRUE(shownItem(page, QStringLiteral("needsYouCard"))->isVisible());
    EXPECT_TRUE(shownItem(page, QStringLiteral("comingUpEmpty"))->isVisible());
    EXPECT_FALSE(shownItem(page, QStringLiteral("calendarPrompt"))->isVisible());
    // The day's load beside "Your day" and Plan my day is read whole.
    QObject *load = test::findIn(page, QStringLiteral("loadLine"));
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->property("text").toString().endsWith(QStringLiteral(" free"))) << load->property("text").toString().toStdString();
    EXPECT_FALSE(load->property("truncated").toBool()) << load->property("text").toString().toStdString();
    // A row without art draws its symbol in an icon well of its tint: the overdue reminder first.
    QList<QQuickItem *> wells;
    const std::function<void(QQuickItem *)> gather = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("needWell") && item->isVisible())
            wells << item;
        for (QQuickItem *child : item->childItems())
            gather(child);
    };
    gather(page);
    ASSERT_EQ(wells.size(), 2) << "one per reminder row";
    QQuickItem *well = wells.first();
    EXPECT_EQ(well->property("symbol").toString(), QStringLiteral("exclamationmark.circle"));
    EXPECT_EQ(well->property("tint").value<QColor>(), QColor(QStringLiteral("#F87171")));

    // The orb names the hot key the app registered; its cloud is still until the pointer is on
    // it (the dashboard isn't lively here); the halo's rings follow the dictation.
    QQuickItem *keyCap = shownItem(page, QStringLiteral("orbKeyCap"));
    ASSERT_NE(keyCap, nullptr);
    EXPECT_FALSE(keyCap->isVisible()) << "no key registered yet";
    model.setHotKey({QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Space")});
    EXPECT_TRUE(keyCap->isVisible());
    EXPECT_EQ(test::findIn(page, QStringLiteral("orbKeyCapText"))->property("text").toString(), QStringLiteral("Ctrl Alt Space"));
    EXPECT_EQ(test::findIn(page, QStringLiteral("orbHelp"))->property("text").toString(),
              QStringLiteral("Ask Mivel anything (Ctrl+Alt+Space)"));
    QObject *cloud = test::findIn(page, QStringLiteral("orbCloud"));
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->property("count").toInt(), 640);
    EXPECT_TRUE(cloud->property("paused").toBool());
    EXPECT_EQ(cloud->property("shape").toInt(), 0);
    QObject *halo = test::findIn(page, QStringLiteral("orbHalo"));
    ASSERT_NE(halo, nullptr);
    EXPECT_FALSE(halo->property("listening").toBool());
    QQmlPropertyMap dictation;
    dictation.insert(QStringLiteral("listening"), false);
    page->setProperty("dictation", QVariant::fromValue<QObject *>(&dictation));
    EXPECT_FALSE(halo->property("listening").toBool());
    dictation.insert(QStringLiteral("listening"), true);
    EXPECT_TRUE(halo->property("listening").toBool()) << "the rings go out while it listens";
    dictation.insert(QStringLiteral("listening"), false);
    EXPECT_FALSE(halo->property("listening").toBool());

    // Plan my day → the bar and the dashed blocks; Add to calendar twice → written once; Undo.
    QQuickItem *planButton = shownItem(page, QStringLiteral("planButton"));
    ASSERT_TRUE(test::waitUntil([&] { return planButton->width() > 0; }));
    click(window, planButton);
    ASSERT_TRUE(test::waitUntil([&] { return shownItem(page, QStringLiteral("planBar"))->isVisible(); }));
    EXPECT_EQ(test::findIn(page, QStringLiteral("planTitle"))->property("text").toString(),
              QStringLiteral("2 to-dos fitted into your free time"));
    // In the day card of this width the title reads whole: the buttons make room under it.
    ASSERT_TRUE(test::waitUntil([&] { return shownItem(page, QStringLiteral("planTitle"))->width() > 0; }));
    EXPECT_FALSE(test::findIn(page, QStringLiteral("planTitle"))->property("truncated").toBool());
    ASSERT_TRUE(test::waitUntil([&] { return test::findIn(page, QStringLiteral("ghost")) != nullptr; }));
    QQuickItem *add = shownItem(page, QStringLiteral("addToCalendar"));
    ASSERT_TRUE(test::waitUntil([&] { return add->isVisible() && add->width() > 0; }));
    // The page's blocks rise into place when shown: click once the button has settled.
    ASSERT_TRUE(test::waitUntil([&] {
        const QPointF before = add->mapToScene(QPointF(0, 0));
        QTest::qWait(50);
        return add->mapToScene(QPointF(0, 0)) == before;
    }));
    click(window, add);
    click(window, add);
    ASSERT_TRUE(test::waitUntil([&] { return model.planAdded(); }));
    EXPECT_EQ(rig.written(), 2);
    QQuickItem *undo = shownItem(page, QStringLiteral("undoPlan"));
    ASSERT_TRUE(test::waitUntil([&] { return undo->isVisible() && undo->width() > 0; }));
    EXPECT_FALSE(add->isVisible());
    click(window, undo);
    ASSERT_TRUE(test::waitUntil([&] { return !model.planAdded(); }));
    EXPECT_EQ(rig.written(), 0);

    // Hovering a block shows its card: title, times and length, place, "Video call" for a
    // meeting link; the card follows the pointer to the next block; a click opens the calendar.
    QQuickItem *card = shownItem(page, QStringLiteral("eventCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isVisible());
    const auto hover = [&](QQuickItem *block) {
        QTest::mouseMove(&window, block->mapToScene(QPointF(block->width() / 2, 4)).toPoint());
    };
    hover(standup);
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible(); }));
    EXPECT_EQ(test::findIn(card, QStringLiteral("eventCardTitle"))->property("text").toString(), QStringLiteral("Standup"));
    EXPECT_EQ(test::findIn(card, QStringLiteral("eventCardRange"))->property("text").toString(), QString::fromUtf8("10:00–10:30 · 30 min"));
    EXPECT_TRUE(shownItem(card, QStringLiteral("eventCardVideo"))->isVisible());
    EXPECT_FALSE(shownItem(card, QStringLiteral("eventCardPlace"))->isVisible());
    hover(review);
    ASSERT_TRUE(test::waitUntil([&] {
        return test::findIn(card, QStringLiteral("eventCardTitle"))->property("text").toString() == QStringLiteral("Design review");
    }));
    EXPECT_EQ(test::findIn(card, QStringLiteral("eventCardPlace"))->property("text").toString(), QStringLiteral("Room 4, second floor"));
    EXPECT_TRUE(shownItem(card, QStringLiteral("eventCardPlace"))->isVisible());
    EXPECT_FALSE(shownItem(card, QStringLiteral("eventCardVideo"))->isVisible());
    EXPECT_EQ(calendarOpened, 0);
    click(window, review);
    EXPECT_EQ(calendarOpened, 1);
    QTest::mouseMove(&window, QPoint(1290, 890));
    ASSERT_TRUE(test::waitUntil([&] { return !card->isVisible(); }));

    // A block too narrow for its title cuts it; the pointer on the cut title shows the block's
    // card, which holds the title whole, and no second tooltip of the title over it.
    review->setWidth(60);
    QQuickItem *reviewTitle = shownItem(review, QStringLiteral("eventTitle"));
    ASSERT_NE(reviewTitle, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return reviewTitle->property("truncated").toBool(); }));
    QTest::mouseMove(&window, reviewTitle->mapToScene(QPointF(6, reviewTitle->height() / 2)).toPoint());
    ASSERT_TRUE(test::waitUntil([&] { return card->isVisible(); })) << "no card under the cut title";
    EXPECT_EQ(test::findIn(card, QStringLiteral("eventCardTitle"))->property("text").toString(), QStringLiteral("Design review"));
    EXPECT_EQ(test::findIn(reviewTitle, QStringLiteral("cutTextTip")), nullptr);
}

// The timeline shows now 1.2 hours below its top each time the page is shown, and says when more
// of the day lies below the part in view. A hovered block's card opens under it when 124 points
// fit between the block and the foot of the part in view, otherwise 124 points above the block's
// top, but never above the part in view; a flat page shows the timeline without scrolling.
TEST_F(InBerlin, AnEventsCardOpensWhereItHasRoomInView)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.now = berlin("2026-03-10T11:00:00");
    const brief::Event standup = event("standup", "Standup", berlin("2026-03-10T10:00:00"), 30);
    const brief::Event offsite = event("offsite", "Offsite", berlin("2026-03-10T11:00:00"), 6 * 60);
    const brief::Event call = event("call", "Call", berlin("2026-03-10T15:00:00"), 30);
    rig.brief.events = {standup, offsite, call};
    rig.load();
    TodayModel model(rig.services());
    ShownToday shown(model);
    ASSERT_NE(shown.page, nullptr);
    QQuickItem *page = shown.page;
    QQuickWindow &window = shown.window;

    QQuickItem *timeline = shownItem(page, QStringLiteral("timeline"));
    QQuickItem *card = shownItem(page, QStringLiteral("eventCard"));
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return timeline->height() > 300; })) << timeline->height();
    const double view = timeline->height();
    // The day opens at 09:00; now, 11:00, is 108 points down.
    EXPECT_NEAR(timeline->property("contentY").toDouble(), 108 - 1.2 * 54, 0.5);
    // Shown again after another page: now comes back into view.
    auto *design = qobject_cast<DesignAttached *>(qmlAttachedPropertiesObject<DesignAttached>(page));
    design->setPageOnScreen(false);
    timeline->setProperty("contentY", 0);
    design->setPageOnScreen(true);
    EXPECT_NEAR(timeline->property("contentY").toDouble(), 108 - 1.2 * 54, 0.5);
    QQuickItem *more = shownItem(page, QStringLiteral("moreBelow"));
    EXPECT_TRUE(more->property("shown").toBool());
    timeline->setProperty("contentY", timeline->property("contentHeight").toDouble() - view);
    EXPECT_FALSE(more->property("shown").toBool()) << "the end of the day is in view";
    EXPECT_EQ(timeline->height(), view) << "the timeline keeps its height";
    const auto block = [&](const brief::Event &e) { return shownItem(page, QStringLiteral("event_") + e.id); };
    // The block's frame: its drawn rectangle and the 2-point gap under it.
    const auto top = [&](const brief::Event &e) { return block(e)->y(); };
    const auto bottom = [&](const brief::Event &e) { return block(e)->y() + block(e)->height() + 2; };
    enum Where { Below, Above, AtTheTop };
    const struct {
        const char *name;
        brief::Event event;
        double scrolled;
        Where where;
    } cases[] = {
        {"room under the standup", standup, 0, Below},
        // 110 points under the call: its card's height fits, the 124 points don't.
        {"little room under the call", call, bottom(call) + 110 - view, Above},
        {"the long offsite", offsite, bottom(call) + 110 - view, AtTheTop},
    };
    for (const auto &c : cases) {
        QTest::mouseMove(&window, QPoint(1290, 890));
        ASSERT_TRUE(test::waitUntil([&] { return !card->isVisible(); })) << c.name;
        timeline->setProperty("contentY", c.scrolled);
        QQuickItem *hovered = block(c.event);
        QTest::mouseMove(&window, hovered->mapToScene(QPointF(hovered->width() / 2, 4)).toPoint());
        ASSERT_TRUE(test::waitUntil([&] { return card->isVisible(); })) << c.name;
        ASSERT_LT(card->height(), 110 - 4) << c.name;

        const double expected = c.where == Below ? bottom(c.event) + 4
                                : c.where == Above ? top(c.event) - 124
                                                   : c.scrolled;
        EXPECT_DOUBLE_EQ(card->y(), expected) << c.name;
    }

    // Flat: the part of the day in view stands still.
    EXPECT_TRUE(timeline->property("interactive").toBool());
    design->setFlat(true);
    EXPECT_FALSE(timeline->property("interactive").toBool());
}

// The next trip's status stays inside the coming-up card, at the end of the headline's line.
TEST_F(InBerlin, TheNextTripsStatusSitsInsideTheComingUpCard)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    Trip t;
    t.number = QStringLiteral("TP 662");
    t.from = {QStringLiteral("LIS"), QStringLiteral("Lisbon")};
    t.to = {QStringLiteral("JFK"), QStringLiteral("New York")};
    t.departs = rig.now.addDays(3);
    t.arrives = t.departs.addSecs(8 * 3600);
    rig.load();
    TodayModel model(rig.services());
    ShownToday shown(model);
    ASSERT_NE(shown.page, nullptr);
    QQuickItem *page = shown.page;
    QQuickWindow &window = shown.window;
    // The trip arrives with a later pass, after the card was laid out without one.
    QTest::qWait(100);
    rig.trips = {t};
    rig.load();
    model.refresh();
    QQuickItem *row = shownItem(page, QStringLiteral("tripRow"));
    QQuickItem *headline = shownItem(page, QStringLiteral("tripHeadline"));
    QQuickItem *status = shownItem(page, QStringLiteral("tripStatus"));
    ASSERT_TRUE(row && headline && status);
    ASSERT_TRUE(test::waitUntil([&] { return row->isVisible() && row->width() > 0; }));
    EXPECT_EQ(headline->property("text").toString(), QStringLiteral("New York"));
    EXPECT_EQ(status->property("text").toString(), QStringLiteral("In 3 days"));
    // Its text is drawn from its left edge, however wide the layout made it.
    ASSERT_GT(status->implicitWidth(), 0);
    const QPointF end = status->mapToItem(row, QPointF(status->implicitWidth(), 0));
    EXPECT_LE(end.x(), row->width() + 0.5);
    EXPECT_GT(status->mapToItem(row, QPointF(0, 0)).x(), headline->mapToItem(row, QPointF(0, 0)).x());

}

// Every card the page shows: the shared dark card and the overview's section cards.
QList<QQuickItem *> visibleCards(QQuickItem *root)
{
    QList<QQuickItem *> cards;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0)
            return;
        if (QByteArray(item->metaObject()->className()).startsWith("PageCard")
            || item->objectName().startsWith(QLatin1String("overviewCard_"))) {
            cards << item;
            return;
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return cards;
}

// What of `card` is drawn outside it: each shown item (a clipping item stands for what it holds)
// reaching past the card's edges, named with how far.
QStringList drawnOutside(QQuickItem *card)
{
    const QRectF edge = card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).adjusted(-0.5, -0.5, 0.5, 0.5);
    QStringList out;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (!child->isVisible() || child->opacity() <= 0 || child->width() <= 0 || child->height() <= 0)
                continue;
            const QRectF at = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
            if (!edge.contains(at)) {
                const QString text = child->property("text").toString();
                out << QStringLiteral("%1 \"%2\" [%3, %4 %5x%6] past [%7, %8 %9x%10]")
                           .arg(child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className()) : child->objectName(), text)
                           .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                           .arg(edge.x()).arg(edge.y()).arg(edge.width()).arg(edge.height());
            }
            if (!child->clip())
                walk(child);
        }
    };
    walk(card);
    return out;
}

// A flight from Lisbon to San Francisco three days after `now`.
Trip flightToSanFrancisco(const QDateTime &now)
{
    Trip t;
    t.number = QStringLiteral("TP 237");
    t.from = {QStringLiteral("LIS"), QStringLiteral("Lisbon")};
    t.to = {QStringLiteral("SFO"), QStringLiteral("San Francisco")};
    t.departs = now.addDays(3);
    t.arrives = t.departs.addSecs(13 * 3600);
    return t;
}

// At the narrowest the dashboard window goes and at a common width, the page's cards lie side
// by side and under each other without meeting, and what each card shows stays inside it: the
// calendar prompt's two buttons, a day with meetings, reminders and a trip, that day's plan.
TEST_F(InBerlin, TheCardsKeepApartAndHoldWhatTheyShowFromTheNarrowestWindowUp)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const struct {
        const char *name;
        bool blocked;
        bool plan;
    } cases[] = {{"calendar never asked", true, false}, {"a full day", false, false}, {"a full day's plan", false, true}};
    for (const auto &c : cases) {
        const bool blocked = c.blocked;
        for (const int wide : {int(DashboardWindow::kMinimumWidth), 1280}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(wide));
            Rig rig;
            if (blocked) {
                rig.brief.calendarBlocked = true;
                rig.brief.events.clear();
            } else {
                rig.brief.reminders[1].title = QStringLiteral("Send the signed lease agreement back to the landlord before the end of the month");
                rig.trips = {flightToSanFrancisco(rig.now)};
            }
            rig.load();
            QTemporaryDir config;
            SettingsStore settings(config.path(), QStringLiteral("test"));
            TodayServices services = rig.services();
            services.settings = &settings;
            TodayModel model(std::move(services));
            ShownToday shown(model, QSize(wide, int(DashboardWindow::kMinimumHeight)));
            ASSERT_NE(shown.page, nullptr);
            QQuickItem *page = shown.page;
            if (blocked)
                ASSERT_TRUE(test::waitUntil([&] { return shownItem(page, QStringLiteral("allowCalendar"))->isVisible(); }));
            else
                ASSERT_TRUE(test::waitUntil([&] { return shownItem(page, QStringLiteral("tripRow"))->isVisible(); }));
            if (c.plan) {
                model.openPlan();
                ASSERT_TRUE(model.planHasBlocks());
                ASSERT_TRUE(test::waitUntil([&] { return shownItem(page, QStringLiteral("planBar"))->isVisible(); }));
            }
            QTest::qWait(50);
            const QList<QQuickItem *> cards = visibleCards(page);
            ASSERT_GE(cards.size(), 3) << "the three of the lower row";
            for (int i = 0; i < cards.size(); ++i) {
                const QRectF a = cards[i]->mapRectToScene(QRectF(0, 0, cards[i]->width(), cards[i]->height()));
                EXPECT_LE(a.right(), wide + 0.5) << cards[i]->objectName().toStdString();
                for (int j = i + 1; j < cards.size(); ++j) {
                    const QRectF b = cards[j]->mapRectToScene(QRectF(0, 0, cards[j]->width(), cards[j]->height()));
                    const QRectF both = a.intersected(b);
                    EXPECT_TRUE(both.width() < 0.5 || both.height() < 0.5)
                        << cards[i]->objectName().toStdString() << " meets " << cards[j]->objectName().toStdString();
                }
                const QStringList outside = drawnOutside(cards[i]);
                EXPECT_TRUE(outside.isEmpty()) << cards[i]->objectName().toStdString() << ": " << outside.join(u'\n').toStdString();
            }
        }
    }
}

// A long destination stays inside the coming-up card, however narrow the window makes it: the
// headline is cut short with an ellipsis before the trip's status, never drawn past the edge.
TEST_F(InBerlin, ALongDestinationStaysInsideTheComingUpCard)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (const int wide : {1300, 1000, 820}) {
        SCOPED_TRACE(wide);
        Rig rig;
        rig.trips = {flightToSanFrancisco(rig.now)};
        rig.load();
        TodayModel model(rig.services());
        ShownToday shown(model, QSize(int(wide), int(900)));
        ASSERT_NE(shown.page, nullptr);
        QQuickItem *page = shown.page;
        QQuickWindow &window = shown.window;
        QQuickItem *card = shownItem(page, QStringLiteral("comingUpCard"));
        QQuickItem *row = shownItem(page, QStringLiteral("tripRow"));
        QQuickItem *headline = shownItem(page, QStringLiteral("tripHeadline"));
        QQuickItem *status = shownItem(page, QStringLiteral("tripStatus"));
        ASSERT_TRUE(card && row && headline && status);
        ASSERT_TRUE(test::waitUntil([&] { return row->isVisible() && row->width() > 0; }));
        EXPECT_EQ(headline->property("text").toString(), QStringLiteral("San Francisco"));
        QTest::qWait(50);
        // What is drawn of the headline ends before the status and inside the card's padding.
        const double drawn = std::min(headline->width(), headline->property("contentWidth").toDouble());
        ASSERT_GT(drawn, 0);
        const double headlineEnd = headline->mapToItem(card, QPointF(drawn, 0)).x();
        EXPECT_LE(headlineEnd, card->width() - 24 + 0.5);
        EXPECT_LE(headlineEnd, status->mapToItem(card, QPointF(0, 0)).x() + 0.5);
        EXPECT_LE(status->mapToItem(card, QPointF(status->implicitWidth(), 0)).x(), card->width() - 24 + 0.5);
        // The card itself lies inside the page.
        EXPECT_LE(card->mapToItem(page, QPointF(card->width(), 0)).x(), wide + 0.5);
    }
}

// The date heads the page at 56 on one line, shrinking (to 60 % at least) rather than running
// past the header in a narrow window. When the weather line comes, the header springs open to
// it; under reduced motion it stands open at once.
TEST_F(InBerlin, TheDateFitsAndTheHeaderSpringsToTheWeather)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (const bool still : {false, true}) {
        SCOPED_TRACE(still ? "reduced motion" : "moving");
        FakeAppearanceSettings appearance;
        appearance.setReduceMotion(still);
        UiServices::instance().setAppearance(&appearance);
        Rig rig;
        rig.brief.weather.reset();
        rig.load();
        TodayModel model(rig.services());
        ShownToday shown(model, QSize(int(640), int(900)));
        ASSERT_NE(shown.page, nullptr);
        QQuickItem *page = shown.page;
        QQuickWindow &window = shown.window;

        QQuickItem *weekday = shownItem(page, QStringLiteral("todayWeekday"));
        QQuickItem *date = shownItem(page, QStringLiteral("todayDate"));
        QQuickItem *dateRow = shownItem(page, QStringLiteral("todayDateRow"));
        ASSERT_TRUE(weekday && date && dateRow);
        EXPECT_EQ(weekday->property("font").value<QFont>().pixelSize(), 56);
        ASSERT_TRUE(test::waitUntil([&] { return date->width() > 0; }));
        EXPECT_LE(dateRow->implicitWidth() * dateRow->scale(), date->width() + 0.5) << "inside the header";
        EXPECT_GE(dateRow->scale(), 0.6);
        // The coming-up card's empty text is cut short with an ellipsis inside the narrow card.
        QQuickItem *coming = shownItem(page, QStringLiteral("comingUpCard"));
        QQuickItem *empty = shownItem(page, QStringLiteral("comingUpEmpty"));
        ASSERT_TRUE(coming && empty);
        EXPECT_TRUE(empty->isVisible());
        EXPECT_LE(empty->mapToItem(coming, QPointF(empty->width(), 0)).x(), coming->width() - 24 + 0.5);
        EXPECT_TRUE(empty->property("truncated").toBool());

        QQuickItem *slot = shownItem(page, QStringLiteral("weatherSlot"));
        ASSERT_NE(slot, nullptr);
        EXPECT_FALSE(slot->isVisible()) << "no weather, no line";
        rig.brief.weather = brief::Weather{QStringLiteral("Berlin"), 12, 14, 8, 0, QStringLiteral("sun"), QStringLiteral("Clear")};
        rig.load();
        model.refresh();
        QQuickItem *line = shownItem(page, QStringLiteral("weatherLine"));
        ASSERT_TRUE(test::waitUntil([&] { return line->property("text").toString() == QString::fromUtf8("12° · Berlin"); }));
        const double full = line->implicitHeight();
        ASSERT_GT(full, 0);
        QTest::qWait(60);
        if (still) {
            EXPECT_DOUBLE_EQ(slot->height(), full);
        } else {
            EXPECT_GT(slot->height(), 0);
            EXPECT_LT(slot->height(), full - 0.5) << "on its way, not there at once";
            EXPECT_TRUE(test::waitUntil([&] { return std::abs(slot->height() - full) < 0.5; }));
        }
        UiServices::instance().setAppearance(nullptr);
    }
}

// A stat card's headline is one line: a long destination shrinks to fit the card, down to half
// its size, and a short figure keeps its full size.
TEST(StatCardHeadline, ALongHeadlineShrinksToFitTheCard)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    struct Case {
        const char *text;
        double wide;
        bool shrinks;
    } cases[] = {
        {"San Francisco", 232, true},
        {"San Francisco", 300, true},
        {"San Francisco", 520, false},
        {"12", 232, false},
    };
    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/StatCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(int(c.wide)));
        const QVariantMap card{{QStringLiteral("state"), QStringLiteral("ready")},
                               {QStringLiteral("name"), QStringLiteral("Trips")},
                               {QStringLiteral("title"), QStringLiteral("Next trip")},
                               {QStringLiteral("headline"), QVariantList{QVariantMap{{QStringLiteral("text"), QString::fromUtf8(c.text)},
                                                                                     {QStringLiteral("tone"), QStringLiteral("plain")}}}}};
        QQuickWindow window;
        window.resize(int(c.wide) + 40, 300);
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("card"), card}}));
        ASSERT_NE(made, nullptr) << component.errorString().toStdString();
        auto *view = qobject_cast<QQuickItem *>(made.get());
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(c.wide, 200));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *headline = qobject_cast<QQuickItem *>(test::findIn(view, QStringLiteral("statHeadline")));
        auto *row = qobject_cast<QQuickItem *>(test::findIn(view, QStringLiteral("statHeadlineRow")));
        ASSERT_TRUE(headline && row);
        ASSERT_TRUE(test::waitUntil([&] { return headline->width() > 0 && row->implicitWidth() > 0; }));
        const double right = row->mapToItem(view, QPointF(row->implicitWidth(), 0)).x();
        EXPECT_LE(right, headline->mapToItem(view, QPointF(headline->width(), 0)).x() + 0.5);
        EXPECT_LE(right, c.wide);
        EXPECT_GE(row->scale(), 0.5);
        if (c.shrinks)
            EXPECT_LT(row->scale(), 1.0);
        else
            EXPECT_DOUBLE_EQ(row->scale(), 1.0);
    }
}

// A stat card's comparison beside its picture breaks between words: each line starts with a
// word, never with the space a coloured part begins with, and a line that has room holds all.
TEST(StatCardComparison, BreaksBetweenWordsBesideThePicture)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const auto piece = [](const char *text, const char *tone) {
        return QVariantMap{{QStringLiteral("text"), QString::fromUtf8(text)}, {QStringLiteral("tone"), QString::fromLatin1(tone)}};
    };
    struct Case {
        const char *name;
        QVariantList comparison;
        double wide;
    } cases[] = {
        {"recovery, narrow", {piece("+25", "good"), piece(" vs your usual", "muted")}, 222},
        {"recovery, wide", {piece("+25", "good"), piece(" vs your usual", "muted")}, 420},
        {"spending, narrow", {piece("\u2191 12%", "warn"), piece(" vs February", "muted")}, 222},
        {"detail, narrow", {piece("No flights or trains in the next 60 days", "muted")}, 222},
    };
    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/StatCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList pieces;
        for (const QVariant &p : c.comparison)
            pieces << p.toMap().value(QStringLiteral("text")).toString();
        const QString whole = pieces.join(QString()).simplified();
        const QVariantMap card{{QStringLiteral("state"), QStringLiteral("ready")},
                               {QStringLiteral("section"), QStringLiteral("health")},
                               {QStringLiteral("name"), QStringLiteral("Health")},
                               {QStringLiteral("title"), QStringLiteral("Recovery")},
                               {QStringLiteral("headline"), QVariantList{piece("78%", "plain")}},
                               {QStringLiteral("comparison"), c.comparison}};
        QQuickWindow window;
        window.resize(int(c.wide) + 40, 300);
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("card"), card}}));
        ASSERT_NE(made, nullptr) << component.errorString().toStdString();
        auto *view = qobject_cast<QQuickItem *>(made.get());
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(c.wide, 216));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *flow = qobject_cast<QQuickItem *>(test::findIn(view, QStringLiteral("statComparison")));
        ASSERT_TRUE(flow);
        ASSERT_TRUE(test::waitUntil([&] { return flow->width() > 0 && flow->height() > 0; }));
        QStringList words;
        QMap<int, double> lineStart; // y → leftmost x
        for (QQuickItem *item : flow->childItems()) {
            if (item->objectName() != QLatin1String("statComparisonWord"))
                continue;
            const QString text = item->property("text").toString();
            words << text;
            EXPECT_EQ(text, text.trimmed()) << "a part's space drawn at the start of a line";
            const int y = qRound(item->y());
            lineStart[y] = lineStart.contains(y) ? std::min(lineStart[y], item->x()) : item->x();
        }
        EXPECT_EQ(words.join(u' '), whole);
        for (auto it = lineStart.cbegin(); it != lineStart.cend(); ++it)
            EXPECT_DOUBLE_EQ(it.value(), 0.0) << "line at " << it.key();
        QFont font;
        font.setPixelSize(13);
        if (QFontMetricsF(font).horizontalAdvance(whole) + 1 < flow->width())
            EXPECT_EQ(lineStart.size(), 1) << "the whole line fits in " << flow->width();
    }
}

// Without calendar access and never asked, the card offers "Allow calendar access" beside
// "Open Settings": a click allows the calendar folders and reloads the dashboard once, and
// then the button is gone. Once decided (allowed or refused) only "Open Settings" is offered.
TEST_F(InBerlin, AllowCalendarAccessAllowsOnceAndReloads)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (const std::optional<bool> decided : {std::optional<bool>{}, std::optional<bool>{false}}) {
        SCOPED_TRACE(decided ? "refused before" : "never asked");
        Rig rig;
        rig.brief.calendarBlocked = true;
        rig.brief.events.clear();
        rig.load();
        QTemporaryDir config;
        SettingsStore settings(config.path(), QStringLiteral("test"));
        if (decided)
            settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), *decided);
        TodayServices services = rig.services();
        services.settings = &settings;
        QList<QUrl> opened;
        services.openUrl = [&opened](const QUrl &url) { opened << url; };
        TodayModel model(std::move(services));
        ShownToday shown(model, QSize(int(1300), int(900)));
        ASSERT_NE(shown.page, nullptr);
        QQuickItem *page = shown.page;
        QQuickWindow &window = shown.window;
        ASSERT_TRUE(test::waitUntil([&] { return shownItem(page, QStringLiteral("calendarPrompt"))->isVisible(); }));
        QQuickItem *allow = shownItem(page, QStringLiteral("allowCalendar"));
        QQuickItem *openSettings = shownItem(page, QStringLiteral("openCalendarSettings"));
        EXPECT_TRUE(openSettings->isVisible());
        // Right under the heading, at the top of the card, not half-way down it.
        QQuickItem *prompt = shownItem(page, QStringLiteral("calendarPrompt"));
        EXPECT_LT(prompt->mapToItem(shownItem(page, QStringLiteral("dayCard")), QPointF(0, 0)).y(), 90);
        if (decided) {
            EXPECT_FALSE(allow->isVisible()) << "a decision is changed in Settings only";
            click(window, openSettings);
            EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("mivel://settings?tab=general"))});
            EXPECT_EQ(rig.reloads, 0);
            continue;
        }
        ASSERT_TRUE(allow->isVisible());
        ASSERT_TRUE(test::waitUntil([&] { return allow->width() > 0; }));
        click(window, allow);
        EXPECT_TRUE(settings.storedBool(QLatin1String(calendarfolders::kCalendarAccessKey), false));
        EXPECT_EQ(calendarfolders::access(settings, false), calendarfolders::Access::Granted);
        EXPECT_EQ(rig.reloads, 1);
        EXPECT_FALSE(allow->isVisible());
        model.allowCalendar();
        EXPECT_EQ(rig.reloads, 1) << "allowed once, reloaded once";
        EXPECT_TRUE(opened.isEmpty());
    }
}

// A promise found in the user's messages, on the page's dark needs-you card: its task reads in the
// dark look's text colour, and in the narrow card its buttons stand under the lines, which keep
// the row's width.
TEST_F(InBerlin, APromiseRowReadsOnTheDarkCard)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    TodayLoaders loaders;
    loaders.brief = [&rig](QDateTime) -> QCoro::Task<brief::Brief> { co_return rig.brief; };
    loaders.promises = [](QDateTime) -> QCoro::Task<QList<brief::Promise>> {
        brief::Promise p;
        p.text = QStringLiteral("I'll send you the slides tonight");
        p.to = QStringLiteral("Anna Rossi");
        p.source = QStringLiteral("Messages");
        p.at = berlin("2026-03-09T18:05:00"); // the evening before the day the page shows
        co_return QList<brief::Promise>{p};
    };
    rig.sources = std::make_unique<TodaySources>(loaders);
    test::await(rig.sources->load(rig.now));
    TodayServices services = rig.services();
    CountingMarks marks;
    services.marks = &marks;
    TodayModel model(std::move(services));
    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1320, 1400);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_NE(made, nullptr);
    auto *page = qobject_cast<QQuickItem *>(made.get());
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1320, 1400));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto *row = qobject_cast<QQuickItem *>(test::findIn(test::findIn(page, QStringLiteral("needsYouCard")), QStringLiteral("briefPromiseRow")));
    ASSERT_NE(row, nullptr);
    auto *task = qobject_cast<QQuickItem *>(test::findIn(row, QStringLiteral("mainText")));
    auto *buttons = qobject_cast<QQuickItem *>(test::findIn(row, QStringLiteral("settleButtons")));
    ASSERT_NE(task, nullptr);
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return row->width() > 0 && task->height() > 0; }));
    ASSERT_LT(row->width(), 400) << "the card is narrow at this width";
    EXPECT_EQ(task->property("text").toString(), QStringLiteral("Send Anna the slides tonight"));
    EXPECT_EQ(task->property("color").value<QColor>(), QColor(QStringLiteral("#F4F4F5")));
    EXPECT_EQ(test::findIn(row, QStringLiteral("sourceLine"))->property("color").value<QColor>(), QColor(QStringLiteral("#8E8E96")));
    // Its second line says only when it was said, and its quote mark stands in a violet well.
    EXPECT_EQ(test::findIn(row, QStringLiteral("sourceLine"))->property("text").toString(), QStringLiteral("you said this · yesterday"));
    auto *well = qobject_cast<QQuickItem *>(test::findIn(row, QStringLiteral("promiseWell")));
    ASSERT_NE(well, nullptr);
    EXPECT_TRUE(well->isVisible());
    EXPECT_EQ(well->property("symbol").toString(), QStringLiteral("quote.opening"));
    EXPECT_EQ(well->property("tint").value<QColor>(), QColor(QStringLiteral("#8B5CF6")));
    const QRectF taskBox = task->mapRectToScene(QRectF(0, 0, task->width(), task->height()));
    const QRectF buttonBox = buttons->mapRectToScene(QRectF(0, 0, buttons->width(), buttons->height()));
    EXPECT_GE(buttonBox.top(), taskBox.bottom()) << "the buttons stand under the lines";
    EXPECT_GT(task->width(), row->width() / 2) << "the lines keep the row's width";
    EXPECT_LE(buttonBox.bottom(), row->mapToScene(QPointF(0, row->height())).y()) << "inside the row";
    // It stands as the rows around it do: its title in their type, its well and lines where theirs
    // are, its buttons under its lines.
    QQuickItem *todo = shownItem(page, QStringLiteral("need_rt2"));
    ASSERT_NE(todo, nullptr);
    auto *todoTitle = shownItem(todo, QStringLiteral("needTitle"));
    auto *todoWell = shownItem(todo, QStringLiteral("needWell"));
    EXPECT_EQ(task->property("font").value<QFont>().pixelSize(), todoTitle->property("font").value<QFont>().pixelSize());
    EXPECT_EQ(task->property("font").value<QFont>().weight(), todoTitle->property("font").value<QFont>().weight());
    EXPECT_NEAR(well->mapToScene(QPointF(0, 0)).x(), todoWell->mapToScene(QPointF(0, 0)).x(), 0.5);
    EXPECT_NEAR(taskBox.left(), todoTitle->mapToScene(QPointF(0, 0)).x(), 0.5);
    EXPECT_NEAR(buttonBox.left(), taskBox.left(), 0.5);
    auto *said = shownItem(row, QStringLiteral("sourceLine"));
    auto *todoDetail = shownItem(todo, QStringLiteral("needDetail"));
    auto *todoDone = shownItem(todo, QStringLiteral("needButton_done"));
    ASSERT_NE(todoDone, nullptr);
    EXPECT_NEAR(buttonBox.top() - said->mapToScene(QPointF(0, said->height())).y(),
                todoDone->mapToScene(QPointF(0, 0)).y() - todoDetail->mapToScene(QPointF(0, todoDetail->height())).y(), 1)
        << "the buttons as far under the lines";
    EXPECT_NEAR(task->mapToScene(QPointF(0, 0)).y() - row->mapToScene(QPointF(0, 0)).y(),
                todoTitle->mapToScene(QPointF(0, 0)).y() - todo->mapToScene(QPointF(0, 0)).y(), 0.5);
    // Hovering the line says what a click does.
    QObject *help = test::findIn(row, QStringLiteral("foldHelp"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->property("text").toString().endsWith(QStringLiteral("Click to see what was said")))
        << help->property("text").toString().toStdString();
    QTest::mouseMove(&window, task->mapToScene(QPointF(task->width() / 2, task->height() / 2)).toPoint());
    EXPECT_TRUE(test::waitUntil([&] { return help->property("visible").toBool(); }));

    // Opened, what was said lies on a raised graphite panel of corner 12, not on the glass.
    QObject *promise = row->property("row").value<QObject *>();
    ASSERT_NE(promise, nullptr);
    QMetaObject::invokeMethod(promise, "toggleOpen");
    auto *details = qobject_cast<QQuickItem *>(test::findIn(row, QStringLiteral("details")));
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return details->height() > 0 && details->isVisible(); }));
    EXPECT_EQ(details->property("color").value<QColor>(), QColor(QStringLiteral("#1F1F23")));
    EXPECT_DOUBLE_EQ(details->property("radius").toDouble(), 12);
}

// The page's blocks come in one after another: the header first, each stat card after the one
// before it, then the lower row of 520 points, then the learned card.
TEST_F(InBerlin, ThePagesBlocksComeInInOrder)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Rig rig;
    rig.load();
    TodayServices services = rig.services();
    services.findings = [] {
        QList<health::LifeFinding> found;
        for (int i = 0; i < 2; ++i) {
            health::LifeFinding f;
            f.title = QStringLiteral("Finding %1").arg(i);
            f.basis = QStringLiteral("weeks of days");
            found << f;
        }
        return found;
    };
    TodayModel model(std::move(services));
    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_NE(made, nullptr);
    const struct {
        const char *block;
        int index;
    } blocks[] = {{"lowerRow", 5}, {"learnedHolder", 7}};
    for (const auto &b : blocks) {
        SCOPED_TRACE(b.block);
        QObject *block = test::findIn(made.get(), QString::fromLatin1(b.block));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->property("index").toInt(), b.index);
    }
    EXPECT_EQ(test::findIn(made.get(), QStringLiteral("lowerRow"))->property("height").toDouble(), 520.0);
}

} // namespace
