// The backup store (settings, key file, schedule decisions, reminders, backing up, restoring up
// to the restart) and finishing a restore at the next launch.

#include "app/settingsstore.h"
#include "backup/backupreader.h"
#include "backup/backuprun.h"
#include "backup/backupstore.h"
#include "backup/restorefinish.h"
#include "backup/settingsplist.h"
#include "backuptestutil.h"
#include "support/coro.h"
#include "platform/fakedesktopnotifications.h"
#include "platform/fakesessionwatch.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QLocale>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 12, 18), QTime(9, 0), Qt::UTC);

struct StoreFixture : ::testing::Test {
    TempFolder dir;
    SettingsStore settings{dir.file("config"), QStringLiteral("test.domain")};
    FakeDesktopNotifications notices;
    QDateTime now = kNow;

    QString data() const { return dir.file("Mivan"); }

    std::unique_ptr<BackupStore> makeStore()
    {
        QDir().mkpath(data());
        BackupStore::Services s;
        s.dataFolder = data();
        s.notices = &notices;
        s.testRun = true;
        s.now = [this] { return now; };
        s.mediaRoots = QStringList{dir.file("media")};
        return std::make_unique<BackupStore>(settings, s);
    }

    // A key at a low count so that tests run quickly (backups carry it in their headers).
    void giveKey(BackupStore &store, const QString &password = QStringLiteral("correct horse"))
    {
        ASSERT_TRUE(store.saveKey(quickKey(password)));
    }

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 0777;
    }
};

} // namespace

TEST_F(StoreFixture, LoadsSettingsWithTypesAndDefaults)
{
    settings.setValue("backup.keep", QStringLiteral("9"));
    settings.setValue("backup.automatic", QStringLiteral("false"));
    writeFile(data() + "/backup-key.json", "{not json");
    QDir().mkpath(data());
    auto store = makeStore();
    EXPECT_EQ(store->keep(), 7);
    EXPECT_TRUE(store->automatic());
    EXPECT_FALSE(store->hasPassword());
    settings.setValue("backup.keep", 0);
    EXPECT_EQ(makeStore()->keep(), 0);
}

TEST_F(StoreFixture, IsDue)
{
    auto store = makeStore();
    EXPECT_FALSE(store->isDue(kNow)); // not set up
    giveKey(*store);
    store->setFolder(dir.path());
    EXPECT_TRUE(store->isDue(kNow)); // never backed up
    store->setAutomatic(false);
    EXPECT_FALSE(store->isDue(kNow));
    store->setAutomatic(true);
    settings.setValue("backup.last", kNow.addSecs(-19 * 3600));
    EXPECT_FALSE(makeStore()->isDue(kNow));
    settings.setValue("backup.last", kNow.addSecs(-72000));
    EXPECT_FALSE(makeStore()->isDue(kNow));
    settings.setValue("backup.last", kNow.addSecs(-21 * 3600));
    EXPECT_TRUE(makeStore()->isDue(kNow));
}

TEST_F(StoreFixture, KeyFileIsPrivateFromItsFirstByte)
{
    const mode_t old = ::umask(0);
    auto store = makeStore();
    QSignalSpy keyChanged(store.get(), &BackupStore::keyChanged);
    writeFile(store->keyFile(), "old");
    ::chmod(QFile::encodeName(store->keyFile()).constData(), 0644);
    const BackupKey key = quickKey();
    // Every file the save writes to is watched: none may have its rights changed once bytes
    // are in it (written open to all, then narrowed, before or after it takes the key's name),
    // and none may be written in place.
    FolderWatch watch(data(), IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO);
    ASSERT_TRUE(watch.ok());
    ASSERT_TRUE(store->saveKey(key));
    ::umask(old);
    QSet<QString> written;
    QSet<QString> holdingBytes; // written, or renamed in with what was written
    bool renamedIn = false;
    for (const FolderWatch::Event &event : watch.events()) {
        if (event.mask & IN_MODIFY) {
            EXPECT_NE(event.name, QStringLiteral("backup-key.json")) << "written in place";
            written.insert(event.name);
            holdingBytes.insert(event.name);
        }
        if (event.mask & IN_ATTRIB) {
            EXPECT_FALSE(holdingBytes.contains(event.name))
                << event.name.toStdString() << ": its rights changed after writing";
        }
        if (event.mask & IN_MOVED_TO) {
            holdingBytes.insert(event.name);
            if (event.name == QStringLiteral("backup-key.json"))
                renamedIn = true;
        }
    }
    EXPECT_FALSE(written.isEmpty());
    EXPECT_TRUE(renamedIn) << "the key takes the old one's place in one step";
    EXPECT_EQ(modeOf(store->keyFile()), 0600u);
    EXPECT_EQ(BackupKey::fromJson(readFile(store->keyFile())), key);
    EXPECT_EQ(keyChanged.count(), 1);
    EXPECT_TRUE(store->hasPassword());
    // No temporary file stays beside it.
    EXPECT_EQ(QDir(data()).entryList(QDir::Files | QDir::Hidden), QStringList{"backup-key.json"});
    // A key file that can't be written is reported and the key stays as it was.
    ::chmod(QFile::encodeName(data()).constData(), 0500);
    if (::access(QFile::encodeName(data() + "/x").constData(), F_OK) != 0 && ::geteuid() != 0) {
        EXPECT_FALSE(store->saveKey(quickKey("other")));
        EXPECT_EQ(store->key(), key);
    }
    ::chmod(QFile::encodeName(data()).constData(), 0700);
}

TEST_F(StoreFixture, SnapshotsLeftByAnUnfinishedRunGoAtStart)
{
    const QString left = backuprun::snapshotsFolder(data()) + "/5d2c/memory.sqlite";
    QDir().mkpath(QFileInfo(left).absolutePath());
    ASSERT_TRUE(writeFile(left, "SQLite format 3"));
    auto store = makeStore();
    EXPECT_FALSE(QFileInfo::exists(backuprun::snapshotsFolder(data())));
}

// The databases' snapshots are unencrypted copies of memory: the folder they are made in and
// each run's folder inside it are the owner's alone (0700) while the copy is being made, whatever
// the umask, and a folder of ours already there, open to all, is narrowed before anything is
// copied into it. Another process holds memory.sqlite locked, so the run waits with its folders
// made and their rights can be read.
TEST_F(StoreFixture, SnapshotFoldersAreTheOwnersAloneWhileTheCopyIsMade)
{
    auto store = makeStore();
    giveKey(*store);
    QDir().mkpath(dir.file("dest"));
    store->setFolder(dir.file("dest"));
    const QString database = data() + "/memory.sqlite";
    ASSERT_EQ(run("python3", {"-c", "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('create table t(x)'); c.commit()",
                              database})
                  .code,
              0);
    QProcess holder;
    holder.start("python3", {"-c",
                             "import sqlite3,sys\n"
                             "c=sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                             "c.execute('BEGIN EXCLUSIVE')\n"
                             "print('locked', flush=True)\n"
                             "sys.stdin.read()\n"
                             "c.execute('COMMIT')\n",
                             database});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAll().trimmed(), "locked");

    const QString snapshots = backuprun::snapshotsFolder(data());
    const mode_t oldMask = ::umask(0);
    ASSERT_EQ(::mkdir(QFile::encodeName(snapshots).constData(), 0777), 0);
    mode_t outer = 0;
    mode_t inner = 0;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const QStringList runs = QDir(snapshots).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        if (runs.isEmpty())
            return;
        outer = modeOf(snapshots);
        inner = modeOf(snapshots + "/" + runs.first());
        look.stop();
        holder.closeWriteChannel(); // the lock goes, and the copy is made
    });
    look.start();
    const bool backedUp = await(store->backUpNow());
    ::umask(oldMask);
    look.stop();
    holder.closeWriteChannel();
    holder.waitForFinished(10000);
    EXPECT_TRUE(backedUp) << store->problem().value_or(QString()).toStdString();
    ASSERT_NE(inner, 0u) << "the run's folder was never seen";
    EXPECT_EQ(outer, 0700u);
    EXPECT_EQ(inner, 0700u);
    EXPECT_FALSE(QFileInfo::exists(snapshots)) << "gone once the backup is made";
}

TEST_F(StoreFixture, BackUpNowStatesAndOutcomes)
{
    auto store = makeStore();
    EXPECT_FALSE(await(store->backUpNow())); // no folder: nothing recorded
    EXPECT_FALSE(store->problem());
    store->setFolder(dir.file("dest"));
    EXPECT_FALSE(await(store->backUpNow()));
    EXPECT_EQ(store->problem(), QStringLiteral("Set a backup password first."));
    giveKey(*store);
    // Folder missing: the disk isn't there.
    EXPECT_FALSE(await(store->backUpNow()));
    EXPECT_EQ(store->problem(), "The backup folder isn't available (" + dir.file("dest") + "). Is the disk connected?");
    EXPECT_FALSE(store->last().isValid());
    QDir().mkpath(dir.file("dest"));
    writeFile(data() + "/notes.txt", "hello");
    settings.setValue("pro.briefHour", 7);
    settings.setValue("backup.secret", "stays");
    QSignalSpy running(store.get(), &BackupStore::runningChanged);
    EXPECT_TRUE(await(store->backUpNow()));
    EXPECT_EQ(running.count(), 2);
    EXPECT_FALSE(store->problem());
    EXPECT_FALSE(settings.contains("backup.problem"));
    EXPECT_EQ(store->last(), kNow);
    const QStringList backups = backuprun::list(dir.file("dest"));
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(store->lastSize(), QFileInfo(backups[0]).size());
    // The settings it carries.
    backupreader::UnpackOptions options;
    options.settingsDestination = dir.file("s.plist");
    ASSERT_TRUE(backupreader::unpack(backups[0], quickKey(), dir.file("out"), options));
    const auto carried = settingsplist::decode(readFile(dir.file("s.plist")));
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->value("pro.briefHour").toLongLong(), 7);
    EXPECT_FALSE(carried->contains("backup.secret"));
    EXPECT_FALSE(carried->contains("backup.folder"));
    EXPECT_EQ(readFile(dir.file("out/notes.txt")), "hello");
    EXPECT_FALSE(QFileInfo::exists(dir.file("out/backup-key.json")));
}

// The copies of the data kept apart (the backups, the folders a restore set aside) are listed,
// and deleting them removes those and nothing else.
TEST_F(StoreFixture, CopiesAreListedAndDeletedAndNothingElse)
{
    auto store = makeStore();
    EXPECT_TRUE(store->copies().isEmpty());
    QDir().mkpath(dir.file("dest"));
    store->setFolder(dir.file("dest"));
    giveKey(*store);
    ASSERT_TRUE(await(store->backUpNow()));
    now = kNow.addSecs(3600);
    ASSERT_TRUE(await(store->backUpNow()));
    ASSERT_TRUE(writeFile(dir.file("dest/my notes.txt"), "the user's"));
    const QString setAside = dir.file(QStringLiteral("Mivan-before-restore-2026-12-01-101500"));
    QDir().mkpath(setAside);
    ASSERT_TRUE(writeFile(setAside + "/memory.sqlite", "rows"));
    QDir().mkpath(dir.file("elsewhere"));
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), dir.file("Mivan-before-restore-2026-12-02-101500")));

    const BackupStore::Copies copies = store->copies();
    EXPECT_EQ(copies.backups, backuprun::list(dir.file("dest")));
    EXPECT_EQ(copies.backups.size(), 2);
    EXPECT_EQ(copies.beforeRestore, QStringList{setAside}) << "a link isn't a set-aside folder";

    // Paths it didn't list are left alone, even when asked for.
    BackupStore::Copies asked = copies;
    asked.backups << dir.file("dest/my notes.txt");
    asked.beforeRestore << data();
    QSignalSpy last(store.get(), &BackupStore::lastChanged);
    ASSERT_TRUE(store->deleteCopies(asked));
    EXPECT_TRUE(store->copies().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(setAside));
    EXPECT_EQ(readFile(dir.file("dest/my notes.txt")), "the user's");
    EXPECT_TRUE(QFileInfo(data()).isDir());
    EXPECT_TRUE(QFileInfo(dir.file("elsewhere")).isDir());
    // No backup is left: none is shown as the last one, and the next one is due.
    EXPECT_FALSE(store->last().isValid());
    EXPECT_EQ(last.count(), 1);
    EXPECT_FALSE(settings.contains("backup.last"));
    EXPECT_TRUE(store->isDue(now));
}

TEST_F(StoreFixture, PasswordChangeKeepsOldBackupsOnTheirOldPassword)
{
    auto store = makeStore();
    QDir().mkpath(dir.file("dest"));
    // The real set-up road: 600,000 iterations off the GUI thread.
    const auto setUp = await(store->setUp(dir.file("dest"), QStringLiteral("first password")));
    ASSERT_TRUE(setUp) << setUp.error().message().toStdString();
    EXPECT_EQ(store->folder(), dir.file("dest/Mivel Backups"));
    EXPECT_EQ(store->key()->iterations, 600000);
    EXPECT_EQ(modeOf(store->keyFile()), 0600u);
    const QStringList first = backuprun::list(store->folder());
    ASSERT_EQ(first.size(), 1);
    ASSERT_TRUE(await(store->setPassword(QStringLiteral("second password"))));
    now = now.addSecs(5);
    ASSERT_TRUE(await(store->backUpNow()));
    const QStringList both = backuprun::list(store->folder());
    ASSERT_EQ(both.size(), 2);
    EXPECT_TRUE(backupreader::key(first[0], QStringLiteral("first password")));
    EXPECT_EQ(backupreader::key(first[0], QStringLiteral("second password")).error(), BackupError::wrongPassword());
    EXPECT_TRUE(backupreader::key(both[0], QStringLiteral("second password")));
    EXPECT_EQ(BackupStore::backupFolderFor(dir.file("x/Mivel Backups")), dir.file("x/Mivel Backups"));
    EXPECT_EQ(BackupStore::backupFolderFor(dir.file("x/mivel backups")), dir.file("x/mivel backups/Mivel Backups"));
}

TEST_F(StoreFixture, Reminders)
{
    struct Case {
        const char *name;
        bool setUp;
        std::optional<qint64> lastDaysAgo;
        std::optional<qint64> firstSeenDaysAgo;
        std::optional<qint64> remindedDaysAgo;
        QString problem;
        QString title; // empty: no reminder
        QString body;
    };
    const QString connect = "Connect your backup disk, or choose another folder in Settings → Backup.";
    const QList<Case> cases{
        {"a week and a day", true, 8, 30, {}, {}, "Mivel hasn't backed up for a week", connect},
        {"with a problem", true, 8, 30, {}, "The disk is full.", "Mivel hasn't backed up for a week", "The disk is full."},
        {"six days", true, 6, 30, {}, {}, {}, {}},
        {"reminded two days ago", true, 8, 30, 2, {}, {}, {}},
        {"reminded four days ago", true, 8, 30, 4, {}, "Mivel hasn't backed up for a week", connect},
        {"not set up, seen four days ago", false, {}, 4, {}, {}, "Back up Mivel", {}},
        {"not set up, seen two days ago", false, {}, 2, {}, {}, {}, {}},
        {"not set up, never seen", false, {}, {}, {}, {}, {}, {}},
        // The first backup failed and none ever finished: reminded too.
        {"set up, never backed up", true, {}, 4, {}, "The backup folder isn't available (x). Is the disk connected?",
         "Mivel hasn't made a backup yet", "The backup folder isn't available (x). Is the disk connected?"},
        {"set up a day ago, never backed up", true, {}, 1, {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        for (const QString &k : settings.dictionary().keys())
            settings.remove(k);
        QFile::remove(data() + "/backup-key.json");
        notices.posted.clear();
        if (c.lastDaysAgo)
            settings.setValue("backup.last", kNow.addDays(-*c.lastDaysAgo));
        if (c.firstSeenDaysAgo)
            settings.setValue("backup.firstSeen", kNow.addDays(-*c.firstSeenDaysAgo));
        if (c.remindedDaysAgo)
            settings.setValue("backup.reminded", kNow.addDays(-*c.remindedDaysAgo));
        if (!c.problem.isEmpty())
            settings.setValue("backup.problem", c.problem);
        auto store = makeStore();
        if (c.setUp) {
            giveKey(*store);
            store->setFolder(dir.path());
        }
        store->remindIfStale(kNow);
        if (c.title.isEmpty()) {
            EXPECT_TRUE(notices.posted.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(notices.posted.size(), 1) << c.name;
        EXPECT_EQ(notices.posted[0].title, c.title) << c.name;
        if (!c.body.isEmpty())
            EXPECT_EQ(notices.posted[0].body, c.body) << c.name;
        EXPECT_EQ(settings.object("backup.reminded")->toDateTime(), kNow) << c.name;
    }
}

TEST_F(StoreFixture, StartInATestRunDoesNothing)
{
    QDir().mkpath(dir.file("Mivan-before-restore-2000-01-01-000000"));
    auto store = makeStore();
    store->start();
    store->start();
    EXPECT_FALSE(settings.contains("backup.firstSeen"));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Mivan-before-restore-2000-01-01-000000")));
}

TEST_F(StoreFixture, WakeFromSleepLooksAgainAtTheSchedule)
{
    QDir().mkpath(data());
    FakeSessionWatch session;
    BackupStore::Services s;
    s.dataFolder = data();
    s.notices = &notices;
    s.session = &session;
    s.now = [this] { return now; };
    BackupStore store(settings, s);
    ASSERT_TRUE(store.saveKey(quickKey()));
    QDir().mkpath(dir.file("dest"));
    store.setFolder(dir.file("dest"));
    store.start();
    EXPECT_TRUE(settings.contains("backup.firstSeen"));
    session.sleep(true);
    EXPECT_FALSE(store.running());
    session.sleep(false); // woke: due (never backed up), so a backup starts
    EXPECT_TRUE(store.running());
    QSignalSpy done(&store, &BackupStore::runningChanged);
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(backuprun::list(dir.file("dest")).size(), 1);
}

class RestoreFixture : public StoreFixture
{
protected:
    QString backup;

    void SetUp() override
    {
        // A backup of a data folder with files and settings.
        const QString source = dir.file("source");
        QDir().mkpath(source + "/chats");
        writeFile(source + "/chats/a.json", "restored chat");
        writeFile(source + "/facts.json", "[]");
        QDir().mkpath(dir.file("dest"));
        const QVariantMap carried{{"pro.briefHour", 6}, {"backup.folder", "/elsewhere"},
                                  {"settings.migratedFrom", "x"}, {"ext.enabled", true}, {"pro.autonomy", "act"},
                                  {"loginItem.configured", true}};
        const auto made = backuprun::make(source, dir.file("dest"), quickKey(), *settingsplist::encode(carried),
                                          kNow);
        ASSERT_TRUE(made);
        backup = *made;
        QDir().mkpath(data());
        writeFile(data() + "/facts.json", "old facts");
    }
};

TEST_F(RestoreFixture, StagesThenFinishesAtTheNextLaunch)
{
    auto store = makeStore();
    QSignalSpy progress(store.get(), &BackupStore::progressChanged);
    const auto summary = await(store->restore(backup, QStringLiteral("correct horse")));
    ASSERT_TRUE(summary) << summary.error().message().toStdString();
    EXPECT_EQ(summary->files, 2);
    EXPECT_TRUE(summary->settings);
    EXPECT_FALSE(store->restoring());
    EXPECT_EQ(store->progress(), 1.0);
    const QString staging = dir.file("Mivan-restore");
    EXPECT_EQ(readFile(staging + "/chats/a.json"), "restored chat");
    EXPECT_TRUE(QFileInfo::exists(staging + "/.mivel-settings.plist"));
    EXPECT_TRUE(QFileInfo::exists(staging + "/.mivel-restore-complete"));
    EXPECT_EQ(modeOf(staging + "/backup-key.json"), 0600u);
    EXPECT_EQ(BackupKey::fromJson(readFile(staging + "/backup-key.json")), quickKey());
    // The data folder is untouched until the launch.
    EXPECT_EQ(readFile(data() + "/facts.json"), "old facts");

    settings.setValue("backup.folder", "/here");
    settings.setValue("settings.migratedFrom", "mine");
    settings.setValue("only.here", 1);
    const QDateTime launch(QDate(2026, 12, 19), QTime(8, 30, 1));
    restorefinish::finishPendingRestore(data(), settings, launch);
    EXPECT_EQ(readFile(data() + "/facts.json"), "[]");
    EXPECT_EQ(readFile(data() + "/chats/a.json"), "restored chat");
    EXPECT_FALSE(QFileInfo::exists(data() + "/.mivel-restore-complete"));
    EXPECT_FALSE(QFileInfo::exists(data() + "/.mivel-settings.plist"));
    EXPECT_TRUE(QFileInfo::exists(data() + "/backup-key.json"));
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_EQ(readFile(dir.file("Mivan-before-restore-2026-12-19-083001/facts.json")), "old facts");
    EXPECT_EQ(settings.object("pro.briefHour")->toLongLong(), 6);
    EXPECT_EQ(settings.stringValue("backup.folder"), "/here");
    EXPECT_EQ(settings.stringValue("settings.migratedFrom"), "mine");
    EXPECT_EQ(settings.object("only.here")->toLongLong(), 1);
    // This computer's login item and the switches that let Mivel act and share are its own.
    EXPECT_FALSE(settings.contains("loginItem.configured"));
    EXPECT_FALSE(settings.contains("ext.enabled"));
    EXPECT_FALSE(settings.contains("pro.autonomy"));
    EXPECT_EQ(settings.object("backup.restoreHeldBack")->toStringList(), (QStringList{"ext.enabled", "pro.autonomy"}));
    EXPECT_EQ(settings.object("backup.restoredAt")->toDateTime(), launch);
    // The restored key is the store's after the restart.
    EXPECT_TRUE(makeStore()->hasPassword());
}

TEST_F(RestoreFixture, WrongPasswordAndLowSpaceLeaveAnEarlierStagingWhole)
{
    auto store = makeStore();
    ASSERT_TRUE(await(store->restore(backup, QStringLiteral("correct horse"))));
    const auto wrong = await(store->restore(backup, QStringLiteral("wrong")));
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().message(), "That password doesn't open this backup.");
    EXPECT_TRUE(QFileInfo::exists(dir.file("Mivan-restore/.mivel-restore-complete")));

    const qint64 size = QFileInfo(backup).size();
    EXPECT_TRUE(BackupStore::checkFreeSpace(backup, data(), [&](const QString &) { return std::optional(2 * size); }));
    const auto low = BackupStore::checkFreeSpace(backup, data(), [&](const QString &) { return std::optional(2 * size - 1); });
    ASSERT_FALSE(low);
    EXPECT_TRUE(low.error().message().startsWith("This backup is damaged and can't be restored (not enough free space"));
    EXPECT_TRUE(BackupStore::checkFreeSpace(backup, data(), [](const QString &) { return std::nullopt; }));
}

TEST_F(RestoreFixture, ASecondRestoreWhileOneRunsIsRefused)
{
    auto store = makeStore();
    auto first = store->restore(backup, QStringLiteral("correct horse"));
    EXPECT_TRUE(store->restoring());
    const auto second = await(store->restore(backup, QStringLiteral("correct horse")));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), BackupError::damaged("a restore is already running"));
    EXPECT_TRUE(await(std::move(first)));
    // And no backup starts while a restore unpacks.
    giveKey(*store);
    store->setFolder(dir.file("dest"));
    auto restoring = store->restore(backup, QStringLiteral("correct horse"));
    EXPECT_FALSE(await(store->backUpNow()));
    EXPECT_TRUE(await(std::move(restoring)));
}

TEST(FinishRestore, NothingOrIncompleteStaging)
{
    TempFolder dir;
    SettingsStore settings(dir.file("config"), QStringLiteral("d"));
    QDir().mkpath(dir.file("Mivan"));
    writeFile(dir.file("Mivan/a"), "keep");
    restorefinish::finishPendingRestore(dir.file("Mivan"), settings, kNow);
    EXPECT_TRUE(settings.dictionary().isEmpty());
    QDir().mkpath(dir.file("Mivan-restore"));
    writeFile(dir.file("Mivan-restore/a"), "half");
    restorefinish::finishPendingRestore(dir.file("Mivan"), settings, kNow);
    EXPECT_FALSE(QFileInfo::exists(dir.file("Mivan-restore")));
    EXPECT_EQ(readFile(dir.file("Mivan/a")), "keep");
    EXPECT_TRUE(settings.dictionary().isEmpty());
}

TEST(FinishRestore, AFailedSwapPutsTheOldFolderBackAndTriesAgainNextLaunch)
{
    TempFolder dir;
    SettingsStore settings(dir.file("config"), QStringLiteral("d"));
    QDir().mkpath(dir.file("parent/Mivan"));
    writeFile(dir.file("parent/Mivan/a"), "old");
    QDir().mkpath(dir.file("parent/Mivan-restore"));
    writeFile(dir.file("parent/Mivan-restore/.mivel-restore-complete"), "");
    writeFile(dir.file("parent/Mivan-restore/.mivel-settings.plist"), "not a plist");
    writeFile(dir.file("parent/Mivan-restore/a"), "new");
    // The set-aside name is taken by a folder with something in it: moving the data folder fails.
    const QString taken = dir.file("parent/Mivan-before-restore-" + QLocale::c().toString(kNow.toLocalTime(), "yyyy-MM-dd-HHmmss"));
    QDir().mkpath(taken);
    writeFile(taken + "/x", "x");
    restorefinish::finishPendingRestore(dir.file("parent/Mivan"), settings, kNow);
    EXPECT_EQ(readFile(dir.file("parent/Mivan/a")), "old");
    EXPECT_TRUE(settings.stringValue("backup.restoreError").startsWith("Couldn't finish the restore: "));
    EXPECT_FALSE(settings.contains("backup.restoredAt"));
    EXPECT_TRUE(QFileInfo::exists(dir.file("parent/Mivan-restore/.mivel-restore-complete")));
    restorefinish::finishPendingRestore(dir.file("parent/Mivan"), settings, kNow.addSecs(1));
    EXPECT_EQ(readFile(dir.file("parent/Mivan/a")), "new");
    EXPECT_FALSE(settings.contains("backup.restoreError"));
    EXPECT_TRUE(settings.contains("backup.restoredAt"));
}

TEST(FinishRestore, SetAsideFoldersGoAfterFourteenDays)
{
    TempFolder dir;
    QDir().mkpath(dir.file("Mivan"));
    const QDateTime now(QDate(2026, 12, 18), QTime(12, 0, 0));
    auto name = [](const QDateTime &t) { return "Mivan-before-restore-" + QLocale::c().toString(t, "yyyy-MM-dd-HHmmss"); };
    const QString thirteen = name(now.addDays(-13));
    const QString exactly = name(now.addSecs(-1209600));
    const QString older = name(now.addSecs(-1209601));
    for (const QString &n : {thirteen, exactly, older, QString("Mivan-before-restore-garbage"), QString("Other-2000-01-01-000000")})
        QDir().mkpath(dir.file(n));
    writeFile(dir.file(name(now.addDays(-30))), "a file of that name");
    restorefinish::pruneBeforeRestoreFolders(dir.file("Mivan"), now);
    EXPECT_TRUE(QFileInfo::exists(dir.file(thirteen)));
    EXPECT_TRUE(QFileInfo::exists(dir.file(exactly)));
    EXPECT_FALSE(QFileInfo::exists(dir.file(older)));
    EXPECT_FALSE(QFileInfo::exists(dir.file(name(now.addDays(-30)))));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Mivan-before-restore-garbage")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Other-2000-01-01-000000")));
}

TEST(Relaunch, WaitsForTheProcessThenStartsTheProgramGivenAsItsArgument)
{
    TempFolder dir;
    // A stand-in process to wait for, and a program path with a space.
    QProcess sleeper;
    sleeper.start("/bin/sleep", {"0.6"});
    ASSERT_TRUE(sleeper.waitForStarted());
    const QString program = dir.write("my app", "#!/bin/sh\ndate +%s.%N > \"$(dirname \"$0\")/started\"\n");
    ::chmod(QFile::encodeName(program).constData(), 0700);
    QProcess shell;
    shell.start("/bin/sh", {"-c", BackupStore::relaunchScript(sleeper.processId()), program});
    ASSERT_TRUE(shell.waitForStarted());
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(dir.file("started"))); // still waiting
    sleeper.waitForFinished();
    shell.waitForFinished(5000);
    EXPECT_TRUE(QFileInfo::exists(dir.file("started")));
}
