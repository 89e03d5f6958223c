// One backup run: what goes in and what stays out, database snapshots taken while another
// process writes, the destination's checks (an unmounted disk's mount point included), file
// names, listing and pruning with stray names, and the settings that travel.

#include "backup/backupreader.h"
#include "backup/backuprun.h"
#include "backup/settingsplist.h"
#include "backuptestutil.h"
#include "support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;

TEST(BackupRun, LeftOutNames)
{
    for (const char *out : {"mcp.sock", "undo.json", "diagnostics.txt", "backup-key.json", "memory.sqlite-wal",
                            "memory.sqlite", "understanding.sqlite-shm", "sub/.DS_Store", "trips.log", "x/y/old.log",
                            "Onboarding", "Onboarding/a.png", "a.locked-2026.json", "deep/b.locked-x", "f.partial",
                            ".mivel-settings.plist", "sub/.mivelthing"})
        EXPECT_TRUE(backuprun::isExcluded(QString::fromLatin1(out))) << out;
    for (const char *in : {"logs.json", "Onboarding.json", ".hidden", "sub/memory.sqlite.bak", "chats/a.json"})
        EXPECT_FALSE(backuprun::isExcluded(QString::fromLatin1(in))) << in;
}

TEST(BackupRun, DataFilesAreSortedAndSkipLinksAndLeftOutFolders)
{
    TempFolder dir;
    const QString data = dir.file("data");
    for (const char *name : {"chats/b.json", "Chats/a.json", "activity.json", "Onboarding/x.json", "sub/trips.log",
                             "undo.json", "sub/keep.txt", "old.log/inner.json"}) {
        QDir().mkpath(QFileInfo(data + "/" + name).absolutePath());
        writeFile(data + "/" + name, "x");
    }
    QFile::link(data + "/activity.json", data + "/link.json");
    QDir().mkpath(data + "/empty");
    QStringList relative;
    for (const auto &[path, rel] : backuprun::dataFiles(data))
        relative << rel;
    EXPECT_EQ(relative, (QStringList{"Chats/a.json", "activity.json", "chats/b.json", "sub/keep.txt"}));
}

TEST(BackupRun, NamesListingAndPruning)
{
    TempFolder dir;
    const QDateTime date(QDate(2026, 3, 5), QTime(9, 4, 7));
    EXPECT_EQ(backuprun::fileName(date), "Mivel Backup 2026-03-05 090407.mivelbackup");
    for (const char *name : {"Mivel Backup 2026-01-01 000000.mivelbackup", "Mivel Backup 2026-01-02 000000.mivelbackup",
                             "Mivel Backup 2026-01-03 000000.mivelbackup", "Mivel Backup 2026-01-04 000000.mivelbackup",
                             "Mivel Backup 2026-01-05 000000.mivelbackup", "Mivel Backup notes.mivelbackup",
                             "Mivel Backup zzz.mivelbackup", "mivel backup 2026-01-09 000000.mivelbackup",
                             "Mivel Backup 2026-01-09 000000.mivelbackup.partial"})
        writeFile(dir.file(name), "x");
    QStringList names;
    for (const QString &p : backuprun::list(dir.path()))
        names << QFileInfo(p).fileName();
    // Stray names never count as the newest backup.
    EXPECT_EQ(names.first(), "Mivel Backup 2026-01-05 000000.mivelbackup");
    EXPECT_EQ(names.size(), 5);
    backuprun::prune(dir.path(), 3);
    EXPECT_EQ(backuprun::list(dir.path()).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(dir.file("Mivel Backup 2026-01-02 000000.mivelbackup")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Mivel Backup 2026-01-03 000000.mivelbackup")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Mivel Backup notes.mivelbackup")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Mivel Backup 2026-01-09 000000.mivelbackup.partial")));
    backuprun::prune(dir.path(), 0);
    EXPECT_EQ(backuprun::list(dir.path()).size(), 1);
}

TEST(BackupRun, SettingsThatTravel)
{
    for (const char *stays : {"backup.folder", "NSWindow Frame", "AppleLanguages", "settings.migratedFrom",
                              "loginItem.configured"})
        EXPECT_FALSE(backuprun::keepsSetting(QString::fromLatin1(stays))) << stays;
    for (const char *travels : {"nsThing", "settings.migrated", "pro.briefHour", "engine.selected", "ext.enabled"})
        EXPECT_TRUE(backuprun::keepsSetting(QString::fromLatin1(travels))) << travels;
}

TEST(BackupRun, SettingsPlistRoundTripsAndReadsWithRealTools)
{
    TempFolder dir;
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1767225600250, Qt::UTC);
    const QVariantMap settings{{"b", true},
                               {"i", qint64(-42)},
                               {"big", qint64(1) << 40},
                               {"r", 2.5},
                               {"s", QStringLiteral("héllo")},
                               {"d", when},
                               {"data", QByteArray("\x00\x01", 2)},
                               {"list", QVariantList{1, "two"}},
                               {"map", QVariantMap{{"k", false}}}};
    const auto bytes = settingsplist::encode(settings);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("bplist00"));
    const auto back = settingsplist::decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value("b"), QVariant(true));
    EXPECT_EQ(back->value("i").toLongLong(), -42);
    EXPECT_EQ(back->value("big").toLongLong(), qint64(1) << 40);
    EXPECT_EQ(back->value("r").toDouble(), 2.5);
    EXPECT_EQ(back->value("s").toString(), QStringLiteral("héllo"));
    EXPECT_EQ(back->value("d").toDateTime().toMSecsSinceEpoch(), when.toMSecsSinceEpoch());
    EXPECT_EQ(back->value("data").toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(back->value("list").toList().size(), 2);
    EXPECT_EQ(back->value("map").toMap().value("k"), QVariant(false));
    EXPECT_FALSE(settingsplist::decode("not a plist"));

    // Python's plistlib reads the same values (dates as UTC, negative numbers signed).
    const QString file = dir.write("s.plist", *bytes);
    const Ran py = run("python3", {"-c",
                                   "import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                   "print(d['i'], d['big'], d['s'], d['d'].isoformat(), d['b'], d['data'].hex(), d['list'], d['map'])",
                                   file});
    ASSERT_EQ(py.code, 0) << py.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(py.out).trimmed(),
              QStringLiteral("-42 1099511627776 héllo 2026-01-01T00:00:00.250000 True 0001 [1, 'two'] {'k': False}"));
    // And a list Python writes is read by us, also with a root that is not a dictionary refused.
    const Ran made = run("python3", {"-c",
                                     "import plistlib,sys,datetime; open(sys.argv[1],'wb').write(plistlib.dumps({'pro.briefHour': 7, "
                                     "'when': datetime.datetime(2020,1,2,3,4,5)}, fmt=plistlib.FMT_BINARY)); "
                                     "open(sys.argv[2],'wb').write(plistlib.dumps([1], fmt=plistlib.FMT_BINARY))",
                                     dir.file("py.plist"), dir.file("array.plist")});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const auto theirs = settingsplist::decode(readFile(dir.file("py.plist")));
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->value("pro.briefHour").toLongLong(), 7);
    EXPECT_EQ(theirs->value("when").toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_FALSE(settingsplist::decode(readFile(dir.file("array.plist"))));
    // plistutil (libplist-utils) turns ours into XML.
    const Ran util = run("plistutil", {"-i", file, "-o", "-"});
    if (util.code == 0)
        EXPECT_TRUE(util.out.contains("<key>s</key>"));
}

TEST(BackupRun, SnapshotWhileAnotherProcessWritesAndAQuotedPath)
{
    TempFolder dir;
    const QString db = dir.file("memory.sqlite");
    const Ran create = run("python3", {"-c",
                                       "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('pragma journal_mode=wal'); "
                                       "c.execute('create table t(x)'); c.executemany('insert into t values(?)', [(i,) for i in range(5000)]); c.commit()",
                                       db});
    ASSERT_EQ(create.code, 0) << create.err.toStdString();
    QProcess writer;
    writer.start("python3", {"-c",
                             "import sqlite3,sys,time; c=sqlite3.connect(sys.argv[1], timeout=5)\n"
                             "end=time.time()+1.5\n"
                             "while time.time()<end:\n"
                             "  c.executemany('insert into t values(?)', [(i,) for i in range(200)]); c.commit()\n",
                             db});
    ASSERT_TRUE(writer.waitForStarted());
    QThread::msleep(200);
    QDir().mkpath(dir.file("it's here"));
    const QString copy = dir.file("it's here/memory.sqlite");
    const auto snap = backuprun::snapshotDatabase(db, copy);
    writer.waitForFinished(10000);
    ASSERT_TRUE(snap) << snap.error().message().toStdString();
    sqlite3 *c = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &c, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(c, "pragma integrity_check", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)), "ok");
    sqlite3_finalize(s);
    sqlite3_prepare_v2(c, "select count(*) % 200 from t", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 0); // whole transactions only
    sqlite3_finalize(s);
    sqlite3_close(c);
    EXPECT_EQ(backuprun::snapshotDatabase(dir.file("missing.sqlite"), dir.file("x")).error(),
              BackupError::damaged("memory couldn't be opened"));
}

TEST(BackupRun, DestinationMustBeThereAndMounted)
{
    TempFolder dir;
    writeFile(dir.file("a-file"), "x");
    EXPECT_FALSE(backuprun::destinationAvailable(dir.file("missing")));
    EXPECT_FALSE(backuprun::destinationAvailable(dir.file("a-file")));
    EXPECT_TRUE(backuprun::destinationAvailable(dir.path()));
    // A disk's mount point that nothing is mounted on: a plain folder on the same device as its parent.
    QDir().mkpath(dir.file("media/USBDISK/Mivel Backups"));
    EXPECT_FALSE(backuprun::destinationAvailable(dir.file("media/USBDISK/Mivel Backups"), {dir.file("media")}));
    // A mounted one: /dev/shm is its own file system below /dev.
    if (QFileInfo(QStringLiteral("/dev/shm")).isDir())
        EXPECT_TRUE(backuprun::destinationAvailable(QStringLiteral("/dev/shm"), {QStringLiteral("/dev")}));

    const auto made = backuprun::make(dir.path(), dir.file("media/USBDISK/Mivel Backups"), quickKey(), {},
                                      QDateTime::currentDateTime(), {{dir.file("media")}});
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().message(), "The backup folder isn't available (" + dir.file("media/USBDISK/Mivel Backups")
                                          + "). Is the disk connected?");
    EXPECT_TRUE(QDir(dir.file("media/USBDISK/Mivel Backups")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(backuprun::snapshotsFolder(dir.path())));

    // A link to the unmounted mount point, or to a folder on it, is judged where it leads.
    ASSERT_TRUE(QFile::link(dir.file("media/USBDISK/Mivel Backups"), dir.file("Backups link")));
    ASSERT_TRUE(QFile::link(dir.file("media/USBDISK"), dir.file("disk link")));
    EXPECT_FALSE(backuprun::destinationAvailable(dir.file("Backups link"), {dir.file("media")}));
    EXPECT_FALSE(backuprun::destinationAvailable(dir.file("disk link/Mivel Backups"), {dir.file("media")}));
    // So is a media root reached through a link.
    ASSERT_TRUE(QFile::link(dir.file("media"), dir.file("media link")));
    EXPECT_FALSE(backuprun::destinationAvailable(dir.file("media/USBDISK/Mivel Backups"), {dir.file("media link")}));
    EXPECT_TRUE(backuprun::destinationAvailable(dir.file("media"), {dir.file("media link")}));
}

// The databases' snapshots are unencrypted copies: they are made in an owner-only folder in
// the data folder, never in the shared temporary folder, and what a run that never finished
// left there goes at the next start.
TEST(BackupRun, SnapshotsStayInThePrivateDataFolder)
{
    TempFolder dir;
    const QString data = dir.file("data");
    QDir().mkpath(data);
    ASSERT_EQ(run("python3", {"-c", "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('create table t(x)'); c.commit()",
                              data + "/memory.sqlite"})
                  .code,
              0);
    QDir().mkpath(dir.file("dest"));
    QDir().mkpath(dir.file("shared-tmp"));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.file("shared-tmp")));
    FolderWatch shared(dir.file("shared-tmp"), IN_CREATE | IN_MOVED_TO);
    FolderWatch inData(data, IN_CREATE);
    ASSERT_TRUE(shared.ok() && inData.ok());
    const auto made = backuprun::make(data, dir.file("dest"), quickKey(), {}, QDateTime::currentDateTime());
    qputenv("TMPDIR", oldTmp);
    ASSERT_TRUE(made) << made.error().message().toStdString();
    EXPECT_TRUE(shared.events().isEmpty()) << "something was made in the shared temporary folder";
    QStringList madeInData;
    for (const FolderWatch::Event &event : inData.events())
        madeInData << event.name;
    EXPECT_EQ(madeInData, QStringList{".mivel-snapshots"});
    EXPECT_FALSE(QFileInfo::exists(backuprun::snapshotsFolder(data))) << "gone once the backup is made";
    EXPECT_TRUE(backuprun::isExcluded(".mivel-snapshots/x/memory.sqlite"));

    // A snapshot left by a run that stopped with Mivel, and one behind a link: gone at start,
    // the link's target untouched.
    QDir().mkpath(backuprun::snapshotsFolder(data) + "/1234");
    ASSERT_TRUE(writeFile(backuprun::snapshotsFolder(data) + "/1234/memory.sqlite", "a copy"));
    backuprun::removeLeftoverSnapshots(data);
    EXPECT_FALSE(QFileInfo::exists(backuprun::snapshotsFolder(data)));
    QDir().mkpath(dir.file("elsewhere"));
    ASSERT_TRUE(writeFile(dir.file("elsewhere/keep.txt"), "kept"));
    ASSERT_TRUE(QFile::link(dir.file("elsewhere"), backuprun::snapshotsFolder(data)));
    backuprun::removeLeftoverSnapshots(data);
    EXPECT_FALSE(QFileInfo(backuprun::snapshotsFolder(data)).isSymLink());
    EXPECT_EQ(readFile(dir.file("elsewhere/keep.txt")), "kept");
}

TEST(BackupRun, MakeWritesEverythingOnceAndCleansUpAfterFailure)
{
    TempFolder dir;
    const QString data = dir.file("data");
    QDir().mkpath(data + "/chats");
    writeFile(data + "/chats/a.json", "chat");
    writeFile(data + "/backup-key.json", "secret");
    writeFile(data + "/undo.json", "u");
    ASSERT_EQ(run("python3", {"-c", "import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute('create table t(x)'); c.commit()",
                              data + "/memory.sqlite"})
                  .code,
              0);
    writeFile(data + "/memory.sqlite-wal", "");
    QDir().mkpath(dir.file("dest"));
    const QDateTime date = QDateTime::currentDateTime();
    const auto made = backuprun::make(data, dir.file("dest"), quickKey(), "SETTINGS", date, {});
    ASSERT_TRUE(made) << made.error().message().toStdString();
    EXPECT_EQ(QFileInfo(*made).fileName(), backuprun::fileName(date));
    EXPECT_FALSE(QFileInfo::exists(backuprun::snapshotsFolder(data))); // the work folder went
    backupreader::UnpackOptions options;
    options.settingsDestination = dir.file("settings.plist");
    const auto summary = backupreader::unpack(*made, quickKey(), dir.file("out"), options);
    ASSERT_TRUE(summary) << summary.error().message().toStdString();
    EXPECT_EQ(summary->files, 2);
    QStringList unpacked;
    QDirIterator it(dir.file("out"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        unpacked << QDir(dir.file("out")).relativeFilePath(it.next());
    unpacked.sort();
    EXPECT_EQ(unpacked, (QStringList{"chats/a.json", "memory.sqlite"}));
    EXPECT_EQ(readFile(dir.file("settings.plist")), "SETTINGS");

    // Settings larger than a record holds: refused, nothing left behind.
    const auto tooBig = backuprun::make(data, dir.file("dest"), quickKey(), QByteArray(5 << 20, 'x'),
                                        date.addSecs(1), {});
    ASSERT_FALSE(tooBig);
    EXPECT_TRUE(tooBig.error().message().startsWith("Mivel's settings are too large to back up"));
    EXPECT_EQ(QDir(dir.file("dest")).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(backuprun::snapshotsFolder(data)));

    // Stopped (the app quits): nothing half-written stays.
    const std::atomic<bool> stop{true};
    backuprun::Options stopped{};
    stopped.stop = &stop;
    const auto halted = backuprun::make(data, dir.file("dest"), quickKey(), {}, date.addSecs(2), stopped);
    ASSERT_FALSE(halted);
    EXPECT_EQ(halted.error().message(), "The backup was stopped.");
    EXPECT_EQ(QDir(dir.file("dest")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}
