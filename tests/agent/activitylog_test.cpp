// The activity log: newest 1000 entries in "activity.json", a bad file set aside rather than
// overwritten, and overlapping adds from several threads all landing in the file.
#include "agent/chat/activitylog.h"
#include "app/jsoncodec.h"
#include "support/testenv.h"

#include <QDir>
#include <QMutex>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace mivel;
using namespace mivel::test;

namespace {

ActivityLog::Entry entry(int n, const QDateTime &date = QDateTime::currentDateTimeUtc())
{
    ActivityLog::Entry e;
    e.id = QUuid::createUuid();
    e.date = date;
    e.tool = QStringLiteral("trash_files");
    e.title = QStringLiteral("Entry %1").arg(n);
    e.detail = QStringLiteral("detail");
    e.origin = QStringLiteral("Chat");
    e.ok = true;
    e.undoIDs = {QUuid::createUuid()};
    return e;
}

QByteArray fileWith(int count)
{
    QList<ActivityLog::Entry> entries;
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (int i = 0; i < count; ++i)
        entries << entry(i, base.addSecs(i));
    return *json::encode(entries);
}

QJsonArray readArray(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).array();
}

} // namespace

TEST(ActivityLogs, KeepsTheNewestThousand)
{
    ActivityLog log(std::nullopt);
    for (int i = 0; i < 999; ++i)
        log.add(entry(i));
    log.add(entry(999));
    EXPECT_EQ(log.entries().size(), 1000);
    log.add(entry(1000));
    const QList<ActivityLog::Entry> entries = log.entries();
    EXPECT_EQ(entries.size(), 1000);
    EXPECT_EQ(entries.first().title, QStringLiteral("Entry 1"));
    EXPECT_EQ(entries.last().title, QStringLiteral("Entry 1000"));
}

TEST(ActivityLogs, ALargerFileLoadsWholeAndTheNextAddTrimsIt)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("activity.json"), fileWith(1500));
    ActivityLog log(path);
    EXPECT_EQ(log.entries().size(), 1500);
    log.add(entry(1500));
    EXPECT_EQ(log.entries().size(), 1000);
    ASSERT_TRUE(log.flush());
    const QJsonArray saved = readArray(path);
    ASSERT_EQ(saved.size(), 1000);
    EXPECT_EQ(saved.last().toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Entry 1500"));
    EXPECT_EQ(saved.first().toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Entry 501"));
}

TEST(ActivityLogs, TheFileHoldsEveryKeyInItsForm)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("activity.json"));
    ActivityLog log(path);
    ActivityLog::Entry e = entry(1, QDateTime::fromMSecsSinceEpoch(1'700'000'000'250, Qt::UTC));
    e.ok = false;
    log.add(e);
    ASSERT_TRUE(log.flush());
    const QJsonObject object = readArray(path).first().toObject();
    EXPECT_EQ(object.keys().size(), 8);
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), e.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("date")).toDouble(), 1'700'000'000.25);
    EXPECT_EQ(object.value(QStringLiteral("ok")), QJsonValue(false));
    EXPECT_EQ(object.value(QStringLiteral("undoIDs")).toArray().first().toString(),
              e.undoIDs.first().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST(ActivityLogs, AnUndecodableFileIsSetAsideNotOverwritten)
{
    TempFolder folder;
    QByteArray broken = fileWith(3);
    broken.replace("\"undoIDs\"", "\"undoIds\""); // one key misspelt makes the file unreadable
    const QString path = folder.write(QStringLiteral("activity.json"), broken);
    ActivityLog log(path);
    EXPECT_TRUE(log.entries().isEmpty());
    log.add(entry(7));
    ASSERT_TRUE(log.flush());
    EXPECT_EQ(readArray(path).size(), 1);

    const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("activity.unreadable-*.json")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.file(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
}

TEST(ActivityLogs, ALogWithoutAFileWritesNothing)
{
    TempFolder folder;
    ActivityLog log(std::nullopt);
    log.add(entry(1));
    EXPECT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(ActivityLogs, RecentGivesNewestFirstFromTheDate)
{
    ActivityLog log(std::nullopt);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    log.add(entry(1, t));
    log.add(entry(2, t)); // same date: the later add comes first
    log.add(entry(3, t.addSecs(60)));
    EXPECT_TRUE(log.recent(t.addSecs(3600)).isEmpty());
    QStringList titles;
    for (const auto &e : log.recent(t.addYears(-50)))
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Entry 3"), QStringLiteral("Entry 2"), QStringLiteral("Entry 1")}));
    EXPECT_EQ(log.recent(t.addSecs(1)).size(), 1);
}

TEST(ActivityLogs, OverlappingAddsFromSeveralThreadsAllReachTheFile)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("activity.json"));
    ActivityLog log(path);
    std::atomic<int> changes = 0;
    log.setOnChange([&changes] { ++changes; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 50; ++i)
                log.add(entry(t * 100 + i));
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(changes.load(), 200);
    ASSERT_TRUE(log.flush());
    EXPECT_EQ(readArray(path).size(), 200);
    EXPECT_EQ(ActivityLog(path).entries(), log.entries());
}

TEST(ActivityLogs, AnEntryWithoutADateStillSaves)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("activity.json"));
    ActivityLog log(path);
    ActivityLog::Entry bad = entry(1);
    bad.date = QDateTime();
    log.add(bad);
    log.add(entry(2));
    ASSERT_TRUE(log.flush());
    EXPECT_EQ(readArray(path).size(), 2);
}

TEST(ActivityLogs, EverythingAddedReachesTheFileWhenTheLogEnds)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("activity.json"));
    QList<ActivityLog::Entry> added;
    {
        ActivityLog log(path);
        for (int i = 0; i < 1200; ++i)
            log.add(entry(i));
        added = log.entries();
    } // no flush: the log's end writes what is still pending
    EXPECT_EQ(ActivityLog(path).entries(), added);
    EXPECT_EQ(readArray(path).last().toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Entry 1199"));
}

TEST(ActivityLogs, AFailedWriteKeepsTheEntriesAndIsAnnouncedOnce)
{
    TempFolder folder;
    // The log's folder is taken by a plain file, so no write can work.
    const QString blocker = folder.write(QStringLiteral("data"), "not a folder");
    const QString path = QDir(blocker).filePath(QStringLiteral("activity.json"));
    ActivityLog log(path);
    QMutex lock;
    QStringList notices;
    log.setOnSaveFailed([&](const QString &message) {
        QMutexLocker locker(&lock);
        notices << message;
    });

    log.add(entry(1));
    log.add(entry(2));
    const auto failed = log.flush();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().contains(QStringLiteral("activity.json"))) << failed.error().toStdString();
    log.add(entry(3));
    EXPECT_FALSE(log.flush());
    EXPECT_EQ(log.entries().size(), 3);
    {
        QMutexLocker locker(&lock);
        ASSERT_EQ(notices.size(), 1); // once for the run of failures, not for every add
        EXPECT_TRUE(notices.first().startsWith(failed.error())) << notices.first().toStdString();
        EXPECT_TRUE(notices.first().contains(QStringLiteral("stays listed"))) << notices.first().toStdString();
    }

    // Once the disk takes it again, the next flush writes every entry kept meanwhile.
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(log.flush());
    EXPECT_EQ(readArray(path).size(), 3);

    // A new failure after a good write is announced again.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    QFile again(blocker);
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.close();
    log.add(entry(4));
    EXPECT_FALSE(log.flush());
    QMutexLocker locker(&lock);
    EXPECT_EQ(notices.size(), 2);
}
