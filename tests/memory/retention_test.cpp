#include "app/sqlite.h"
#include "memory/memorydatabase.h"
#include "memorytesting.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::at;
using mivel::test::fetched;
using mivel::test::ok;

namespace {

class ForgetTest : public test::MemoryDatabaseTest {
protected:
    // Whether `word` appears anywhere in the database file or its log.
    bool onDisk(const QByteArray &word) const
    {
        for (const char *suffix : {"", "-wal"}) {
            QFile file(path() + QLatin1String(suffix));
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(word))
                return true;
        }
        return false;
    }
    QString counts() const
    {
        return cli(QStringLiteral("SELECT (SELECT count(*) FROM sessions) || ' ' || (SELECT count(*) FROM screen) || "
                                  "' ' || (SELECT count(*) FROM clips) || ' ' || (SELECT count(*) FROM files) || ' ' "
                                  "|| (SELECT count(*) FROM fts)"));
    }
};

} // namespace

TEST_F(ForgetTest, DeleteSinceRemovesTheRecentPastForGoodAndSaysWhat)
{
    const qint64 across = addSession(QStringLiteral("Editor"), at("2025-03-14T09:00:00"), at("2025-03-14T10:30:00"),
                                     QStringLiteral("draft"));
    addSession(QStringLiteral("Mail"), at("2025-03-14T08:00:00"), at("2025-03-14T08:30:00"), QStringLiteral("inbox"));
    ASSERT_TRUE(db.insertScreen(across, at("2025-03-14T09:30:00"), QStringLiteral("Editor"), QStringLiteral("ed"),
                                QStringLiteral("draft"), QStringLiteral("kept before the moment")));
    ASSERT_TRUE(db.insertScreen(across, at("2025-03-14T10:10:00"), QStringLiteral("Editor"), QStringLiteral("ed"),
                                QStringLiteral("draft"), QStringLiteral("zqxunforgettable words")));
    ASSERT_TRUE(db.insertClip(at("2025-03-14T10:20:00"), QStringLiteral("Editor"), QStringLiteral("ed"),
                              QStringLiteral("zqxclipboardsecret")));
    ASSERT_TRUE(
        db.insertFiles({{QStringLiteral("/d/zqxfile.pdf"), QStringLiteral("added")}}, at("2025-03-14T10:25:00")));
    ASSERT_TRUE(onDisk("zqxclipboardsecret"));

    const auto report = db.deleteSince(at("2025-03-14T10:00:00"));
    ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
    EXPECT_EQ(report->sessions, 1);
    EXPECT_EQ(report->screens, 1);
    EXPECT_EQ(report->clips, 1);
    EXPECT_EQ(report->files, 1);
    EXPECT_EQ(report->indexRows, 4); // the session's row went with it though it started earlier
    EXPECT_TRUE(report->wiped);
    EXPECT_TRUE(db.rememberedSessionRows().isEmpty());
    // The earlier screen row of that session stays and keeps its id.
    EXPECT_EQ(cli(QStringLiteral("SELECT session FROM screen")), QString::number(across));
    EXPECT_EQ(counts(), QStringLiteral("1 1 0 0 2"));

    for (const char *word : {"zqxunforgettable", "zqxclipboardsecret", "zqxfile"})
        EXPECT_FALSE(onDisk(word)) << word;
    EXPECT_EQ(cli(QStringLiteral("INSERT INTO fts(fts) VALUES('integrity-check')")), QString());
}

TEST_F(ForgetTest, AForgetThatFailsSaysSoAndRemovesNothing)
{
    ASSERT_TRUE(
        db.insertClip(at("2025-03-14T10:20:00"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("x")));
    db.connection().setBusyTimeout(50);
    auto other = SqliteDatabase::openPrivate(path());
    ASSERT_TRUE(other.has_value());
    ASSERT_TRUE(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
    const auto report = db.deleteSince(at("2025-03-14T00:00:00"));
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().message, QStringLiteral("Couldn't forget: database is locked"));
    ASSERT_TRUE(other->exec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(counts(), QStringLiteral("0 0 1 0 1"));
    EXPECT_FALSE(db.connection().inTransaction());
}

TEST_F(ForgetTest, AppsAreFoundByNameOrDesktopIdIgnoringAsciiCase)
{
    addSession(QStringLiteral("Firefox"), at("2025-03-14T09:00:00"), at("2025-03-14T09:10:00"));
    ASSERT_TRUE(db.insertClip(at("2025-03-14T09:00:00"), QStringLiteral("Firefox ESR"),
                              QStringLiteral("org.example.firefox"), QStringLiteral("x")));
    addSession(QStringLiteral("Éditeur"), at("2025-03-14T09:00:00"), at("2025-03-14T09:10:00"));
    EXPECT_EQ(ok(db.apps(QStringLiteral("ORG.EXAMPLE.FIREFOX"))),
              (QStringList{QStringLiteral("Firefox"), QStringLiteral("Firefox ESR")}));
    EXPECT_EQ(ok(db.apps(QStringLiteral("firefox"))), QStringList{QStringLiteral("Firefox")});
    EXPECT_TRUE(ok(db.apps(QStringLiteral("éditeur"))).isEmpty()); // NOCASE folds ASCII letters only
}

TEST_F(ForgetTest, DeleteAppCountsItsRowsAndLeavesFileEventsAlone)
{
    const qint64 s = addSession(QStringLiteral("Browser"), at("2025-03-14T09:00:00"), at("2025-03-14T09:10:00"),
                                QStringLiteral("zqxbrowsertitle"));
    ASSERT_TRUE(db.insertScreen(s, at("2025-03-14T09:01:00"), QStringLiteral("Browser"),
                                QStringLiteral("org.example.browser"), std::nullopt, QStringLiteral("page text")));
    ASSERT_TRUE(db.insertClip(at("2025-03-14T09:02:00"), QStringLiteral("Browser"),
                              QStringLiteral("org.example.browser"), QStringLiteral("copied")));
    addSession(QStringLiteral("Mail"), at("2025-03-14T09:00:00"), at("2025-03-14T09:10:00"));
    ASSERT_TRUE(db.insertFiles({{QStringLiteral("/d/a.pdf"), QStringLiteral("added")}}, at("2025-03-14T09:03:00")));

    const auto report = db.deleteApp(QStringLiteral("org.example.browser"));
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->recordedRows(), 3);
    EXPECT_EQ(report->indexRows, 3);
    EXPECT_EQ(counts(), QStringLiteral("1 0 0 1 2"));
    EXPECT_FALSE(onDisk("zqxbrowsertitle"));

    EXPECT_EQ(db.deleteApp(QStringLiteral("Nothing")).value().recordedRows(), 0);
    EXPECT_TRUE(db.rememberedSessionRows().isEmpty());
    // File events carry the app "Files" in the index only.
    EXPECT_EQ(db.deleteApp(QStringLiteral("Files")).value().indexRows, 0);
    EXPECT_EQ(counts(), QStringLiteral("1 0 0 1 2"));
}

TEST_F(ForgetTest, DeleteAllEmptiesAndCompactsTheFile)
{
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(db.insertClip(at("2025-03-14T09:00:00").addSecs(i), QStringLiteral("A"), QStringLiteral("a"),
                                  QStringLiteral("zqxeverything number %1 ").arg(i).repeated(20)));
    addSession(QStringLiteral("A"), at("2025-03-14T09:00:00"), at("2025-03-14T09:10:00"));
    const qint64 before = ok(db.stats()).bytes;
    const auto report = db.deleteAll();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->clips, 200);
    EXPECT_EQ(report->sessions, 1);
    EXPECT_EQ(report->indexRows, 201);
    EXPECT_TRUE(report->wiped);
    EXPECT_EQ(counts(), QStringLiteral("0 0 0 0 0"));
    EXPECT_FALSE(onDisk("zqxeverything"));
    EXPECT_LT(ok(db.stats()).bytes, before);
    // Still usable afterwards.
    ASSERT_TRUE(
        db.insertClip(at("2025-03-14T11:00:00"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("again")));
    EXPECT_EQ(ok(db.runSearch(SearchQuery::parse(QStringLiteral("again")), {}, 5, at("2025-03-14T12:00:00"))).size(), 1);
    // The spelling correction reads the new table's vocabulary.
    EXPECT_EQ(ok(db.runSearch(SearchQuery::parse(QStringLiteral("agian")), {}, 5, at("2025-03-14T12:00:00"))).size(), 1);
}

TEST_F(ForgetTest, TopAppsByRecordedTimeAtMostForty)
{
    for (int i = 0; i < 45; ++i)
        addSession(QStringLiteral("App%1").arg(i), at("2025-03-14T09:00:00"),
                   at("2025-03-14T09:00:00").addSecs(60 + i));
    const QStringList top = ok(db.topApps());
    ASSERT_EQ(top.size(), 40);
    EXPECT_EQ(top.first(), QStringLiteral("App44"));
}

TEST_F(ForgetTest, PruneRemovesOldRowsButKeepsSessionsThatEndedLater)
{
    const qint64 across = addSession(QStringLiteral("Long"), at("2025-01-01T09:00:00"), at("2025-03-01T09:00:00"));
    addSession(QStringLiteral("Old"), at("2025-01-01T09:00:00"), at("2025-01-01T10:00:00"));
    ASSERT_TRUE(
        db.insertClip(at("2025-01-02T00:00:00"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("old")));
    ASSERT_TRUE(
        db.insertClip(at("2025-03-02T00:00:00"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("new")));
    const double cutoff = memorySeconds(at("2025-02-01T00:00:00"));
    const auto tables = db.pruneTables(cutoff);
    ASSERT_TRUE(tables.has_value());
    EXPECT_EQ(tables->sessions, 1);
    EXPECT_EQ(tables->clips, 1);
    // The old session's row and the old clip's; the session that ended later stays findable.
    EXPECT_EQ(db.pruneIndexChunk(cutoff).value_or(-1), 2);
    db.finishPrune();
    EXPECT_EQ(cli(QStringLiteral("SELECT group_concat(id) FROM sessions")), QString::number(across));
    EXPECT_EQ(counts(), QStringLiteral("1 0 1 0 2"));
    EXPECT_EQ(cli(QStringLiteral("SELECT ref FROM fts WHERE kind = 'session'")), QString::number(across));
    // A second pass finds nothing and still runs its one chunk statement.
    EXPECT_EQ(db.pruneIndexChunk(cutoff).value_or(-1), 0);
}
