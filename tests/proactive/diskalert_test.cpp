// The low-disk warning: its rule as a table over a fake free-space reader and a real settings
// store in Rome's time zone (the half hours, the threshold, the day between warnings, stamps that
// aren't dates, the switch, the other routine), the notice it posts, the home folder's free space
// against df, and a real small file system (a tmpfs in a private mount namespace, from
// with-small-disk.sh) filled until the warning comes.
#include "app/settingsstore.h"
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/fakedesktopnotifications.h"
#include "proactive/diskalert.h"
#include "proactive/notifier.h"
#include "proactive/proactivesettings.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <optional>

using namespace mivel;

namespace {

const bool kRome = [] {
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    return true;
}();

QDateTime at(int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(2026, 3, d), QTime(h, min, s));
}

constexpr qint64 GB = 1000000000;

struct Rig {
    QTemporaryDir dir;
    SettingsStore store{dir.path(), QStringLiteral("test")};
    ProactiveSettings settings{store};
    FakeDesktopNotifications notices;
    UndoJournal journal{std::nullopt};
    Undoer undoer{journal, Undoer::Services{}};
    Notifier notifier{notices, journal, undoer, [] { return false; }};
    std::atomic<qint64> free{14 * GB};
    std::atomic<bool> readable{true};
    std::atomic<int> reads{0};
    bool otherWarns = false;
    std::unique_ptr<DiskAlert> alert = std::make_unique<DiskAlert>(
        settings, store, notifier,
        [this]() -> std::optional<qint64> {
            ++reads;
            if (!readable)
                return std::nullopt;
            return free.load();
        },
        [this] { return otherWarns; });

    // One minute's check, waited out.
    void check(const QDateTime &now)
    {
        alert->checkDiskSpace(now);
        ASSERT_TRUE(test::waitUntil([&] { return !alert->reading(); }));
    }
    QStringList titles() const
    {
        QStringList list;
        for (const DesktopNotification &n : notices.posted)
            list << n.title;
        return list;
    }
    std::optional<QVariant> stamp() const { return store.object(QLatin1String(DiskAlert::kLastAlertKey)); }
};

} // namespace

TEST(DiskAlert, TheRule)
{
    ASSERT_TRUE(kRome);
    struct Case {
        const char *name;
        std::function<void(Rig &)> before;
        QDateTime now;
        const char *title; // nullptr: nothing posted
        bool reads;        // the disk was looked at
    };
    const QVariant earlier = QVariant(at(8, 11, 0));
    const Case cases[] = {
        {"14.2 GB under 15 at half past", [](Rig &r) { r.free = 14'200'000'000; }, at(9, 10, 30), "Only 14 GB free", true},
        {"on the hour", [](Rig &) {}, at(9, 11, 0), "Only 14 GB free", true},
        {"rounded to the nearest", [](Rig &r) { r.free = 12'600'000'000; }, at(9, 10, 30), "Only 13 GB free", true},
        {"under one", [](Rig &r) { r.free = 300'000'000; }, at(9, 10, 30), "Only 0 GB free", true},
        {"a minute past: not looked at", [](Rig &) {}, at(9, 10, 31), nullptr, false},
        {"a quarter past", [](Rig &) {}, at(9, 10, 15), nullptr, false},
        {"exactly the threshold", [](Rig &r) { r.free = 15 * GB; }, at(9, 10, 30), nullptr, true},
        {"a byte under it", [](Rig &r) { r.free = 15 * GB - 1; }, at(9, 10, 30), "Only 15 GB free", true},
        {"above it", [](Rig &r) { r.free = 200 * GB; }, at(9, 10, 30), nullptr, true},
        {"a threshold of its own", [](Rig &r) { r.settings.setDiskAlertGB(250); r.free = 200 * GB; }, at(9, 10, 30),
         "Only 200 GB free", true},
        {"a threshold of 0", [](Rig &r) { r.settings.setDiskAlertGB(0); r.free = 0; }, at(9, 10, 30), nullptr, true},
        {"switched off", [](Rig &r) { r.settings.setDiskAlert(false); }, at(9, 10, 30), nullptr, false},
        {"another routine warns", [](Rig &r) { r.otherWarns = true; }, at(9, 10, 30), nullptr, false},
        {"the disk can't be read", [](Rig &r) { r.readable = false; }, at(9, 10, 30), nullptr, true},
        {"warned 23 hours ago", [=](Rig &r) { r.store.setValue(DiskAlert::kLastAlertKey, earlier); }, at(9, 10, 0),
         nullptr, false},
        {"warned 86400 seconds ago", [=](Rig &r) { r.store.setValue(DiskAlert::kLastAlertKey, earlier); }, at(9, 11, 0),
         "Only 14 GB free", true},
        {"a stamp that isn't a date", [](Rig &r) { r.store.setValue(DiskAlert::kLastAlertKey, QStringLiteral("2026-03-09")); },
         at(9, 10, 30), "Only 14 GB free", true},
        {"a stamp of a number", [](Rig &r) { r.store.setValue(DiskAlert::kLastAlertKey, 1.77e9); }, at(9, 10, 30),
         "Only 14 GB free", true},
        {"a stamp an hour ahead (the clock was set back)",
         [](Rig &r) { r.store.setValue(DiskAlert::kLastAlertKey, at(9, 11, 30)); }, at(9, 10, 30), nullptr, false},
        {"a stamp a year ahead (a clock that was wrong)",
         [](Rig &r) { r.store.setValue(DiskAlert::kLastAlertKey, at(9, 10, 30).addYears(1)); }, at(9, 10, 30),
         "Only 14 GB free", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const std::optional<QVariant> before = (c.before(rig), rig.stamp());
        rig.check(c.now);
        EXPECT_EQ(rig.titles(), c.title ? QStringList{QString::fromUtf8(c.title)} : QStringList());
        EXPECT_EQ(rig.reads > 0, c.reads);
        // The stamp is the check's moment once a warning went, else untouched.
        EXPECT_EQ(rig.stamp(), c.title ? std::optional<QVariant>(QVariant(c.now)) : before);
    }
}

TEST(DiskAlert, TheNoticeAsksForWhatCanGoAndComesOncePerDay)
{
    Rig rig;
    rig.free = 14'200'000'000;
    rig.check(at(9, 10, 30));
    ASSERT_EQ(rig.notices.posted.size(), 1);
    const DesktopNotification &notice = rig.notices.posted.first();
    EXPECT_EQ(notice.title, "Only 14 GB free");
    EXPECT_EQ(notice.body, "Click to see what you can safely remove.");
    ASSERT_TRUE(notice.prompt.has_value());
    EXPECT_EQ(notice.prompt->text(), "My disk is almost full. Show me huge files over 300 MB, old installers in "
                                     "Downloads, and duplicates in Downloads I can remove.");
    EXPECT_FALSE(notice.chat.has_value());
    EXPECT_TRUE(rig.notices.withButtons.isEmpty());

    // Every half hour of the next day until 10:30 is silent and doesn't read the disk.
    const int reads = rig.reads;
    for (QDateTime t = at(9, 11, 0); t < at(10, 10, 30); t = t.addSecs(30 * 60))
        rig.check(t);
    EXPECT_EQ(rig.reads, reads);
    EXPECT_EQ(rig.notices.posted.size(), 1);
    rig.check(at(10, 10, 30));
    EXPECT_EQ(rig.titles(), (QStringList{"Only 14 GB free", "Only 14 GB free"}));

    // The day between warnings holds across a restart (the stamp is in the settings file).
    rig.alert = std::make_unique<DiskAlert>(rig.settings, rig.store, rig.notifier, [] { return std::optional<qint64>(GB); });
    SettingsStore reread(rig.dir.path(), QStringLiteral("test"));
    EXPECT_EQ(reread.object(DiskAlert::kLastAlertKey), std::optional<QVariant>(QVariant(at(10, 10, 30))));
    rig.check(at(10, 11, 0));
    EXPECT_EQ(rig.notices.posted.size(), 2);
}

// A read that takes its time happens once, off the main thread, and the switch turned off
// meanwhile is heard.
TEST(DiskAlert, ReadsOffTheMainThreadOneAtATime)
{
    Rig rig;
    std::atomic<bool> release{false};
    std::atomic<int> reads{0};
    std::atomic<bool> onMain{false};
    QThread *main = QThread::currentThread();
    rig.alert = std::make_unique<DiskAlert>(rig.settings, rig.store, rig.notifier, [&]() -> std::optional<qint64> {
        ++reads;
        onMain = onMain || QThread::currentThread() == main;
        while (!release)
            QThread::msleep(5);
        return GB;
    });
    rig.alert->checkDiskSpace(at(9, 10, 30));
    EXPECT_TRUE(rig.alert->reading());
    rig.alert->checkDiskSpace(at(9, 11, 0));
    ASSERT_TRUE(test::waitUntil([&] { return reads > 0; }));
    rig.settings.setDiskAlert(false);
    release = true;
    ASSERT_TRUE(test::waitUntil([&] { return !rig.alert->reading(); }));
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(onMain);
    EXPECT_TRUE(rig.notices.posted.isEmpty());
    EXPECT_FALSE(rig.stamp().has_value());
}

namespace {

// df's available bytes of the file system holding `path`.
std::optional<qint64> dfAvailable(const QString &path)
{
    QProcess df;
    df.setProcessEnvironment([] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }());
    df.start(QStringLiteral("df"), {QStringLiteral("-B1"), QStringLiteral("--output=avail"), path});
    if (!df.waitForFinished(30000) || df.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const qint64 bytes = lines.value(1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(bytes) : std::nullopt;
}

} // namespace

TEST(DiskAlert, TheHomeFoldersFreeSpaceIsWhatDfSays)
{
    const std::optional<qint64> ours = DiskAlert::freeBytes(QDir::homePath());
    const std::optional<qint64> df = dfAvailable(QDir::homePath());
    ASSERT_TRUE(ours && df);
    // Others write to the same disk between the two reads.
    EXPECT_LT(std::llabs(*ours - *df), 256LL * 1024 * 1024) << *ours << " " << *df;
    EXPECT_EQ(DiskAlert::freeBytes(QDir::homePath() + QStringLiteral("/no such folder")), std::nullopt);
    EXPECT_EQ(DiskAlert::freeBytes(QString()), std::nullopt);

    // Made as the app makes it, the warning reads the home folder's file system.
    Rig rig;
    rig.settings.setDiskAlertGB(std::numeric_limits<int>::max());
    rig.alert = std::make_unique<DiskAlert>(rig.settings, rig.store, rig.notifier);
    rig.check(at(9, 10, 30));
    ASSERT_EQ(rig.notices.posted.size(), 1);
    const QString title = rig.notices.posted.first().title;
    ASSERT_TRUE(title.startsWith("Only ") && title.endsWith(" GB free")) << title.toStdString();
    const double shown = title.mid(5, title.size() - 13).toDouble();
    EXPECT_LT(std::abs(shown - double(*df) / 1e9), 1.0) << title.toStdString();
}

// On a real file system of 1.02 GB with a threshold of 1 GB: nothing while it is empty, the
// warning once a file takes it under, and the next day's with the smaller number. Run by
// with-small-disk.sh, which mounts the tmpfs and names it in MIVEL_SMALL_DISK.
TEST(DiskAlertSmallDisk, WarnsAsTheDiskFills)
{
    const QString disk = qEnvironmentVariable("MIVEL_SMALL_DISK");
    ASSERT_FALSE(disk.isEmpty()) << "run through with-small-disk.sh";
    Rig rig;
    rig.settings.setDiskAlertGB(1);
    rig.alert = std::make_unique<DiskAlert>(rig.settings, rig.store, rig.notifier,
                                            [disk] { return DiskAlert::freeBytes(disk); });
    const auto fill = [&](const QString &name, qint64 bytes) {
        QFile file(disk + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'x');
        for (qint64 written = 0; written < bytes; written += block.size())
            ASSERT_EQ(file.write(block.constData(), std::min<qint64>(block.size(), bytes - written)),
                      std::min<qint64>(block.size(), bytes - written));
        ASSERT_TRUE(file.flush());
    };

    EXPECT_EQ(DiskAlert::freeBytes(disk), dfAvailable(disk));
    EXPECT_GT(*DiskAlert::freeBytes(disk), GB);
    rig.check(at(9, 10, 30));
    EXPECT_TRUE(rig.notices.posted.isEmpty());

    fill(QStringLiteral("first"), 40 * 1000 * 1000);
    EXPECT_EQ(DiskAlert::freeBytes(disk), dfAvailable(disk));
    rig.check(at(9, 11, 0));
    EXPECT_EQ(rig.titles(), QStringList{"Only 1 GB free"});

    fill(QStringLiteral("second"), 500 * 1000 * 1000);
    rig.check(at(9, 11, 30));
    EXPECT_EQ(rig.notices.posted.size(), 1);
    rig.check(at(10, 11, 0));
    EXPECT_EQ(rig.titles(), (QStringList{"Only 1 GB free", "Only 0 GB free"}));
}
