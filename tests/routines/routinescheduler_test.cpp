// The routine scheduler on an injected clock in Rome's time zone, over the real store: daily
// times across both clock changes (a skipped 02:30 runs at 03:00, a repeated 02:30 runs once),
// a run missed while the app was away made up once and late, never as a burst; a one-off date;
// a routine made after today's time waits for tomorrow; disabled routines; the launch and the
// context events with their network names; free space below a routine's mark (once a day, read
// every few minutes) and the meetings of the calendar (once each, at each routine's own lead).
#include "platform/fakeappactivationwatch.h"
#include "platform/fakecontextevents.h"
#include "routines/routinescheduler.h"
#include "routines/routinestore.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

using namespace mivel;

namespace {

const QTimeZone kRomeZone("Europe/Rome");

QDateTime rome(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), kRomeZone);
}

Routine routine(const char *name, Trigger trigger, QDateTime created, std::optional<QDateTime> lastRun = std::nullopt)
{
    Routine r;
    r.id = QUuid::createUuid();
    r.name = QString::fromUtf8(name);
    r.instruction = QStringLiteral("Tidy my Downloads folder");
    r.trigger = std::move(trigger);
    r.created = std::move(created);
    r.lastRun = std::move(lastRun);
    return r;
}

QCoro::Task<std::optional<RoutineScheduler::FrontProcess>> readFront(std::optional<RoutineScheduler::FrontProcess> *front)
{
    co_return *front;
}

QCoro::Task<std::optional<qint64>> readFree(std::optional<qint64> *bytes, int *reads)
{
    ++*reads;
    co_return *bytes;
}

QCoro::Task<std::optional<QList<RoutineScheduler::Meeting>>> readMeetings(QList<RoutineScheduler::Meeting> *meetings,
                                                                          QList<int> *leads, QDateTime now, int lead)
{
    *leads << lead;
    QList<RoutineScheduler::Meeting> due;
    for (const RoutineScheduler::Meeting &m : *meetings)
        if (now.secsTo(m.start) <= qint64(lead) * 60 && now.secsTo(m.start) > -60)
            due << m;
    co_return due;
}

class Scheduling : public test::InRome
{
protected:
    void SetUp() override
    {
        test::InRome::SetUp();
        make();
    }
    // A new scheduler over the same store, as after a restart.
    void make()
    {
        RoutineScheduler::Parts parts{store, [this](const Routine &r, const QString &why) {
                                          fired << r.name;
                                          reasons << why;
                                          // What the runner does: stamp the run.
                                          Routine ran = r;
                                          ran.lastRun = now;
                                          ASSERT_TRUE(store.upsert(ran));
                                      }};
        parts.clock = [this] { return now; };
        parts.zone = kRomeZone;
        parts.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
        parts.events = &events;
        parts.freeSpace = [this] { return readFree(&freeBytes, &diskReads); };
        parts.meetings = [this](QDateTime at, int lead) { return readMeetings(&meetings, &leads, at, lead); };
        parts.activations = &activations;
        parts.front = [this] { return readFront(&front); };
        scheduler = std::make_unique<RoutineScheduler>(std::move(parts));
    }
    // Looks at every moment in order.
    QStringList walk(const QList<QDateTime> &moments)
    {
        fired.clear();
        for (const QDateTime &moment : moments) {
            now = moment;
            scheduler->check(moment);
        }
        return fired;
    }

    RoutineStore store{std::nullopt};
    FakeContextEvents events;
    FakeAppActivationWatch activations;
    std::optional<RoutineScheduler::FrontProcess> front;
    std::unique_ptr<RoutineScheduler> scheduler;
    QDateTime now;
    QStringList fired, reasons;
    std::optional<qint64> freeBytes;
    int diskReads = 0;
    QList<RoutineScheduler::Meeting> meetings;
    QList<int> leads;
};

TEST_F(Scheduling, ASkippedTimeRunsWhenTheClocksChangeAndARepeatedOneOnce)
{
    // 29 March 2026: 02:00 becomes 03:00. 25 October 2026: 03:00 becomes 02:00 again.
    ASSERT_TRUE(store.upsert(routine("Night backup", Trigger::daily(2, 30), rome(2026, 3, 1, 12, 0), rome(2026, 3, 28, 2, 30))));
    const QDateTime before = rome(2026, 3, 29, 1, 59);
    const QDateTime change = rome(2026, 3, 29, 3, 0);
    EXPECT_EQ(change.offsetFromUtc(), 7200);
    EXPECT_EQ(walk({before, change, change.addSecs(60), change.addSecs(3600)}), QStringList{QStringLiteral("Night backup")});
    EXPECT_EQ(store.routines().first().lastRun, change);

    Routine autumn = store.routines().first();
    autumn.lastRun = rome(2026, 10, 24, 2, 30);
    ASSERT_TRUE(store.upsert(autumn));
    const QDateTime first = QDateTime::fromSecsSinceEpoch(QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC).toSecsSinceEpoch(), kRomeZone);
    ASSERT_EQ(first.time(), QTime(2, 30));
    ASSERT_EQ(first.offsetFromUtc(), 7200);
    const QDateTime second = first.addSecs(3600);
    ASSERT_EQ(second.time(), QTime(2, 30)) << "the same clock time an hour later";
    EXPECT_EQ(walk({first.addSecs(-60), first, first.addSecs(60), second, second.addSecs(60)}),
              QStringList{QStringLiteral("Night backup")});
    EXPECT_EQ(store.routines().first().lastRun, first) << "the first showing of 02:30";
    EXPECT_FALSE(reasons.last().contains(QStringLiteral("late")));
}

TEST_F(Scheduling, MissedRunsAreMadeUpOnceAfterARestart)
{
    // Every hour, last run at 08:00; the app was away until 14:10.
    ASSERT_TRUE(store.upsert(routine("Hourly", Trigger::every(60), rome(2026, 6, 1, 8, 0), rome(2026, 6, 15, 8, 0))));
    // Weekdays at 07:05, last run on Friday; back on Monday at 09:00.
    ASSERT_TRUE(store.upsert(routine("Morning", Trigger::daily(7, 5, {2, 3, 4, 5, 6}), rome(2026, 6, 1, 8, 0),
                                     rome(2026, 6, 12, 7, 5))));
    make();
    EXPECT_EQ(walk({rome(2026, 6, 15, 14, 10), rome(2026, 6, 15, 14, 11), rome(2026, 6, 15, 14, 30)}),
              (QStringList{QStringLiteral("Hourly"), QStringLiteral("Morning")}));
    EXPECT_TRUE(reasons.first().endsWith(QLatin1String(RoutineScheduler::kLateNote))) << reasons.first().toStdString();
    EXPECT_EQ(walk({rome(2026, 6, 15, 15, 10)}), QStringList{QStringLiteral("Hourly")}) << "an hour after the late run";
    // Another restart: the stamps hold, nothing is made up twice.
    make();
    EXPECT_EQ(walk({rome(2026, 6, 15, 15, 11)}), QStringList());
    reasons.clear();
    EXPECT_EQ(walk({rome(2026, 6, 16, 7, 5)}), (QStringList{QStringLiteral("Hourly"), QStringLiteral("Morning")}));
    EXPECT_FALSE(reasons.last().contains(QStringLiteral("late"))) << "Tuesday's 07:05 is on time";
}

TEST_F(Scheduling, OnceDatesNewRoutinesAndDisabledOnes)
{
    ASSERT_TRUE(store.upsert(routine("Dentist", Trigger::once(rome(2026, 6, 15, 16, 0)), rome(2026, 6, 15, 9, 0))));
    // Made at 10:00 for 07:05: nothing before tomorrow.
    ASSERT_TRUE(store.upsert(routine("New", Trigger::daily(7, 5), rome(2026, 6, 15, 10, 0))));
    Routine off = routine("Off", Trigger::every(5), rome(2026, 6, 1, 0, 0));
    off.enabled = false;
    ASSERT_TRUE(store.upsert(off));
    // A routine of a newer build with no creation date counts from when it is first seen.
    Routine undated = routine("Undated", Trigger::every(30), QDateTime());
    ASSERT_TRUE(store.upsert(undated));
    EXPECT_EQ(walk({rome(2026, 6, 15, 10, 1), rome(2026, 6, 15, 15, 59)}), QStringList{QStringLiteral("Undated")});
    EXPECT_EQ(walk({rome(2026, 6, 15, 16, 0), rome(2026, 6, 15, 16, 1), rome(2026, 6, 16, 7, 5)}),
              (QStringList{QStringLiteral("Dentist"), QStringLiteral("New"), QStringLiteral("Undated")}));
    EXPECT_FALSE(scheduler->nextRunOf(store.find(QStringLiteral("Dentist")).value(), rome(2026, 6, 16, 8, 0)));
    EXPECT_FALSE(scheduler->nextRunOf(off, rome(2026, 6, 16, 8, 0)));
}

TEST_F(Scheduling, LaunchAndContextEvents)
{
    ASSERT_TRUE(store.upsert(routine("At start", Trigger::plain(Trigger::Kind::AtLaunch), rome(2026, 6, 1, 0, 0))));
    ASSERT_TRUE(store.upsert(routine("Office", Trigger::wifiJoined(QStringLiteral("Office")), rome(2026, 6, 1, 0, 0))));
    ASSERT_TRUE(store.upsert(routine("Any network", Trigger::wifiJoined(QString()), rome(2026, 6, 1, 0, 0))));
    ASSERT_TRUE(store.upsert(routine("Wake", Trigger::plain(Trigger::Kind::Wake), rome(2026, 6, 1, 0, 0))));
    now = rome(2026, 6, 15, 9, 0);
    scheduler->start();
    scheduler->start();
    EXPECT_EQ(fired, QStringList{QStringLiteral("At start")});
    EXPECT_EQ(events.observed, 1);
    events.happen({ContextEvent::Kind::WifiJoined, QStringLiteral("Cafe")});
    events.happen({ContextEvent::Kind::WifiJoined, QStringLiteral("Office")});
    events.happen({ContextEvent::Kind::ScreenLocked, {}});
    events.happen({ContextEvent::Kind::Wake, {}});
    EXPECT_EQ(fired, (QStringList{QStringLiteral("At start"), QStringLiteral("Any network"), QStringLiteral("Office"),
                                  QStringLiteral("Any network"), QStringLiteral("Wake")}));
    EXPECT_EQ(reasons.at(2), QStringLiteral("When the computer joins \u201COffice\u201D"));
}

// Free space is read every five minutes while a free-space routine is on; below the mark the
// routine starts, and not again for a day (its last run counts across restarts).
TEST_F(Scheduling, LowFreeSpaceStartsItsRoutineOnceADay)
{
    const QDateTime start = rome(2026, 6, 15, 9, 0);
    now = start;
    scheduler->check(now);
    EXPECT_EQ(diskReads, 0) << "nothing to read the disk for";
    ASSERT_TRUE(store.upsert(routine("Room", Trigger::diskBelow(15), rome(2026, 6, 1, 0, 0))));
    ASSERT_TRUE(store.upsert(routine("Unreadable mark", Trigger::diskBelow(std::nan("")), rome(2026, 6, 1, 0, 0))));
    freeBytes = 15'000'000'000; // exactly the mark: not below it
    scheduler->check(now);
    EXPECT_EQ(diskReads, 1);
    EXPECT_TRUE(fired.isEmpty());
    freeBytes = 14'200'000'000;
    EXPECT_EQ(walk({start.addSecs(60), start.addSecs(240)}), QStringList()) << "read again only after five minutes";
    EXPECT_EQ(diskReads, 1);
    EXPECT_EQ(walk({start.addSecs(300)}), QStringList{QStringLiteral("Room")});
    EXPECT_EQ(reasons.last(), QStringLiteral("Only 14 GB free"));
    EXPECT_EQ(walk({start.addSecs(600), start.addSecs(3600), start.addSecs(86000)}), QStringList());
    make(); // a restart: the stored last run still holds it back
    EXPECT_EQ(walk({start.addSecs(86300)}), QStringList());
    EXPECT_EQ(walk({start.addSecs(86700)}), QStringList{QStringLiteral("Room")});
    freeBytes.reset();
    EXPECT_EQ(walk({start.addSecs(3 * 86400)}), QStringList()) << "a disk that can't be read starts nothing";
}

// Each meeting starts a before-meeting routine once, at that routine's own lead; the calendar
// is read for the longest lead.
TEST_F(Scheduling, EachMeetingStartsItsRoutineOnceAtItsLead)
{
    const QDateTime ten = rome(2026, 6, 15, 10, 0);
    ASSERT_TRUE(store.upsert(routine("Brief", Trigger::beforeMeeting(5), rome(2026, 6, 1, 0, 0))));
    ASSERT_TRUE(store.upsert(routine("Early", Trigger::beforeMeeting(15), rome(2026, 6, 1, 0, 0))));
    meetings = {{QStringLiteral("review-1781510400.0"), QStringLiteral("\u201CReview\u201D at 10:00"), ten},
                {QStringLiteral("standup-1781511000.0"), QStringLiteral("\u201CStand-up\u201D at 10:10"), ten.addSecs(600)}};
    EXPECT_EQ(walk({ten.addSecs(-20 * 60)}), QStringList());
    EXPECT_EQ(leads.last(), 15);
    EXPECT_EQ(walk({ten.addSecs(-15 * 60)}), QStringList{QStringLiteral("Early")});
    EXPECT_EQ(reasons.last(), QStringLiteral("\u201CReview\u201D at 10:00"));
    EXPECT_EQ(walk({ten.addSecs(-14 * 60), ten.addSecs(-6 * 60)}), QStringList());
    EXPECT_EQ(walk({ten.addSecs(-5 * 60)}), (QStringList{QStringLiteral("Brief"), QStringLiteral("Early")}));
    EXPECT_EQ(reasons.at(reasons.size() - 2), QStringLiteral("\u201CReview\u201D at 10:00"));
    EXPECT_EQ(reasons.last(), QStringLiteral("\u201CStand-up\u201D at 10:10"));
    EXPECT_EQ(walk({ten, ten.addSecs(5 * 60)}), QStringList{QStringLiteral("Brief")}) << "the stand-up, once";
    EXPECT_EQ(walk({ten.addSecs(6 * 60)}), QStringList());
}

} // namespace

// Files that land directly in a routine's folder start it once for the batch, named with them;
// files of other kinds, hidden ones, downloads under way and files in folders below don't.
TEST_F(Scheduling, FilesArrivingInTheFolderStartItsRoutine)
{
    const QString downloads = QStringLiteral("/home/ana/Downloads");
    ASSERT_TRUE(store.upsert(routine("Statements", Trigger::fileAdded(downloads, {QStringLiteral("pdf"), QStringLiteral("csv")}),
                                     rome(2026, 6, 1, 0, 0))));
    ASSERT_TRUE(store.upsert(routine("Anything", Trigger::fileAdded(downloads, {}), rome(2026, 6, 1, 0, 0))));
    Routine off = routine("Off", Trigger::fileAdded(downloads, {}), rome(2026, 6, 1, 0, 0));
    off.enabled = false;
    ASSERT_TRUE(store.upsert(off));
    now = rome(2026, 6, 15, 9, 0);
    scheduler->onFilesAdded({downloads + QStringLiteral("/Kontoauszug.PDF"), downloads + QStringLiteral("/photo.jpg"),
                             downloads + QStringLiteral("/.hidden.pdf"), downloads + QStringLiteral("/big.iso.part"),
                             downloads + QStringLiteral("/sub/deeper.pdf"), QStringLiteral("/home/ana/Desktop/x.pdf")});
    EXPECT_EQ(fired, (QStringList{QStringLiteral("Statements"), QStringLiteral("Anything")}));
    EXPECT_EQ(reasons.at(0), QStringLiteral("When .pdf .csv files arrive in /home/ana/Downloads: Kontoauszug.PDF"));
    EXPECT_EQ(reasons.at(1), QStringLiteral("When files arrive in /home/ana/Downloads: Kontoauszug.PDF, photo.jpg"));
    fired.clear();
    scheduler->onFilesAdded({downloads + QStringLiteral("/notes.txt.crdownload")});
    EXPECT_TRUE(fired.isEmpty());
}

// Once started, the scheduler watches the file routines' folders itself: a file written there
// (or moved in when its download ends) starts the routine; a routine turned off stops the watch.
TEST_F(Scheduling, ItWatchesTheFileRoutinesFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir::cleanPath(dir.path());
    Routine r = routine("New PDFs", Trigger::fileAdded(folder, {QStringLiteral("pdf")}), rome(2026, 6, 1, 0, 0));
    ASSERT_TRUE(store.upsert(r));
    now = rome(2026, 6, 15, 9, 0);
    scheduler->start();
    EXPECT_EQ(scheduler->watchedFolders(), QStringList{folder});
    {
        QFile partial(folder + QStringLiteral("/bill.pdf.part"));
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.write("%PDF-1.4");
    }
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/bill.pdf.part"), folder + QStringLiteral("/bill.pdf")));
    ASSERT_TRUE(test::waitUntil([&] { return !fired.isEmpty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(fired, QStringList{QStringLiteral("New PDFs")});
    EXPECT_TRUE(reasons.first().endsWith(QStringLiteral(": bill.pdf"))) << reasons.first().toStdString();

    r = store.routines().first();
    r.enabled = false;
    ASSERT_TRUE(store.upsert(r));
    scheduler->check(now);
    EXPECT_TRUE(scheduler->watchedFolders().isEmpty());
}

// An app routine starts the first time a process of its app comes to the front, when that
// process started after the scheduler did: an app already open at the start, switching back to
// it, another app and a disabled routine start nothing; a new process of the app (a pid used
// again included) starts it again. Routines name their app by desktop-file id, or by name.
TEST_F(Scheduling, AnAppOpeningStartsItsRoutineOnce)
{
    ASSERT_TRUE(store.upsert(routine("Tabs", Trigger::appOpened(QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR")),
                                     rome(2026, 6, 1, 0, 0))));
    ASSERT_TRUE(store.upsert(routine("Notes", Trigger::appOpened(QString(), QStringLiteral("Text Editor")),
                                     rome(2026, 6, 1, 0, 0))));
    Routine off = routine("Off", Trigger::appOpened(QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR")),
                          rome(2026, 6, 1, 0, 0));
    off.enabled = false;
    ASSERT_TRUE(store.upsert(off));
    const QDateTime start = rome(2026, 6, 15, 9, 0);
    now = start;
    scheduler->start();
    const auto show = [&](const char *id, const char *name, qint32 pid, std::optional<QDateTime> started) {
        fired.clear();
        reasons.clear();
        front = RoutineScheduler::FrontProcess{QString::fromUtf8(id), QString::fromUtf8(name), pid, started};
        activations.activate();
        // The front app is read as a task; let it finish.
        QCoreApplication::processEvents();
        return fired;
    };

    EXPECT_TRUE(show("firefox-esr", "Firefox ESR", 100, start.addSecs(-3600)).isEmpty()) << "open before the start";
    now = start.addSecs(60);
    EXPECT_EQ(show("firefox-esr", "Firefox ESR", 200, start.addSecs(50)), QStringList{QStringLiteral("Tabs")});
    EXPECT_EQ(reasons, QStringList{QStringLiteral("When Firefox ESR opens")});
    EXPECT_TRUE(show("org.gnome.Nautilus", "Files", 300, start.addSecs(55)).isEmpty()) << "another app";
    EXPECT_TRUE(show("firefox-esr", "Firefox ESR", 200, start.addSecs(50)).isEmpty()) << "switched back to";
    EXPECT_EQ(show("firefox-esr.desktop", "Firefox", 200, start.addSecs(900)), QStringList{QStringLiteral("Tabs")})
        << "a new process with a pid used before, its id with \".desktop\"";
    EXPECT_EQ(show("org.gnome.TextEditor", "text editor", 400, start.addSecs(901)), QStringList{QStringLiteral("Notes")});
    EXPECT_TRUE(show("firefox-esr", "Firefox ESR", 500, std::nullopt).isEmpty()) << "no start time: can't tell";
}

TEST(AppTriggers, TheAppInFrontIsTheTriggersByIdElseByName)
{
    struct Case {
        Trigger trigger;
        const char *id;
        const char *name;
        bool same;
    };
    const QList<Case> cases{
        {Trigger::appOpened(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")), "org.gnome.texteditor", "x", true},
        {Trigger::appOpened(QStringLiteral("org.gnome.TextEditor.desktop"), QString()), "org.gnome.TextEditor", "", true},
        {Trigger::appOpened(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")), "gedit", "Text Editor", false},
        {Trigger::appOpened(QString(), QStringLiteral(" Text Editor ")), "", "text editor", true},
        {Trigger::appOpened(QString(), QString()), "", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sameApp(c.trigger, QString::fromUtf8(c.id), QString::fromUtf8(c.name)), c.same)
            << c.trigger.bundleID.toStdString() << " / " << c.trigger.name.toStdString() << " against " << c.id;
}

// A process's start, from its stat line and the kernel's boot time (a comm with spaces and ")").
TEST(AppTriggers, AProcessStartIsItsTicksAfterBoot)
{
    QTemporaryDir proc;
    ASSERT_TRUE(QDir(proc.path()).mkpath(QStringLiteral("4242")));
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(proc.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    const long hz = sysconf(_SC_CLK_TCK);
    write(QStringLiteral("stat"), "cpu  1 2 3 4\nbtime 1781600000\nprocesses 9\n");
    write(QStringLiteral("4242/stat"), "4242 (my (odd) app) S 1 4242 4242 0 -1 4194304 0 0 0 0 5 6 0 0 20 0 1 0 "
                                          + QByteArray::number(qint64(hz) * 90 + hz / 2) + " 0 0\n");
    EXPECT_EQ(processStarted(4242, proc.path()), QDateTime::fromMSecsSinceEpoch(1781600090500));
    EXPECT_EQ(processStarted(4243, proc.path()), std::nullopt) << "no such process";
    write(QStringLiteral("stat"), "cpu  1 2 3 4\n");
    EXPECT_EQ(processStarted(4242, proc.path()), std::nullopt) << "no boot time";
    EXPECT_TRUE(processStarted(qint32(QCoreApplication::applicationPid())).has_value()) << "this process, in /proc";
}
