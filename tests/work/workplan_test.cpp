// The free-time plan as a table of days (the quick replies, deep work on the project with the
// most hours, the long items in order until one doesn't fit, what is left as free, the order of
// equal starts), the free time left (a span already begun counts from now, one already over
// counts nothing), the week's best stretch (weekdays only), and keeping time: khal lists the
// event and python3-icalendar reads its reminder five minutes before, a second keep is a second
// event, the undo takes out exactly the kept one, and a calendar Mivel may not use gets nothing.
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "app/undocalendar.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"
#include "work/keeptime.h"
#include "work/workplan.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime at(int h, int m = 0)
{
    return QDateTime(QDate(2026, 3, 10), QTime(h, m), kBerlin);
}

Item item(const QString &id, ItemKind kind, int minutes)
{
    Item i;
    i.id = id;
    i.kind = kind;
    i.minutes = minutes;
    i.title = id + QStringLiteral(" title");
    i.why = id + QStringLiteral(" why");
    return i;
}

Item person(const QString &id) { return item(id, ItemKind::Person, 5); }

Project project(const QString &name, double hours)
{
    Project p;
    p.name = name;
    p.path = QStringLiteral("/home/me/") + name;
    p.hours = hours;
    return p;
}

// A slot as "10:00-10:15 quick 2 quick ones".
QString text(const Slot &slot)
{
    static const char *uses[] = {"quick", "deep", "item", "free"};
    return slot.start.toTimeZone(kBerlin).toString(QStringLiteral("HH:mm")) + u'-' +
           slot.end.toTimeZone(kBerlin).toString(QStringLiteral("HH:mm")) + u' ' +
           QLatin1String(uses[int(slot.use)]) + u' ' + slot.title;
}

QStringList texts(const QList<Slot> &slots_)
{
    QStringList out;
    for (const Slot &s : slots_)
        out << text(s);
    return out;
}

} // namespace

TEST(WorkPlan, DaysAsATable)
{
    const Item promise = item(QStringLiteral("p1"), ItemKind::Promise, 15);
    const Item quiet = item(QStringLiteral("q1"), ItemKind::Project, 60);
    const Item meeting = item(QStringLiteral("m1"), ItemKind::Meeting, 60);
    const Item agentItem = item(QStringLiteral("a1"), ItemKind::Agent, 2);
    QList<Item> seven;
    for (int i = 1; i <= 7; ++i)
        seven << person(QStringLiteral("r%1").arg(i));
    QList<Item> sixLong;
    for (int i = 1; i <= 6; ++i)
        sixLong << item(QStringLiteral("l%1").arg(i), ItemKind::Promise, 15);
    Project idle = project(QStringLiteral("idle"), 0);
    idle.path.reset();

    struct Case {
        const char *name;
        QList<Item> queue;
        QList<FreeSpan> free;
        QList<Project> projects;
        QStringList want;
    };
    const QList<Case> cases{
        {"two replies, a project with hours, 10 to 12: no free slot for the 15 minutes left",
         {person(QStringLiteral("r1")), person(QStringLiteral("r2"))},
         {{at(10), at(12)}},
         {project(QStringLiteral("atlas"), 3)},
         {QStringLiteral("10:00-10:15 quick 2 quick ones"), QStringLiteral("10:15-11:45 deep Deep work · atlas")}},
        {"a span under 15 minutes is passed over for the replies",
         {person(QStringLiteral("r1"))},
         {{at(9), at(9, 10)}, {at(13), at(14)}},
         {},
         {QStringLiteral("13:00-13:15 quick r1 title"), QStringLiteral("13:15-14:00 free Free")}},
        {"seven replies take 35 minutes",
         seven,
         {{at(9), at(9, 50)}},
         {},
         {QStringLiteral("09:00-09:35 quick 7 quick ones")}},
        {"44 minutes is too short for deep work",
         {},
         {{at(9), at(9, 44)}},
         {project(QStringLiteral("atlas"), 1)},
         {QStringLiteral("09:00-09:44 free Free")}},
        {"45 minutes is deep work",
         {},
         {{at(9), at(9, 45)}},
         {project(QStringLiteral("atlas"), 1)},
         {QStringLiteral("09:00-09:45 deep Deep work · atlas")}},
        {"three hours: 90 deep, 90 free",
         {},
         {{at(9), at(12)}},
         {project(QStringLiteral("atlas"), 1)},
         {QStringLiteral("09:00-10:30 deep Deep work · atlas"), QStringLiteral("10:30-12:00 free Free")}},
        {"equal hours: the first project; a project with nothing seen is never chosen",
         {},
         {{at(9), at(10)}},
         {idle, project(QStringLiteral("first"), 2), project(QStringLiteral("second"), 2)},
         {QStringLiteral("09:00-10:00 deep Deep work · first")}},
        {"the first long item doesn't fit: none placed, not even the one that would",
         {quiet, promise},
         {{at(9), at(9, 40)}},
         {},
         {QStringLiteral("09:00-09:40 free Free")}},
        {"six long items: five placed, then what is left",
         sixLong,
         {{at(9), at(11)}},
         {},
         {QStringLiteral("09:00-09:15 item l1 title"), QStringLiteral("09:15-09:30 item l2 title"),
          QStringLiteral("09:30-09:45 item l3 title"), QStringLiteral("09:45-10:00 item l4 title"),
          QStringLiteral("10:00-10:15 item l5 title"), QStringLiteral("10:15-11:00 free Free")}},
        {"meetings are never long items, agents neither quick nor long",
         {meeting, agentItem},
         {{at(9), at(9, 20)}},
         {},
         {}},
        {"no free time, no plan",
         {person(QStringLiteral("r1")), promise},
         {},
         {project(QStringLiteral("atlas"), 3)},
         {}},
        {"a span that ends before it starts is no free time",
         {person(QStringLiteral("r1"))},
         {{at(12), at(11)}},
         {},
         {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(plan(c.queue, c.free, c.projects)), c.want) << c.name;

    // Sorted by start across the spans: the replies in the first span long enough, deep work in
    // the longest (a later one), then the long item where there was still room.
    const QList<Slot> sorted = plan({person(QStringLiteral("r1")), promise},
                                    {{at(9), at(9, 15)}, {at(14), at(16)}}, {project(QStringLiteral("atlas"), 1)});
    EXPECT_EQ(texts(sorted), (QStringList{QStringLiteral("09:00-09:15 quick r1 title"),
                                          QStringLiteral("14:00-15:30 deep Deep work · atlas"),
                                          QStringLiteral("15:30-15:45 item p1 title")}));
    // The detail names the first three replies; the ids are all of them, in queue order.
    const Slot quick = plan(seven, {{at(9), at(10)}}, {}).first();
    EXPECT_EQ(quick.detail, QStringLiteral("r1 title · r2 title · r3 title"));
    EXPECT_EQ(quick.ids.size(), 7);
    EXPECT_EQ(quick.ids.last(), QStringLiteral("r7"));
}

TEST(WorkPlan, SlotTintsAndMinutes)
{
    Project atlas = project(QStringLiteral("atlas"), 1);
    atlas.colour = QStringLiteral("#34D399");
    Slot deep;
    deep.use = Slot::Use::Deep;
    deep.ids = {atlas.id()};
    EXPECT_EQ(deep.tint({atlas}), QStringLiteral("#34D399"));
    deep.ids = {QStringLiteral("/elsewhere")};
    EXPECT_EQ(deep.tint({atlas}), QStringLiteral("#A78BFA"));
    Slot s;
    s.start = at(9);
    s.end = at(9, 59).addSecs(59);
    EXPECT_EQ(s.minutes(), 59);
    s.end = at(8);
    EXPECT_EQ(s.minutes(), 0);
}

TEST(WorkPlan, FreeLeftCountsFromNowAndNeverBelowZero)
{
    struct Case {
        QList<FreeSpan> free;
        QDateTime now;
        double want;
    };
    const QList<Case> cases{
        {{{at(9), at(11)}}, at(10, 15), 45 * 60},
        {{{at(9), at(10)}, {at(14), at(15)}}, at(12), 3600},
        {{{at(8), at(9)}}, at(12), 0}, // over: nothing, not minus three hours
        {{}, at(12), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(freeLeft(c.free, c.now), c.want);
}

TEST(WorkPlan, BestStretchOverTheWeekdays)
{
    const auto day = [](int d, std::initializer_list<std::pair<int, double>> hours) {
        DayHours h;
        h.day = QDate(2026, 3, d); // 9 March 2026 is a Monday
        for (const auto &[hour, seconds] : hours)
            h.hours[std::size_t(hour)] = seconds;
        return h;
    };
    EXPECT_EQ(bestStretch({}), std::nullopt);
    // Only the weekend was busy: nothing to go by.
    EXPECT_EQ(bestStretch({day(14, {{10, 3600}}), day(15, {{10, 3600}})}), std::nullopt);
    // 9 and 10 add to more than 14 and 15 over the weekdays; the Saturday's evening doesn't count.
    EXPECT_EQ(bestStretch({day(9, {{9, 1800}, {10, 1800}, {14, 2000}}), day(10, {{15, 1000}}), day(14, {{19, 90000}})}),
              (std::pair{9, 11}));
    // Ties go to the earlier start; hours before 8 or from 19 on never start one.
    EXPECT_EQ(bestStretch({day(11, {{6, 9000}, {8, 100}, {9, 100}, {12, 100}, {13, 100}})}), (std::pair{8, 10}));
    EXPECT_EQ(bestStretch({day(11, {{18, 3000}})}), (std::pair{17, 19}));
    EXPECT_EQ(bestStretch({day(11, {{20, 3000}, {2, std::nan("")}})}), (std::pair{8, 10}));
}

class KeepCalendar : public ::testing::Test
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
        return run(QStandardPaths::findExecutable(QStringLiteral("khal")), QStringList{QStringLiteral("-c"), config} + arguments);
    }

    std::unique_ptr<SettingsStore> settings;
    QTemporaryDir m_dir;
};

TEST_F(KeepCalendar, KhalListsTheKeptTimeItsReminderIsFiveMinutesBeforeAndUndoTakesOnlyItOut)
{
    NewEvent other;
    other.title = QStringLiteral("Dentist");
    other.start = at(12);
    other.end = at(13);
    ASSERT_TRUE(VdirCalendar::addEvent(folder(), other, kBerlin));

    UndoJournal journal(std::nullopt);
    KeepTarget target = KeepTarget::fromSettings(*settings);
    target.zone = kBerlin;
    const auto kept = keepTime(journal, target, {QStringLiteral("Deep work"), at(9, 30), 90, QString()});
    ASSERT_TRUE(kept) << qPrintable(kept.error());
    const auto entry = journal.entry(*kept);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, QStringLiteral("Kept 90 min for deep work"));
    ASSERT_TRUE(entry->events);
    ASSERT_EQ(entry->events->size(), 1);
    EXPECT_FALSE(entry->events->first().isEmpty());

    const QString listed = khal({QStringLiteral("list"), QStringLiteral("2026-03-10"), QStringLiteral("1d")});
    EXPECT_TRUE(listed.contains(QStringLiteral("09:30-11:00 Deep work · Mivel"))) << qPrintable(listed);

    const char *script = R"PY(
import sys, glob
from icalendar import Calendar
for path in sorted(glob.glob(sys.argv[1] + "/*.ics")):
    for e in Calendar.from_ical(open(path, "rb").read()).walk("VEVENT"):
        if "Mivel" not in str(e.get("summary")):
            continue
        alarms = [str(a.get("trigger").dt) for a in e.walk("VALARM")]
        print(e.get("summary"), "|", e.get("transp", "OPAQUE"), "|", repr(str(e.get("description"))), "|", alarms)
)PY";
    const QString read = run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), folder()});
    EXPECT_EQ(read.trimmed(), QStringLiteral("Deep work · Mivel | OPAQUE | 'Kept free by Mivel from your Work page.' | "
                                             "['-1 day, 23:55:00']"))
        << qPrintable(read);

    // A second keep of the same time is a second event with its own entry.
    const auto again = keepTime(journal, target, {QStringLiteral("Deep work"), at(9, 30), 90, QStringLiteral("Atlas")});
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *kept);
    EXPECT_EQ(files(), 3);
    EXPECT_NE(journal.entry(*again)->events->first(), entry->events->first());

    SettingFolderEventStore store(*settings);
    ASSERT_TRUE(store.removeEvent(entry->events->first()));
    const QString after = khal({QStringLiteral("list"), QStringLiteral("2026-03-10"), QStringLiteral("1d")});
    EXPECT_EQ(after.count(QStringLiteral("Deep work · Mivel")), 1) << qPrintable(after);
    EXPECT_TRUE(after.contains(QStringLiteral("Dentist")));
}

TEST_F(KeepCalendar, NothingIsWrittenOrJournaledWithoutACalendarToKeepIn)
{
    UndoJournal journal(std::nullopt);
    const KeepRequest request{QStringLiteral("Quick replies"), at(9), 15, QString()};
    struct Case {
        const char *name;
        KeepTarget target;
        KeepRequest request;
    };
    KeepTarget denied = KeepTarget::fromSettings(*settings);
    denied.allowed = false;
    KeepTarget none = KeepTarget::fromSettings(*settings);
    none.folder.reset();
    KeepTarget fine = KeepTarget::fromSettings(*settings);
    const QList<Case> cases{{"not allowed", denied, request},
                            {"no calendar folder", none, request},
                            {"no span", fine, KeepRequest{QStringLiteral("Quick replies"), at(9), 0, QString()}}};
    for (const Case &c : cases) {
        const auto kept = keepTime(journal, c.target, c.request);
        EXPECT_FALSE(kept) << c.name;
    }
    EXPECT_EQ(keepTime(journal, denied, request).error(), QString::fromUtf8(kKeepNoAccess));
    // A calendar that refuses the file: its reason, nothing journaled.
    const auto refused = keepTime(journal, fine, request, [](const QString &, const NewEvent &, const QTimeZone &) {
        return std::expected<QString, QString>(std::unexpected(QStringLiteral("the disk is full")));
    });
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("the disk is full")));
    EXPECT_EQ(files(), 0);
    EXPECT_TRUE(journal.entries().isEmpty());
    // The notes: the detail on its own line before the fixed one.
    EXPECT_EQ(keptEvent({QStringLiteral("Deep work"), at(9), 90, QStringLiteral("Your best stretch")}).notes,
              QStringLiteral("Your best stretch\nKept free by Mivel from your Work page."));
    EXPECT_EQ(keptEvent(request).end, at(9, 15));
}
