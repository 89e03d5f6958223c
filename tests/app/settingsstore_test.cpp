#include "app/settingsstore.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mivel;

TEST(SettingsStore, ValuesKeepTheirTypesAcrossARestart)
{
    test::TempFolder tmp;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    {
        SettingsStore store(tmp.path(), QStringLiteral("d"));
        store.setValue(QStringLiteral("voice.enabled"), false);
        store.setValue(QStringLiteral("snap.enabled"), true);
        store.setValue(QStringLiteral("pro.briefHour"), 7);
        store.setValue(QStringLiteral("ratio"), 0.25);
        store.setValue(QStringLiteral("engine.selected"), QStringLiteral("ollama"));
        store.setValue(QStringLiteral("when"), when);
        store.setValue(QStringLiteral("list"), QVariantList{1, QStringLiteral("x")});
    }
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    EXPECT_EQ(store.object(QStringLiteral("voice.enabled"))->typeId(), QMetaType::Bool);
    EXPECT_FALSE(store.boolValue(QStringLiteral("voice.enabled")));
    EXPECT_FALSE(storedFlag(QStringLiteral("voice.enabled"), store)); // a switch written off stays off
    EXPECT_TRUE(storedFlag(QStringLiteral("never.written"), store));
    EXPECT_TRUE(store.boolValue(QStringLiteral("snap.enabled")));
    EXPECT_EQ(store.object(QStringLiteral("pro.briefHour"))->toInt(), 7);
    EXPECT_DOUBLE_EQ(store.doubleValue(QStringLiteral("ratio")), 0.25);
    EXPECT_EQ(store.stringValue(QStringLiteral("engine.selected")), QStringLiteral("ollama"));
    EXPECT_EQ(store.object(QStringLiteral("when"))->toDateTime(), when);
    EXPECT_EQ(store.object(QStringLiteral("list"))->toList().size(), 2);
    EXPECT_FALSE(store.object(QStringLiteral("absent")).has_value());
}

// A writer killed mid-write leaves the settings' lock file; the next start removes it, never a
// lock a live process holds.
TEST(SettingsStore, AKilledWritersLockIsRemovedAtTheNextStart)
{
    test::TempFolder folder;
    const QString lockPath = folder.file(QStringLiteral("test.json.lock"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(lockPath);
        ::_exit(lock.lock() ? 0 : 1); // ends without letting go, as a killed process does
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(lockPath));
    {
        SettingsStore store(folder.path(), QStringLiteral("test"));
        EXPECT_FALSE(QFile::exists(lockPath)) << "the dead writer's lock is still there";
    }

    QLockFile held(lockPath);
    ASSERT_TRUE(held.lock());
    SettingsStore store(folder.path(), QStringLiteral("test"));
    EXPECT_TRUE(QFile::exists(lockPath)) << "a live holder's lock was taken away";
}

// Process numbers are reused: a lock whose number now belongs to a process that started after
// the lock was written, with the same program name, looks held to Qt's own check for its first
// 30 seconds (and every save would wait on it). So does a lock its writer never got to fill.
TEST(SettingsStore, ALockWhoseNumberWasReusedOrLeftEmptyIsRemoved)
{
    test::TempFolder folder;
    const QString lockPath = folder.file(QStringLiteral("test.json.lock"));
    // A live process, started after the lock: the holder Qt will take the lock's number for.
    QProcess later;
    later.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(later.waitForStarted());
    const auto writeLock = [&](const QByteArray &text, int secondsAgo) {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(text);
        lock.close();
        if (secondsAgo == 0)
            return;
        const timespec times[2] = {{std::time(nullptr) - secondsAgo, 0}, {std::time(nullptr) - secondsAgo, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(lockPath).constData(), times, 0), 0);
    };
    writeLock(QByteArray::number(later.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n", 5);
    {
        QLockFile probe(lockPath);
        ASSERT_FALSE(probe.tryLock(0)) << "Qt's own check already takes this lock: the case isn't shown";
    }
    {
        SettingsStore store(folder.path(), QStringLiteral("test"));
        EXPECT_FALSE(QFile::exists(lockPath)) << "a lock naming a process that started after it is still there";
    }
    // The same process, written after it started: a live holder, kept.
    writeLock(QByteArray::number(later.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n", 0);
    {
        SettingsStore store(folder.path(), QStringLiteral("test"));
        EXPECT_TRUE(QFile::exists(lockPath)) << "a live holder's lock was taken away";
    }
    // Empty: its writer was killed between making it and writing its number.
    writeLock(QByteArray(), 5);
    {
        SettingsStore store(folder.path(), QStringLiteral("test"));
        EXPECT_FALSE(QFile::exists(lockPath)) << "an empty lock is still there";
    }
    later.kill();
    later.waitForFinished();
}

TEST(SettingsStore, ChangeSignalOnlyForRealChanges)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    int changes = 0;
    QObject::connect(&store, &SettingsStore::changed, [&] { ++changes; });
    store.setValue(QStringLiteral("k"), 1);
    store.setValue(QStringLiteral("k"), 1);
    store.remove(QStringLiteral("k"));
    store.remove(QStringLiteral("k"));
    EXPECT_EQ(changes, 2);
}

// The same value written with another type replaces the stored one: a flag kept as a number or
// a text becomes a Boolean the first time a switch writes it, and stays one after a restart.
TEST(SettingsStore, AValueOfAnotherTypeIsAChangeEvenWhenQtCallsItEqual)
{
    test::TempFolder tmp;
    {
        SettingsStore store(tmp.path(), QStringLiteral("d"));
        store.setValue(QStringLiteral("number"), 0);
        store.setValue(QStringLiteral("text"), QStringLiteral("true"));
        int changes = 0;
        QObject::connect(&store, &SettingsStore::changed, [&] { ++changes; });
        store.setValue(QStringLiteral("number"), false);
        store.setValue(QStringLiteral("text"), true);
        EXPECT_EQ(changes, 2);
    }
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    for (const char *key : {"number", "text"}) {
        ASSERT_TRUE(store.object(QString::fromLatin1(key)).has_value()) << key;
        EXPECT_EQ(store.object(QString::fromLatin1(key))->typeId(), QMetaType::Bool) << key;
    }
    EXPECT_FALSE(store.storedBool(QStringLiteral("number"), true));
    EXPECT_TRUE(store.storedBool(QStringLiteral("text"), false));
}

TEST(SettingsStore, BrokenFileReadsAsEmptyWithoutCrashing)
{
    test::TempFolder tmp;
    tmp.write(QStringLiteral("d.json"), "{not json");
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    EXPECT_FALSE(store.contains(QStringLiteral("x")));
}

// A config folder that can't take the file: every change is still there to read, the failure
// is said once (signal and writeError) and no later change says it again.
TEST(SettingsStore, AFailedWriteIsToldOnceAndTheValuesStayInMemory)
{
    struct Case {
        const char *name;
        std::function<QString(const test::TempFolder &)> breakFolder; // the config folder to use
    };
    const Case cases[] = {
        {"a folder where the file goes",
         [](const test::TempFolder &tmp) {
             QDir().mkpath(tmp.file(QStringLiteral("config/d.json")));
             return tmp.file(QStringLiteral("config"));
         }},
        {"a plain file where the folder goes",
         [](const test::TempFolder &tmp) {
             tmp.write(QStringLiteral("config"), "not a folder");
             return tmp.file(QStringLiteral("config"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder tmp;
        SettingsStore store(c.breakFolder(tmp), QStringLiteral("d"));
        QSignalSpy failed(&store, &SettingsStore::writeFailed);
        EXPECT_TRUE(store.writeError().isEmpty());
        store.setValue(QStringLiteral("onboarding.name"), QStringLiteral("Ada"));
        ASSERT_EQ(failed.size(), 1);
        const QString message = failed.first().first().toString();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Mivel couldn't save its settings"))) << message.toStdString();
        EXPECT_EQ(store.writeError(), message);
        store.setValue(QStringLiteral("onboarding.done"), true);
        store.remove(QStringLiteral("never.set"));
        store.remove(QStringLiteral("onboarding.name"));
        store.setValue(QStringLiteral("onboarding.name"), QStringLiteral("Ada L."));
        store.sync();
        EXPECT_EQ(failed.size(), 1) << "told once";
        EXPECT_EQ(store.stringValue(QStringLiteral("onboarding.name")), QStringLiteral("Ada L."));
        EXPECT_TRUE(store.boolValue(QStringLiteral("onboarding.done")));
    }
    // A folder that takes the file says nothing.
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    QSignalSpy failed(&store, &SettingsStore::writeFailed);
    store.setValue(QStringLiteral("k"), 1);
    store.remove(QStringLiteral("k"));
    EXPECT_EQ(failed.size(), 0);
    EXPECT_TRUE(store.writeError().isEmpty());
}

// Once the folder takes the file again (space freed, the blocking folder gone), the next change
// writes every value kept meanwhile and the failure is over: writeError() is empty again, so a
// caller that checks it after a change no longer reports a saved change as lost, and a new
// failure is told again.
TEST(SettingsStore, WritesAgainOnceTheFolderTakesTheFile)
{
    test::TempFolder tmp;
    const QString folder = tmp.file(QStringLiteral("config"));
    QDir().mkpath(folder + QStringLiteral("/d.json")); // a folder where the file goes
    SettingsStore store(folder, QStringLiteral("d"));
    QSignalSpy failed(&store, &SettingsStore::writeFailed);
    store.setValue(QStringLiteral("name"), QStringLiteral("Ada"));
    store.setValue(QStringLiteral("budget"), 120);
    ASSERT_EQ(failed.size(), 1);

    ASSERT_TRUE(QDir(folder + QStringLiteral("/d.json")).removeRecursively());
    store.setValue(QStringLiteral("done"), true);
    EXPECT_TRUE(store.writeError().isEmpty()) << store.writeError().toStdString();
    {
        SettingsStore reread(folder, QStringLiteral("d"));
        EXPECT_EQ(reread.stringValue(QStringLiteral("name")), QStringLiteral("Ada"));
        EXPECT_EQ(reread.doubleValue(QStringLiteral("budget")), 120);
        EXPECT_TRUE(reread.boolValue(QStringLiteral("done")));
    }
    store.remove(QStringLiteral("budget"));
    EXPECT_FALSE(SettingsStore(folder, QStringLiteral("d")).contains(QStringLiteral("budget")));

    // Broken again: told again.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/d.json")));
    QDir().mkpath(folder + QStringLiteral("/d.json"));
    store.setValue(QStringLiteral("name"), QStringLiteral("Ada L."));
    EXPECT_EQ(failed.size(), 2);
    EXPECT_FALSE(store.writeError().isEmpty());
}

// A write the disk can't take whole (here: a file-size limit, as on a full disk) is a failure,
// and the file keeps the settings it had: the next start still reads them.
TEST(SettingsStore, AWriteTheDiskCantTakeWholeKeepsTheLastGoodFile)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    store.setValue(QStringLiteral("name"), QStringLiteral("Ada"));
    ASSERT_TRUE(store.writeError().isEmpty());
    {
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const rlimit small{4096, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        store.setValue(QStringLiteral("notes"), QString(10000, QLatin1Char('n')));
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_FALSE(store.writeError().isEmpty()) << "a write cut short was reported as saved";
    {
        SettingsStore reread(tmp.path(), QStringLiteral("d"));
        EXPECT_EQ(reread.stringValue(QStringLiteral("name")), QStringLiteral("Ada"));
    }
    store.setValue(QStringLiteral("done"), true);
    EXPECT_TRUE(store.writeError().isEmpty());
    SettingsStore reread(tmp.path(), QStringLiteral("d"));
    EXPECT_EQ(reread.stringValue(QStringLiteral("notes")).size(), 10000);
}

// A file that doesn't read is set aside whole before anything is written over it.
TEST(SettingsStore, ADamagedFileIsSetAsideNotWrittenOver)
{
    test::TempFolder tmp;
    const QByteArray damaged = "{\"name\": \"Ada\", \"budget";
    tmp.write(QStringLiteral("d.json"), damaged);
    SettingsStore store(tmp.path(), QStringLiteral("d"));
    store.setValue(QStringLiteral("done"), true);
    EXPECT_TRUE(store.writeError().isEmpty());
    const QStringList aside = QDir(tmp.path()).entryList({QStringLiteral("d.unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << QDir(tmp.path()).entryList(QDir::Files).join(u' ').toStdString();
    QFile kept(tmp.file(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_TRUE(SettingsStore(tmp.path(), QStringLiteral("d")).boolValue(QStringLiteral("done")));
}

TEST(MigrateSettings, CopiesMissingKeysOnceAndMarksIt)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("com.daliq.mivan.assistant"));
    store.setValue(QStringLiteral("kept"), QStringLiteral("current"));
    const QVariantMap old{{QStringLiteral("kept"), QStringLiteral("old")}, {QStringLiteral("new"), 3}};
    const QString bundle = QStringLiteral("com.daliq.mivan.assistant");

    EXPECT_EQ(migrateSettings(old, store, bundle), 1);
    EXPECT_EQ(store.stringValue(QStringLiteral("kept")), QStringLiteral("current"));
    EXPECT_EQ(store.object(QStringLiteral("new"))->toInt(), 3);
    EXPECT_EQ(store.stringValue(QStringLiteral("settings.migratedFrom")), QStringLiteral("com.mivan.assistant"));

    const QVariantMap changedOld{{QStringLiteral("later"), 1}};
    EXPECT_EQ(migrateSettings(changedOld, store, bundle), 0);
    EXPECT_FALSE(store.contains(QStringLiteral("later")));
}

TEST(MigrateSettings, NothingUnderTheOldIdentifierAndMarkerEvenWhenEmpty)
{
    test::TempFolder tmp;
    SettingsStore store(tmp.path(), QStringLiteral("b"));
    EXPECT_EQ(migrateSettings(QVariantMap{{QStringLiteral("a"), 1}}, store, QStringLiteral("com.mivan.assistant")), 0);
    EXPECT_FALSE(store.contains(QStringLiteral("settings.migratedFrom")));
    EXPECT_EQ(migrateSettings(QVariantMap{{QStringLiteral("a"), 1}}, store, std::nullopt), 0);

    EXPECT_EQ(migrateSettings(std::nullopt, store, QStringLiteral("b")), 0);
    EXPECT_TRUE(store.contains(QStringLiteral("settings.migratedFrom")));
}
