// The day plan: free time around the day's busy events within the working day (wall-clock hours
// on the days the clocks change), the items fitted in order with what doesn't fit left over, and
// the one write into the calendar: khal and python3-icalendar read the busy events with their
// plan link in the URL and at the end of the notes, the plan-clash reader finds them, Undo takes
// exactly them out, and a write failing part-way leaves the calendar as it was.
#include "app/calendarfolders.h"
#include "app/clocktext.h"
#include "app/settingsstore.h"
#include "app/undocalendar.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "day/dayplan.h"
#include "day/winddown.h"
#include "proactive/planclashes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), kBerlin);
}

brief::Event timed(const char *title, QDateTime start, QDateTime end, bool busy = true)
{
    brief::Event e;
    e.uid = QString::fromUtf8(title);
    e.title = QString::fromUtf8(title);
    e.start = start;
    e.end = end;
    e.busy = busy;
    e.id = brief::eventId(e.uid, start);
    return e;
}

UserProfile workHours(int start, int end)
{
    UserProfile p;
    p.workStart = start;
    p.workEnd = end;
    return p;
}

TEST(FreeTime, AroundBusyTimedEventsInsideTheWorkingDay)
{
    struct Case {
        const char *name;
        QDateTime now;
        QList<brief::Event> events;
        QList<Interval> free;
    };
    const QDateTime d = at(2026, 3, 10, 0);
    auto h = [&](int hour, int min = 0) { return at(2026, 3, 10, hour, min); };
    brief::Event allDay = timed("holiday", h(0), at(2026, 3, 11, 0));
    allDay.allDay = true;
    const Case cases[] = {
        {"empty day from before work", h(7), {}, {{h(9), h(18)}}},
        {"now rounded up to five minutes", h(9, 2), {}, {{h(9, 5), h(18)}}},
        {"busy, free, declined and all-day",
         h(8),
         {timed("standup", h(9), h(9, 30)), timed("declined", h(10), h(12), false), allDay,
          timed("lunch", h(12), h(13)), timed("overlap", h(12, 30), h(13, 30))},
         {{h(9, 30), h(12)}, {h(13, 30), h(18)}}},
        {"a gap under 15 minutes holds nothing",
         h(8),
         {timed("a", h(9), h(10)), timed("b", h(10, 10), h(18))},
         {}},
        {"after work", h(18, 30), {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(freeTime(c.events, workHours(9, 18), c.now, kBerlin), c.free) << c.name;
    (void)d;
}

TEST(FreeTime, WorkingHoursAreWallClockHoursOnClockChangeDays)
{
    // 29 March 2026: 02:00 → 03:00 in Berlin; 25 October: 03:00 → 02:00.
    for (const QDate date : {QDate(2026, 3, 29), QDate(2026, 10, 25)}) {
        const QDateTime early(date, QTime(1, 0), kBerlin);
        const QList<Interval> free = freeTime({}, workHours(9, 18), early, kBerlin);
        ASSERT_EQ(free.size(), 1);
        EXPECT_EQ(free[0].start.toTimeZone(kBerlin).time(), QTime(9, 0)) << qPrintable(date.toString());
        EXPECT_EQ(free[0].end.toTimeZone(kBerlin).time(), QTime(18, 0)) << qPrintable(date.toString());
    }
    // The stretches' day end too.
    const QDateTime early(QDate(2026, 3, 29), QTime(10, 0), kBerlin);
    const QList<Interval> stretches = freeStretches({}, {}, early, 18, kBerlin);
    ASSERT_EQ(stretches.size(), 1);
    EXPECT_EQ(stretches[0].end.toTimeZone(kBerlin).time(), QTime(18, 0));
}

TEST(FreeStretches, ThirtyMinutesAtLeastAroundEventsAndGhosts)
{
    auto h = [](int hour, int min = 0) { return at(2026, 3, 10, hour, min); };
    const QList<brief::Event> events = {timed("a", h(10), h(11)), timed("free", h(11, 30), h(12, 30), false),
                                        timed("b", h(13), h(13, 20))};
    const QList<Interval> ghosts = {{h(11, 15), h(12)}};
    EXPECT_EQ(freeStretches(events, ghosts, h(9), 15, kBerlin),
              (QList<Interval>{{h(9), h(10)}, {h(12), h(13)}, {h(13, 20), h(15)}}));
    EXPECT_TRUE(freeStretches(events, ghosts, h(15), 15, kBerlin).isEmpty());
    EXPECT_TRUE(freeStretches({}, {}, h(9), 0, kBerlin).isEmpty());
}

brief::Brief dayBrief(const QDateTime &now)
{
    brief::Brief b;
    b.date = now;
    b.events = {timed("standup", at(2026, 3, 10, 9), at(2026, 3, 10, 9, 30)),
                timed("client", at(2026, 3, 10, 10, 30), at(2026, 3, 10, 17, 30))};
    b.reminders = {{QStringLiteral("r-undated"), QStringLiteral("Water the plants"), std::nullopt, {}, {}},
                   {QStringLiteral("r-late"), QStringLiteral("Send the invoice"), at(2026, 3, 9, 17), {}, {}},
                   {QStringLiteral("r-deep"), QStringLiteral("Write the quarterly review"), std::nullopt, {}, {}}};
    brief::Promise p;
    p.text = QStringLiteral("I'll send you the slides");
    p.to = QStringLiteral("Anna Rossi");
    b.promises = {p};
    return b;
}

TEST(MakePlan, OverdueFirstEachInTheFirstStretchItFitsTheRestLeft)
{
    const QDateTime now = at(2026, 3, 10, 8);
    const DayPlan plan = makePlan(dayBrief(now), workHours(9, 18), now, kBerlin);
    // Free: 9:30–10:30 and 17:30–18:00.
    EXPECT_EQ(plan.free, 3600.0 + 1800.0);
    QStringList placed;
    for (const PlanBlock &b : plan.blocks)
        placed << b.item.id + QLatin1Char('@') + b.start.toTimeZone(kBerlin).time().toString(QStringLiteral("HH:mm"));
    // After the overdue one and its break 25 minutes are left before the client: too short for
    // the plants, long enough for the promise.
    ASSERT_EQ(placed.size(), 3);
    EXPECT_EQ(placed[0], QStringLiteral("r-late@09:30"));
    EXPECT_EQ(placed[1], QStringLiteral("r-undated@17:30"));
    EXPECT_TRUE(placed[2].startsWith(QLatin1String("p")) && placed[2].endsWith(QLatin1String("@10:05"))) << qPrintable(placed[2]);
    ASSERT_EQ(plan.left.size(), 1);
    EXPECT_EQ(plan.left[0].id, QStringLiteral("r-deep")); // an hour fits nowhere any more
    EXPECT_EQ(plan.blocks[0].why, QStringLiteral("Overdue"));
    EXPECT_EQ(plan.blocks[2].why, QStringLiteral("You promised Anna"));
    EXPECT_EQ(plan.blocks[2].item.title, QStringLiteral("Send Anna the slides"));
    EXPECT_FALSE(plan.empty);

    EXPECT_EQ(makePlan(brief::Brief{}, workHours(9, 18), now, kBerlin).empty, QString::fromUtf8(kNothingDue));
    brief::Brief full = dayBrief(now);
    full.events = {timed("all day", at(2026, 3, 10, 8), at(2026, 3, 10, 19))};
    EXPECT_EQ(makePlan(full, workHours(9, 18), now, kBerlin).empty, QString::fromUtf8(kNoFreeTime));
}

TEST(MakePlan, EachBlockSaysWhyItIsInTheDay)
{
    const QDateTime now = at(2026, 3, 10, 8);
    const struct {
        const char *name;
        std::optional<QDateTime> due;
        QString why;
    } cases[] = {
        {"due at a time today", at(2026, 3, 10, 14, 30), QStringLiteral("Due at ") + clockText(QTime(14, 30))},
        {"due today, no time", at(2026, 3, 10, 0), QStringLiteral("Due today")},
        {"due yesterday", at(2026, 3, 9, 0), QStringLiteral("Overdue")},
        {"no due date", std::nullopt, QStringLiteral("On your list for today")},
    };
    for (const auto &c : cases) {
        brief::Brief b;
        b.date = now;
        b.reminders = {{QStringLiteral("r"), QStringLiteral("Buy a birthday card"), c.due, {}, {}}};
        const DayPlan plan = makePlan(b, workHours(9, 18), now, kBerlin);
        ASSERT_EQ(plan.blocks.size(), 1) << c.name;
        EXPECT_EQ(plan.blocks[0].why, c.why) << c.name;
    }
}

TEST(PlanLink, OnlyLettersAndDigitsStayAndTheClashReaderReadsItBack)
{
    EXPECT_EQ(planLink(QStringLiteral("pSend-slides|anna rossi")),
              QStringLiteral("mivel://plan/pSend%2Dslides%7Canna%20rossi"));
    PlanBlock block;
    block.item.id = QStringLiteral("pé|x");
    block.why = QStringLiteral("You promised Anna");
    EXPECT_EQ(plannedItemId(planNotes(block)), QStringLiteral("pé|x"));
}

class PlanCalendar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("cal/personal"));
        settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("cfg")), QStringLiteral("test"));
        settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("cal"))});
        settings->setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
    }
    [[nodiscard]] QString folder() const { return m_dir.filePath(QStringLiteral("cal/personal")); }
    [[nodiscard]] int files() const { return int(QDir(folder()).entryList({QStringLiteral("*.ics")}, QDir::Files).size()); }

    QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QString khal(const QStringList &arguments)
    {
        const QString config = m_dir.filePath(QStringLiteral("khal.conf"));
        QFile f(config);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[calendars]\n[[personal]]\npath = %1\n[locale]\ntimeformat = %H:%M\n"
                               "dateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                               "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                               "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n"
                               "[default]\ndefault_calendar = personal\n")
                    .arg(folder())
                    .toUtf8());
        f.close();
        return run(QStandardPaths::findExecutable(QStringLiteral("khal")),
                   QStringList{QStringLiteral("-c"), config} + arguments);
    }

    std::unique_ptr<SettingsStore> settings;
    QTemporaryDir m_dir;
};

QList<PlanBlock> twoBlocks()
{
    PlanBlock a;
    a.item.id = QStringLiteral("r1");
    a.item.title = QStringLiteral("Send the invoice");
    a.start = at(2026, 3, 10, 9, 30);
    a.end = at(2026, 3, 10, 10);
    a.why = QStringLiteral("Overdue");
    PlanBlock b = a;
    b.item.id = QStringLiteral("pslides|anna");
    b.item.title = QStringLiteral("Send Anna the slides");
    b.start = at(2026, 3, 10, 17, 30);
    b.end = at(2026, 3, 10, 17, 45);
    b.why = QStringLiteral("You promised Anna");
    return {a, b};
}

TEST_F(PlanCalendar, KhalAndIcalendarReadTheBusyBlocksAndUndoTakesExactlyThemOut)
{
    // Someone else's event stays through all of it.
    NewEvent other;
    other.title = QStringLiteral("Dentist");
    other.start = at(2026, 3, 10, 12);
    other.end = at(2026, 3, 10, 13);
    ASSERT_TRUE(VdirCalendar::addEvent(folder(), other, kBerlin));

    UndoJournal journal(std::nullopt);
    const auto added = addToCalendar(twoBlocks(), journal, CalendarTarget::fromSettings(*settings));
    ASSERT_TRUE(added) << qPrintable(added.error());
    ASSERT_EQ(added->events.size(), 2);
    const auto entry = journal.entry(added->undo);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, QStringLiteral("Planned 2 things in today's calendar"));
    EXPECT_EQ(entry->events, added->events);

    const QString listed = khal({QStringLiteral("list"), QStringLiteral("2026-03-10"), QStringLiteral("1d")});
    EXPECT_TRUE(listed.contains(QStringLiteral("09:30-10:00 Send the invoice"))) << qPrintable(listed);
    EXPECT_TRUE(listed.contains(QStringLiteral("17:30-17:45 Send Anna the slides"))) << qPrintable(listed);
    EXPECT_TRUE(listed.contains(QStringLiteral("Dentist")));

    const char *script = R"PY(
import sys, glob
from icalendar import Calendar
for path in sorted(glob.glob(sys.argv[1] + "/*.ics")):
    for e in Calendar.from_ical(open(path, "rb").read()).walk("VEVENT"):
        print(e.get("summary"), "|", e.get("url", ""), "|", e.get("transp", "OPAQUE"), "|",
              str(e.get("description", "")).splitlines()[-1:] )
)PY";
    const QString read = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), folder()});
    EXPECT_TRUE(read.contains(QStringLiteral("Send the invoice | mivel://plan/r1 | OPAQUE | ['mivel://plan/r1']")))
        << qPrintable(read);
    EXPECT_TRUE(read.contains(QStringLiteral("Send Anna the slides | mivel://plan/pslides%7Canna | OPAQUE")))
        << qPrintable(read);

    // The clash check finds the blocks once something lands on one.
    NewEvent clash = other;
    clash.title = QStringLiteral("Call with Bo");
    clash.start = at(2026, 3, 10, 9, 45);
    clash.end = at(2026, 3, 10, 10, 15);
    ASSERT_TRUE(VdirCalendar::addEvent(folder(), clash, kBerlin));
    const VdirCalendar calendar({folder()}, kBerlin);
    const QList<PlanClash> clashes =
        planClashes(calendar.events(at(2026, 3, 10, 0), at(2026, 3, 11, 0)), at(2026, 3, 10, 8), kBerlin);
    ASSERT_EQ(clashes.size(), 1);
    EXPECT_EQ(clashes[0].blockTitle, QStringLiteral("Send the invoice"));
    EXPECT_EQ(clashes[0].otherTitle, QStringLiteral("Call with Bo"));

    // Undo through the app's event store leaves only the others.
    SettingFolderEventStore store(*settings);
    for (const QString &uid : entry->events.value())
        ASSERT_TRUE(store.removeEvent(uid));
    const QString after = khal({QStringLiteral("list"), QStringLiteral("2026-03-10"), QStringLiteral("1d")});
    EXPECT_FALSE(after.contains(QStringLiteral("Send"))) << qPrintable(after);
    EXPECT_TRUE(after.contains(QStringLiteral("Dentist")));
    EXPECT_TRUE(after.contains(QStringLiteral("Call with Bo")));
}

TEST_F(PlanCalendar, AWriteFailingPartWayLeavesTheCalendarAsItWasAndJournalsNothing)
{
    UndoJournal journal(std::nullopt);
    int calls = 0;
    EventWriter failSecond = [&](const QString &f, const NewEvent &e, const QTimeZone &z) -> std::expected<QString, QString> {
        if (++calls == 2)
            return std::unexpected(QStringLiteral("the disk is full"));
        return VdirCalendar::addEvent(f, e, z);
    };
    const auto added = addToCalendar(twoBlocks(), journal, CalendarTarget::fromSettings(*settings), failSecond);
    ASSERT_FALSE(added);
    EXPECT_TRUE(added.error().contains(QStringLiteral("the disk is full")));
    EXPECT_EQ(files(), 0);
    EXPECT_TRUE(journal.entries().isEmpty());
}

TEST_F(PlanCalendar, WithoutAccessNothingIsWritten)
{
    settings->remove(QLatin1String(calendarfolders::kCalendarAccessKey));
    UndoJournal journal(std::nullopt);
    const auto added = addToCalendar(twoBlocks(), journal, CalendarTarget::fromSettings(*settings));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error(), QString::fromUtf8(kNoCalendarAccess));
    EXPECT_EQ(files(), 0);
}

TEST_F(PlanCalendar, BedtimeReadsBackAndAnythingElseIsNone)
{
    EXPECT_FALSE(storedBedtime(*settings));
    setBedtime(*settings, at(2026, 3, 10, 23, 15));
    EXPECT_EQ(storedBedtime(*settings), at(2026, 3, 10, 23, 15));
    settings->setValue(QLatin1String(kBedtimeKey), QStringLiteral("23:15"));
    EXPECT_FALSE(storedBedtime(*settings));
}

} // namespace
