// The kept calendar reads: a second read of the same span reads no file while the folders stay
// as they were; each kind of change to a vdir collection (a file written in place, touched,
// added, removed, renamed; a collection added beside) drops what is kept, and a change while a
// read runs keeps nothing of that read.
#include "app/vdircalendar.h"
#include "brief/eventcache.h"

#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QSemaphore>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <atomic>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDateTime kFrom(QDate(2026, 3, 10), QTime(0, 0), kZone);
const QDateTime kTo = kFrom.addDays(1);

struct Calendar {
    test::TempFolder root;
    QString folder = root.file(QStringLiteral("personal"));
    std::atomic<int> reads{0};
    QSemaphore *hold = nullptr; // set: each read waits for one release
    EventCache cache{[this](const brief::EventReach &reach, const QDateTime &from, const QDateTime &to) {
        ++reads;
        if (hold)
            hold->acquire();
        return EventCache::readFolders(reach, from, to);
    }};

    Calendar()
    {
        QDir().mkpath(folder);
        add(QStringLiteral("Standup"), QTime(9, 0));
    }
    QString add(const QString &title, QTime at) const
    {
        NewEvent e;
        e.title = title;
        e.start = QDateTime(kFrom.date(), at, kZone);
        e.end = e.start.addSecs(1800);
        return VdirCalendar::addEvent(folder, e, kZone).value_or(QString());
    }
    brief::EventReach reach() const
    {
        brief::EventReach r;
        r.folders = {root.path()};
        r.allowed = true;
        r.zone = kZone;
        return r;
    }
    QStringList titles()
    {
        QStringList out;
        for (const brief::Event &e : test::await(cache.events(reach(), kFrom, kTo)).events)
            out << e.title;
        return out;
    }
    QString anyFile() const
    {
        return QDir(folder).entryInfoList({QStringLiteral("*.ics")}, QDir::Files).value(0).filePath();
    }
};

TEST(EventCache, KeepsAReadUntilAFolderChanges)
{
    const struct {
        const char *name;
        std::function<void(Calendar &)> change;
        QStringList after;
    } cases[] = {
        {"a file written in place",
         [](Calendar &c) {
             QFile f(c.anyFile());
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             QByteArray text = f.readAll();
             f.close();
             text.replace("Standup", "Retro");
             // The same file (inode) written over, as an editor without a temporary file does.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(text);
         },
         {QStringLiteral("Retro")}},
        {"a file touched",
         [](Calendar &c) { ASSERT_EQ(::utime(QFile::encodeName(c.anyFile()).constData(), nullptr), 0); },
         {QStringLiteral("Standup")}},
        {"a file added", [](Calendar &c) { c.add(QStringLiteral("Lunch"), QTime(12, 0)); },
         {QStringLiteral("Standup"), QStringLiteral("Lunch")}},
        {"a file removed", [](Calendar &c) { ASSERT_TRUE(QFile::remove(c.anyFile())); }, {}},
        {"a file renamed",
         [](Calendar &c) { ASSERT_TRUE(QFile::rename(c.anyFile(), c.folder + QStringLiteral("/renamed.ics"))); },
         {QStringLiteral("Standup")}},
        {"a collection added",
         [](Calendar &c) {
             const QString work = c.root.file(QStringLiteral("work"));
             QDir().mkpath(work);
             NewEvent e;
             e.title = QStringLiteral("Review");
             e.start = kFrom.addSecs(15 * 3600);
             e.end = e.start.addSecs(1800);
             ASSERT_TRUE(VdirCalendar::addEvent(work, e, kZone));
         },
         {QStringLiteral("Standup"), QStringLiteral("Review")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Calendar calendar;
        ASSERT_TRUE(calendar.cache.watching());
        EXPECT_EQ(calendar.titles(), QStringList{QStringLiteral("Standup")});
        EXPECT_EQ(calendar.titles(), QStringList{QStringLiteral("Standup")});
        // The first read isn't kept (its collection wasn't watched yet); the second is.
        EXPECT_EQ(calendar.reads, 2);
        EXPECT_EQ(calendar.titles(), QStringList{QStringLiteral("Standup")});
        EXPECT_EQ(calendar.reads, 2);
        ASSERT_TRUE(calendar.cache.kept(calendar.reach(), kFrom, kTo));
        // Another span is read on its own.
        (void)test::await(calendar.cache.events(calendar.reach(), kFrom.addDays(1), kTo.addDays(1)));
        EXPECT_EQ(calendar.reads, 3);

        c.change(calendar);
        ASSERT_TRUE(test::waitUntil([&] { return !calendar.cache.kept(calendar.reach(), kFrom, kTo); }));
        QStringList after = calendar.titles();
        after.sort();
        QStringList expected = c.after;
        expected.sort();
        EXPECT_EQ(after, expected);
        EXPECT_EQ(calendar.reads, 4);
    }
}

TEST(EventCache, KeepsNothingOfAReadAFolderChangedUnder)
{
    Calendar calendar;
    (void)calendar.titles(); // the collection is watched from now on
    QSemaphore hold;
    calendar.hold = &hold;
    QCoro::Task<brief::Events> reading = calendar.cache.events(calendar.reach(), kFrom, kTo);
    ASSERT_TRUE(test::waitUntil([&] { return calendar.reads == 2; }));
    calendar.add(QStringLiteral("Lunch"), QTime(12, 0));
    // The change is seen before the read ends.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    hold.release();
    (void)test::await(std::move(reading));
    EXPECT_FALSE(calendar.cache.kept(calendar.reach(), kFrom, kTo));
    calendar.hold = nullptr;
    EXPECT_EQ(calendar.titles().size(), 2);
    EXPECT_EQ(calendar.reads, 3);
}

// A write that has just ended is in the next answer, before the event loop has handed inotify's
// news over: a page reloaded straight after its own write shows the write.
TEST(EventCache, AnswersAWriteJustEndedWithTheWrite)
{
    Calendar calendar;
    (void)calendar.titles();
    (void)calendar.titles(); // kept from here
    ASSERT_TRUE(calendar.cache.kept(calendar.reach(), kFrom, kTo));
    EXPECT_FALSE(calendar.cache.changedSinceAnswer());
    calendar.add(QStringLiteral("Focus"), QTime(14, 0));
    QStringList now = calendar.titles();
    now.sort();
    EXPECT_EQ(now, (QStringList{QStringLiteral("Focus"), QStringLiteral("Standup")}));
    EXPECT_FALSE(calendar.cache.changedSinceAnswer());
    // A change after the answer is told as one the answer hasn't seen.
    calendar.add(QStringLiteral("Retro"), QTime(16, 0));
    ASSERT_TRUE(test::waitUntil([&] { return calendar.cache.changedSinceAnswer(); }));
}

// Without access nothing is read from the folders, and a shut-down cache reads nothing more.
TEST(EventCache, ReadsNothingAfterItsShutDown)
{
    Calendar calendar;
    calendar.cache.shutDown();
    const brief::Events read = test::await(calendar.cache.events(calendar.reach(), kFrom, kTo));
    EXPECT_TRUE(read.blocked);
    EXPECT_EQ(calendar.reads, 0);
}

} // namespace
