#include "app/sqlite.h"
#include "memory/memorystore.h"
#include "memorytesting.h"
#include "support/wait.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::at;
using mivel::test::fetched;
using mivel::test::ok;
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
    const auto stored = fetched(store.session(id));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->end, at("2025-03-14T09:20:00"));
    EXPECT_EQ(stored->document, QStringLiteral("/home/u/budget.ods"));

    const QList<MemoryHit> hits =
        fetched(store.search(QStringLiteral("budget"), std::nullopt, std::nullopt, std::nullopt, 6));
    EXPECT_EQ(hits.size(), 2);
    EXPECT_EQ(fetched(store.documents(QStringLiteral("budget"))), QStringList{QStringLiteral("/home/u/budget.ods")});
    EXPECT_EQ(fetched(store.stats()).clips, 1);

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

// Every read of a store whose file couldn't be opened says so, in the same words.
template<class T>
QString failure(QFuture<MemoryResult<T>> future)
{
    const MemoryResult<T> result = wait(std::move(future));
    return result ? QStringLiteral("(read worked)") : result.error().message;
}

QStringList everyReadsFailure(MemoryStore &store)
{
    const QDateTime from = at("2000-01-01T00:00:00");
    const QDateTime to = at("2100-01-01T00:00:00");
    return {
        failure(store.sessions(from, to, 0)),
        failure(store.session(1)),
        failure(store.recentClips(5)),
        failure(store.documents(QStringLiteral("budget"))),
        failure(store.documentSessions(QStringLiteral("/home/u/budget.ods"))),
        failure(store.fileEvents(QStringLiteral("/home/u/budget.ods"))),
        failure(store.stats()),
        failure(store.recentScreens(from, 5, [](const MemoryHit &) { return true; })),
        failure(store.search(QStringLiteral("budget"), std::nullopt, std::nullopt, std::nullopt, 5)),
        failure(store.search(QStringLiteral("budget"), from, to, std::nullopt, 5)),
        failure(store.apps(QStringLiteral("Editor"))),
        failure(store.topApps()),
    };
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
    const QString unreadable =
        QStringLiteral("Mivel's memory can't be read. Memory database error: file is not a database");
    for (const QString &message : everyReadsFailure(store))
        EXPECT_EQ(message, unreadable);
    EXPECT_EQ(wait(store.deleteSince(at("2025-03-14T09:00:00"))).error().message, unreadable);
}

// A file that opens but whose pages were damaged afterwards (a disk fault, a half-copied
// file): the reads that reach the damage say the memory can't be read.
TEST(MemoryStore, ADamagedFileIsReportedNotTakenForAnEmptyOne)
{
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("memory.sqlite"));
    {
        MemoryStore store(path);
        ASSERT_TRUE(wait(store.opened()).has_value());
        const QDateTime t = at("2025-03-14T09:00:00");
        const QString text = QStringLiteral("budget review for the quarterly plan with numbers %1 ").repeated(20);
        for (int i = 0; i < 300; ++i) {
            const auto id = wait(store.insertSession(MemorySession{0, QStringLiteral("Editor"), QStringLiteral("editor"),
                                                                   QStringLiteral("Plan"), QStringLiteral("/home/u/budget.ods"),
                                                                   std::nullopt, t.addSecs(i * 60), t.addSecs(i * 60 + 30)}));
            ASSERT_TRUE(id.has_value());
            ASSERT_TRUE(wait(store.insertScreen(*id, t.addSecs(i * 60 + 5), QStringLiteral("Editor"),
                                                QStringLiteral("editor"), QStringLiteral("Plan"), text.arg(i)))
                            .has_value());
        }
    }
    // Everything after the first eight pages (the schema stays readable) is overwritten.
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 40 * 4096);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(8 * 4096));
        file.write(QByteArray(int(size - 8 * 4096), char(0xA5)));
    }
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));

    MemoryStore store(path);
    const auto opened = wait(store.opened());
    const QStringList failures = everyReadsFailure(store);
    if (!opened) {
        for (const QString &message : failures)
            EXPECT_TRUE(message.startsWith(QStringLiteral("Mivel's memory can't be read"))) << message.toStdString();
        return;
    }
    // The reads over the damaged tables fail in words; none looks like an empty memory.
    const QDateTime from = at("2000-01-01T00:00:00");
    const QDateTime to = at("2100-01-01T00:00:00");
    for (const QString &message : {failure(store.sessions(from, to, 0)), failure(store.stats()),
                                   failure(store.search(QStringLiteral("budget"), std::nullopt, std::nullopt,
                                                        std::nullopt, 5)),
                                   failure(store.search(QStringLiteral("budget"), from, to, std::nullopt, 5)),
                                   failure(store.documents(QStringLiteral("budget"))), failure(store.topApps())})
        EXPECT_TRUE(message.startsWith(QStringLiteral("Mivel's memory can't be read: "))) << message.toStdString();
}

// Another program holds the file locked (a backup tool, a second copy of the app): writes give
// up after the busy wait and say why; a file locked for good before the store opens is
// reported by every read instead of answering "nothing found".
TEST(MemoryStore, ALockedFileIsReportedForWritesAndReads)
{
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("memory.sqlite"));
    {
        MemoryStore store(path);
        ASSERT_TRUE(wait(store.opened()).has_value());
        ASSERT_TRUE(wait(store.insertClip(at("2025-03-14T09:00:00"), QStringLiteral("A"), QStringLiteral("a"),
                                          QStringLiteral("the invoice number")))
                        .has_value());

        auto writer = SqliteDatabase::openPrivate(path);
        ASSERT_TRUE(writer.has_value());
        ASSERT_TRUE(writer->exec(QStringLiteral("BEGIN IMMEDIATE; "
                                                "INSERT INTO clips (at, app, bundle, body) VALUES (0, 'B', 'b', 'x');"))
                        .has_value());
        const auto saved = wait(store.insertClip(at("2025-03-14T09:01:00"), QStringLiteral("A"), QStringLiteral("a"),
                                                 QStringLiteral("y")));
        ASSERT_FALSE(saved.has_value());
        EXPECT_EQ(saved.error().message, QStringLiteral("Couldn't save to Mivel's memory: database is locked"));
        // Reading goes on beside the other writer.
        EXPECT_EQ(fetched(store.search(QStringLiteral("invoice"), std::nullopt, std::nullopt, std::nullopt, 5)).size(), 1);
        ASSERT_TRUE(writer->exec(QStringLiteral("ROLLBACK")).has_value());
        EXPECT_TRUE(wait(store.insertClip(at("2025-03-14T09:02:00"), QStringLiteral("A"), QStringLiteral("a"),
                                          QStringLiteral("z")))
                        .has_value());
    }

    auto holder = SqliteDatabase::openPrivate(path);
    ASSERT_TRUE(holder.has_value());
    ASSERT_TRUE(holder->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                            "INSERT INTO clips (at, app, bundle, body) VALUES (0, 'B', 'b', 'x');"))
                    .has_value());
    MemoryStore store(path);
    ASSERT_FALSE(wait(store.opened()).has_value());
    for (const QString &message : {failure(store.recentClips(5)),
                                   failure(store.search(QStringLiteral("invoice"), std::nullopt, std::nullopt,
                                                        std::nullopt, 5))}) {
        EXPECT_TRUE(message.startsWith(QStringLiteral("Mivel's memory can't be read. "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("locked"))) << message.toStdString();
    }
}

// A file that can't be written at the moment it is opened (another connection in the middle of
// a write here; a read-only folder alike) still opens, and what it holds can be read: opening
// writes nothing to a file that is already set up.
TEST(MemoryStore, AFileThatCantBeWrittenJustNowStillOpensAndReads)
{
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("memory.sqlite"));
    {
        MemoryStore store(path);
        ASSERT_TRUE(wait(store.opened()).has_value());
        ASSERT_TRUE(wait(store.insertClip(at("2025-03-14T09:00:00"), QStringLiteral("A"), QStringLiteral("a"),
                                          QStringLiteral("the invoice number")))
                        .has_value());
    }
    auto writer = SqliteDatabase::openPrivate(path);
    ASSERT_TRUE(writer.has_value());
    ASSERT_TRUE(writer->exec(QStringLiteral("BEGIN IMMEDIATE; "
                                            "INSERT INTO clips (at, app, bundle, body) VALUES (0, 'B', 'b', 'x');"))
                    .has_value());
    MemoryStore store(path);
    const auto opened = wait(store.opened());
    ASSERT_TRUE(opened.has_value()) << opened.error().message.toStdString();
    const QList<MemoryHit> clips = fetched(store.recentClips(5));
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips.first().snippet, QStringLiteral("the invoice number"));
    ASSERT_TRUE(writer->exec(QStringLiteral("ROLLBACK")).has_value());
    EXPECT_TRUE(wait(store.insertClip(at("2025-03-14T09:02:00"), QStringLiteral("A"), QStringLiteral("a"),
                                      QStringLiteral("z")))
                    .has_value());
}

// A file that couldn't be opened (held by another connection here; a full disk alike) is
// opened again by a later call once the cause is gone: the memory comes back without a restart,
// with everything it held.
TEST(MemoryStore, AFileThatCouldntBeOpenedIsOpenedAgainOnceItCan)
{
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("memory.sqlite"));
    {
        MemoryStore store(path);
        ASSERT_TRUE(wait(store.insertClip(at("2025-03-14T09:00:00"), QStringLiteral("A"), QStringLiteral("a"),
                                          QStringLiteral("the invoice number")))
                        .has_value());
    }
    auto holder = SqliteDatabase::openPrivate(path);
    ASSERT_TRUE(holder.has_value());
    ASSERT_TRUE(holder->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                            "INSERT INTO clips (at, app, bundle, body) VALUES (0, 'B', 'b', 'x');"))
                    .has_value());
    MemoryStore store(path);
    ASSERT_FALSE(wait(store.opened()).has_value());
    holder->close();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const auto clips = wait(store.recentClips(5));
            return clips && clips->size() == 1 && clips->first().snippet == QStringLiteral("the invoice number");
        },
        std::chrono::seconds(MemoryStore::kReopenSeconds * 3)));
    EXPECT_TRUE(wait(store.insertClip(at("2025-03-14T09:02:00"), QStringLiteral("A"), QStringLiteral("a"),
                                      QStringLiteral("z")))
                    .has_value());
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
    EXPECT_EQ(fetched(store.stats()).clips, 1);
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
    EXPECT_EQ(fetched(store.apps(QStringLiteral("org.example.notes"))), QStringList{QStringLiteral("Notes")});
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
    // Once the insert is done (committed), the copy and the file agree.
    ASSERT_TRUE(wait(store.insertClip(t.addSecs(100), QStringLiteral("Notes"), QStringLiteral("notes"),
                                      QStringLiteral("recorded after loading"))));
    EXPECT_EQ(copy().toStdString(), test::vocabularyByCli(path).toStdString());

    // Another connection writes: the next search notices, and the copy loads again.
    {
        MemoryDatabase other;
        ASSERT_TRUE(other.open(path));
        clip(other, 200, QStringLiteral("written elsewhere"));
    }
    EXPECT_EQ(fetched(store.search(QStringLiteral("elsewhere"), std::nullopt, std::nullopt, std::nullopt, 6)).size(), 1);
    EXPECT_EQ(loaded().toStdString(), test::vocabularyByCli(path).toStdString());

    // A retention pass thins the index in chunks; the copy loads again once it is over.
    ASSERT_TRUE(wait(store.prune(t.addSecs(25))).has_value());
    EXPECT_EQ(loaded().toStdString(), test::vocabularyByCli(path).toStdString());
    EXPECT_FALSE(test::vocabularyByCli(path).contains(QStringLiteral("\n10|")));
}

TEST(MemoryStore, PhrasingsSearchedAtOnceFindWhatEachFindsAlone)
{
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("memory.sqlite"));
    const QDateTime t = at("2025-03-14T09:00:00");
    const QStringList words{QStringLiteral("budget"),  QStringLiteral("figures"), QStringLiteral("invoice"),
                            QStringLiteral("budgeted"), QStringLiteral("travel"),  QStringLiteral("Zoë"),
                            QStringLiteral("receipt"), QStringLiteral("bugle"),   QStringLiteral("figure")};
    {
        MemoryDatabase earlier;
        ASSERT_TRUE(earlier.open(path));
        earlier.migrate();
        for (int i = 0; i < 3000; ++i) {
            QStringList text;
            for (int k = 0; k < 6; ++k)
                text << words[(i * 7 + k * k * 3 + i / 5) % words.size()];
            ASSERT_TRUE(earlier.insertClip(t.addSecs(i * 60), QStringLiteral("Notes"), QStringLiteral("notes"),
                                           text.join(QLatin1Char(' '))));
        }
    }
    MemoryStore store(path);
    bool complete = false;
    for (int i = 0; i < 1000 && !complete; ++i) {
        complete = wait(store.run([](MemoryDatabase &db) { return db.vocabulary().isComplete(); }));
        if (!complete)
            QThread::msleep(5);
    }
    ASSERT_TRUE(complete);
    // Words, a prefix, a misspelling, a phrase, one with no match, one with nothing to search for.
    const QStringList phrasings{QStringLiteral("budget figures"), QStringLiteral("invo"),
                                QStringLiteral("recipet travel"), QStringLiteral("\"travel Zoë\""),
                                QStringLiteral("nowhere"),         QStringLiteral("  "),
                                QStringLiteral("bugle figure budgeted")};
    const auto ids = [](const QList<MemoryHit> &hits) {
        QStringList list;
        for (const MemoryHit &hit : hits)
            list << hit.id() + QLatin1Char(' ') + hit.snippet;
        return list.join(QLatin1Char('\n')).toStdString();
    };
    for (const std::optional<QDateTime> &from : {std::optional<QDateTime>(), std::optional(t.addDays(1))}) {
        const std::optional<QDateTime> to = from ? std::optional(t.addDays(2)) : std::nullopt;
        const QList<QList<MemoryHit>> together = fetched(store.searchAll(phrasings, from, to, std::nullopt, 6));
        ASSERT_EQ(together.size(), phrasings.size());
        int found = 0;
        for (qsizetype i = 0; i < phrasings.size(); ++i) {
            const QList<MemoryHit> alone = fetched(store.search(phrasings[i], from, to, std::nullopt, 6));
            EXPECT_EQ(ids(together[i]), ids(alone)) << phrasings[i].toStdString();
            found += alone.isEmpty() ? 0 : 1;
        }
        EXPECT_GE(found, 4) << "the phrasings find something";
    }
}

TEST(MemoryStore, TheAppsStoreLivesInTheDataFolder)
{
    EXPECT_TRUE(MemoryStore::defaultPath().endsWith(QStringLiteral("/Mivan/memory.sqlite")));
    EXPECT_TRUE(MemoryStore::defaultPath().startsWith(test::processRoot()));
}
