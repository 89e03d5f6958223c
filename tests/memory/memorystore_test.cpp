#include "app/sqlite.h"
#include "memory/memorystore.h"
#include "memorytesting.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::at;
using mivel::test::wait;

TEST(MemoryStore, WorksOnItsOwnThreadInSubmissionOrder)
{
    test::TempFolder tmp;
    MemoryStore store(tmp.file(QStringLiteral("memory.sqlite")));
    ASSERT_TRUE(wait(store.opened()).has_value());

    const MemorySession session{0,
                                QStringLiteral("Editor"),
                                QStringLiteral("org.example.editor"),
                                QStringLiteral("Budget 2025"),
                                std::nullopt,
                                std::nullopt,
                                at("2025-03-14T09:00:00"),
                                at("2025-03-14T09:00:02")};
    const qint64 id = wait(store.insertSession(session)).value_or(0);
    ASSERT_GT(id, 0);
    // Fire-and-forget writes, then a read queued behind them sees them.
    (void)store.endSession(id, at("2025-03-14T09:20:00"));
    (void)store.updateSession(id, QStringLiteral("/home/u/budget.ods"), std::nullopt);
    (void)store.insertClip(at("2025-03-14T09:05:00"), QStringLiteral("Editor"), QStringLiteral("org.example.editor"),
                           QStringLiteral("budget figures"));
    const auto stored = wait(store.session(id));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->end, at("2025-03-14T09:20:00"));
    EXPECT_EQ(stored->document, QStringLiteral("/home/u/budget.ods"));

    const QList<MemoryHit> hits =
        wait(store.search(QStringLiteral("budget"), std::nullopt, std::nullopt, std::nullopt, 6));
    EXPECT_EQ(hits.size(), 2);
    EXPECT_EQ(wait(store.documents(QStringLiteral("budget"))), QStringList{QStringLiteral("/home/u/budget.ods")});
    EXPECT_EQ(wait(store.stats()).clips, 1);

    const Qt::HANDLE mainThread = QThread::currentThreadId();
    EXPECT_NE(wait(store.run([](MemoryDatabase &) { return QThread::currentThreadId(); })), mainThread);
}

TEST(MemoryStore, AnEmptyFileBatchQueuesNothing)
{
    test::TempFolder tmp;
    MemoryStore store(tmp.file(QStringLiteral("memory.sqlite")));
    const QFuture<MemoryResult<int>> none = store.insertFiles({}, at("2025-03-14T09:00:00"));
    EXPECT_TRUE(none.isFinished());
    EXPECT_EQ(none.result().value_or(-1), 0);
}

TEST(MemoryStore, AFailedOpeningIsReportedAndEveryCallStillAnswers)
{
    test::TempFolder tmp;
    const QString garbage = tmp.write(QStringLiteral("memory.sqlite"), QByteArray(4096, 'x'));
    MemoryStore store(garbage);
    const auto opened = wait(store.opened());
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().message, QStringLiteral("Memory database error: file is not a database"));
    EXPECT_FALSE(
        wait(store.insertClip(at("2025-03-14T09:00:00"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("x")))
            .has_value());
    EXPECT_TRUE(wait(store.search(QStringLiteral("x"), std::nullopt, std::nullopt, std::nullopt, 5)).isEmpty());
    EXPECT_EQ(wait(store.deleteSince(at("2025-03-14T09:00:00"))).error().message,
              QStringLiteral("Mivel's memory isn't open."));
}

TEST(MemoryStore, PruneRunsInChunksThatLetOtherWorkThrough)
{
    test::TempFolder tmp;
    MemoryStore store(tmp.file(QStringLiteral("memory.sqlite")));
    ASSERT_TRUE(wait(store.opened()).has_value());
    // 4500 old index rows: chunks of 2000, 2000 and 500.
    ASSERT_TRUE(wait(store.run([](MemoryDatabase &db) {
        auto transaction = SqliteTransaction::begin(db.connection());
        for (int i = 0; i < 4500; ++i)
            if (!db.insertClip(at("2024-01-01T00:00:00").addSecs(i), QStringLiteral("A"), QStringLiteral("a"),
                               QStringLiteral("old %1").arg(i)))
                return false;
        return transaction->commit().has_value();
    })));

    const QFuture<MemoryResult<PruneReport>> pass = store.prune(at("2025-01-01T00:00:00"));
    // Queued after the first chunk: runs before the later chunks.
    const bool passDoneWhenWriteRan = wait(store.run([pass](MemoryDatabase &db) {
        (void)db.insertClip(at("2025-03-14T09:00:00"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("new"));
        return pass.isFinished();
    }));
    EXPECT_FALSE(passDoneWhenWriteRan);

    const auto report = wait(pass);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->clips, 4500);
    EXPECT_EQ(report->indexRows, 4500);
    EXPECT_EQ(report->chunks, 3);
    EXPECT_EQ(wait(store.stats()).clips, 1);
}

TEST(MemoryStore, PruneWithExactlyOneChunkOfOldRowsRunsASecondEmptyChunk)
{
    test::TempFolder tmp;
    MemoryStore store(tmp.file(QStringLiteral("memory.sqlite")));
    ASSERT_TRUE(wait(store.run([](MemoryDatabase &db) {
        auto transaction = SqliteTransaction::begin(db.connection());
        for (int i = 0; i < MemoryDatabase::kPruneChunk; ++i)
            (void)db.insertClip(at("2024-01-01T00:00:00").addSecs(i), QStringLiteral("A"), QStringLiteral("a"),
                                QStringLiteral("old"));
        return transaction->commit().has_value();
    })));
    const auto report = wait(store.prune(at("2025-01-01T00:00:00")));
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->chunks, 2);
    EXPECT_EQ(report->indexRows, 2000);

    const auto nothing = wait(store.prune(at("2025-01-01T00:00:00")));
    EXPECT_EQ(nothing->chunks, 1);
    EXPECT_EQ(nothing->indexRows, 0);
}

TEST(MemoryStore, ForgettingGoesThroughTheQueue)
{
    test::TempFolder tmp;
    MemoryStore store(tmp.file(QStringLiteral("memory.sqlite")));
    (void)store.insertClip(at("2025-03-14T09:00:00"), QStringLiteral("Notes"), QStringLiteral("org.example.notes"),
                           QStringLiteral("a"));
    (void)store.insertClip(at("2025-03-14T11:00:00"), QStringLiteral("Notes"), QStringLiteral("org.example.notes"),
                           QStringLiteral("b"));
    EXPECT_EQ(wait(store.deleteSince(at("2025-03-14T10:00:00"))).value().clips, 1);
    EXPECT_EQ(wait(store.apps(QStringLiteral("org.example.notes"))), QStringList{QStringLiteral("Notes")});
    EXPECT_EQ(wait(store.deleteApp(QStringLiteral("Notes"))).value().recordedRows(), 1);
    EXPECT_EQ(wait(store.deleteAll()).value().total(), 0);
}

TEST(MemoryStore, TheSearchVocabularyLoadsInTheBackgroundAndFollowsTheFile)
{
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("memory.sqlite"));
    const QDateTime t = at("2025-03-14T09:00:00");
    auto clip = [&](MemoryDatabase &db, int i, const QString &text) {
        ASSERT_TRUE(db.insertClip(t.addSecs(i), QStringLiteral("Notes"), QStringLiteral("notes"), text));
    };
    {
        MemoryDatabase earlier;
        ASSERT_TRUE(earlier.open(path));
        earlier.migrate();
        for (int i = 0; i < 50; ++i)
            clip(earlier, i, QStringLiteral("budget figures %1 for Zoë").arg(i));
    }
    MemoryStore store(path);
    auto copy = [&] {
        return wait(store.run([](MemoryDatabase &db) {
            return db.vocabulary().isComplete() ? test::vocabularyText(db.vocabulary()) : QString();
        }));
    };
    auto loaded = [&] {
        for (int i = 0; i < 1000; ++i) {
            if (const QString text = copy(); !text.isEmpty())
                return text;
            QThread::msleep(5);
        }
        return QString();
    };
    EXPECT_EQ(loaded().toStdString(), test::vocabularyByCli(path).toStdString());
    (void)store.insertClip(t.addSecs(100), QStringLiteral("Notes"), QStringLiteral("notes"),
                           QStringLiteral("recorded after loading"));
    EXPECT_EQ(copy().toStdString(), test::vocabularyByCli(path).toStdString());

    // Another connection writes: the next search notices, and the copy loads again.
    {
        MemoryDatabase other;
        ASSERT_TRUE(other.open(path));
        clip(other, 200, QStringLiteral("written elsewhere"));
    }
    EXPECT_EQ(wait(store.search(QStringLiteral("elsewhere"), std::nullopt, std::nullopt, std::nullopt, 6)).size(), 1);
    EXPECT_EQ(loaded().toStdString(), test::vocabularyByCli(path).toStdString());

    // A retention pass thins the index in chunks; the copy loads again once it is over.
    ASSERT_TRUE(wait(store.prune(t.addSecs(25))).has_value());
    EXPECT_EQ(loaded().toStdString(), test::vocabularyByCli(path).toStdString());
    EXPECT_FALSE(test::vocabularyByCli(path).contains(QStringLiteral("\n10|")));
}

TEST(MemoryStore, TheSharedStoreLivesInTheDataFolder)
{
    EXPECT_TRUE(MemoryStore::defaultPath().endsWith(QStringLiteral("/Mivan/memory.sqlite")));
    EXPECT_TRUE(MemoryStore::defaultPath().startsWith(test::processRoot()));
    MemoryStore *store = wait(MemoryStore::openShared());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(MemoryStore::shared(), store);
    EXPECT_EQ(wait(MemoryStore::openShared()), store);
}
