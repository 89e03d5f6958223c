#include "memory/memorydatabase.h"
#include "memorytesting.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::at;
using mivel::test::fetched;
using mivel::test::ok;

using MemoryDatabaseOpen = test::MemoryDatabaseTest;
using MemoryDatabaseWrites = test::MemoryDatabaseTest;
using MemoryDatabaseReads = test::MemoryDatabaseTest;

TEST_F(MemoryDatabaseOpen, NewFileHasTheSchemaWalAndIncrementalVacuum)
{
    EXPECT_EQ(cli(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    EXPECT_EQ(cli(QStringLiteral("PRAGMA auto_vacuum")), QStringLiteral("2"));
    EXPECT_EQ(cli(QStringLiteral("PRAGMA user_version")), QStringLiteral("3"));
    EXPECT_EQ(
        cli(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_schema WHERE type IN "
                           "('table','index') AND name NOT LIKE 'fts_%' AND name NOT LIKE 'sqlite_%' ORDER BY name)")),
        QStringLiteral("clips,clips_at,files,files_at,files_path,fts,index_runs,index_runs_hour,index_runs_last,screen,"
                       "screen_at,sessions,sessions_document,"
                       "sessions_end,sessions_start"));
    EXPECT_EQ(db.connection().scalar(QStringLiteral("PRAGMA secure_delete")).value_or(0), 1);
    EXPECT_EQ(QFileInfo(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST(MemoryDatabaseOpenFailure, SaysWhatWentWrong)
{
    test::TempFolder tmp;
    const QString garbage = tmp.write(QStringLiteral("memory.sqlite"), QByteArray(4096, 'x'));
    MemoryDatabase notADatabase;
    auto opened = notADatabase.open(garbage);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().message, QStringLiteral("Memory database error: file is not a database"));
    EXPECT_FALSE(notADatabase.isOpen());
    EXPECT_FALSE(
        notADatabase
            .insertClip(at("2025-01-01T00:00:00"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("x"))
            .has_value());
    // A read says the memory can't be read: not an empty answer that looks like nothing recorded.
    const auto sessions = notADatabase.sessions(at("2000-01-01T00:00:00"), at("2100-01-01T00:00:00"), 0);
    ASSERT_FALSE(sessions.has_value());
    EXPECT_EQ(sessions.error().message,
              QStringLiteral("Mivel's memory can't be read. Memory database error: file is not a database"));

    const QString blocker = tmp.write(QStringLiteral("file"), "x");
    MemoryDatabase underAFile;
    auto blocked = underAFile.open(blocker + QStringLiteral("/sub/memory.sqlite"));
    ASSERT_FALSE(blocked.has_value());
    EXPECT_TRUE(blocked.error().message.startsWith(QStringLiteral("Couldn't make the folder ")));
}

TEST(MemoryDatabaseMigration, VersionZeroFileDropsIgnoredFileEventsOnce)
{
    test::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("memory.sqlite"));
    // A file as an earlier version left it: no auto-vacuum, version 0, file events from
    // dependency folders among the real ones.
    const QString setup = QStringLiteral(
        "CREATE TABLE files (id INTEGER PRIMARY KEY, at REAL NOT NULL, path TEXT NOT NULL, event TEXT NOT NULL);"
        "CREATE TABLE clips (id INTEGER PRIMARY KEY, at REAL NOT NULL, app TEXT NOT NULL, bundle TEXT NOT NULL, body "
        "TEXT NOT NULL);"
        "CREATE VIRTUAL TABLE fts USING fts5(body, title, app, kind UNINDEXED, ref UNINDEXED, at UNINDEXED, tokenize = "
        "'unicode61 remove_diacritics 2');"
        "INSERT INTO files VALUES (1, 10, '/home/u/Documents/report.pdf', 'added');"
        "INSERT INTO files VALUES (2, 11, '/home/u/proj/node_modules/x/index.js', 'added');"
        "INSERT INTO files VALUES (3, 12, '/home/u/.cache/thumb.png', 'added');"
        "INSERT INTO clips VALUES (2, 13, 'Editor', 'ed', 'node_modules clip');"
        "INSERT INTO fts VALUES ('added /home/u/Documents/report.pdf', 'report.pdf', 'Finder', 'file', 1, 10);"
        "INSERT INTO fts VALUES ('added /home/u/proj/node_modules/x/index.js', 'index.js', 'Finder', 'file', 2, 11);"
        "INSERT INTO fts VALUES ('added /home/u/.cache/thumb.png', 'thumb.png', 'Finder', 'file', 3, 12);"
        "INSERT INTO fts VALUES ('node_modules clip', 'Clipboard', 'Editor', 'clip', 2, 13);"
        "CREATE TABLE vectors (x);");
    ASSERT_EQ(test::sqliteCli(path, setup), QString());
    ASSERT_EQ(test::sqliteCli(path, QStringLiteral("PRAGMA auto_vacuum")), QStringLiteral("0"));

    {
        MemoryDatabase db;
        ASSERT_TRUE(db.open(path).has_value());
        db.migrate();
    }
    EXPECT_EQ(test::sqliteCli(path, QStringLiteral("SELECT group_concat(id) FROM files")), QStringLiteral("1"));
    EXPECT_EQ(test::sqliteCli(path, QStringLiteral("SELECT group_concat(kind || ref, ' ') FROM fts")),
              QStringLiteral("file1 clip2"));
    EXPECT_EQ(test::sqliteCli(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("3"));
    EXPECT_EQ(test::sqliteCli(path, QStringLiteral("PRAGMA auto_vacuum")), QStringLiteral("2"));
    EXPECT_EQ(test::sqliteCli(path, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = 'vectors'")),
              QStringLiteral("0"));
    EXPECT_EQ(test::sqliteCli(path, QStringLiteral("INSERT INTO fts(fts) VALUES('integrity-check')")), QString());

    // At version 1 nothing is migrated again.
    ASSERT_EQ(test::sqliteCli(path, QStringLiteral("INSERT INTO files VALUES (9, 20, '/home/u/.x', 'added')")),
              QString());
    {
        MemoryDatabase db;
        ASSERT_TRUE(db.open(path).has_value());
        db.migrate();
    }
    EXPECT_EQ(test::sqliteCli(path, QStringLiteral("SELECT group_concat(id) FROM files")), QStringLiteral("1,9"));
}

TEST_F(MemoryDatabaseWrites, EveryRowGetsItsFullTextRowInTheSameTransaction)
{
    const qint64 sessionID = addSession(QStringLiteral("Editor"), at("2025-03-14T09:00:00"), at("2025-03-14T09:30:00"),
                                        QStringLiteral("notes.txt - Editor"), QStringLiteral("/home/u/notes.txt"),
                                        QStringLiteral("https://example.org/a"));
    const auto screen = db.insertScreen(sessionID, at("2025-03-14T09:10:00"), QStringLiteral("Editor"),
                                        QStringLiteral("ed"), std::nullopt, QStringLiteral("quarterly budget"));
    const auto clip = db.insertClip(at("2025-03-14T09:11:00"), QStringLiteral("Editor"), QStringLiteral("ed"),
                                    QStringLiteral("copied words"));
    const auto files = db.insertFiles({{QStringLiteral("/home/u/Downloads/a.pdf"), QStringLiteral("added")},
                                       {QStringLiteral("/home/u/Downloads/b.pdf"), QStringLiteral("removed")}},
                                      at("2025-03-14T09:12:00"));
    ASSERT_TRUE(screen && clip && files);
    EXPECT_EQ(*files, 2);

    EXPECT_EQ(cli(QStringLiteral("SELECT kind, ref, body, title, app, at FROM fts ORDER BY rowid")),
              QStringLiteral("session|%1|notes.txt - Editor notes.txt https://example.org/a|notes.txt - "
                             "Editor|Editor|1741942800.0\n"
                             "screen|%2|quarterly budget||Editor|1741943400.0\n"
                             "clip|%3|copied words|Clipboard|Editor|1741943460.0\n"
                             "file|1|added /home/u/Downloads/a.pdf|a.pdf|Files|1741943520.0\n"
                             "file|2|removed /home/u/Downloads/b.pdf|b.pdf|Files|1741943520.0")
                  .arg(sessionID)
                  .arg(*screen)
                  .arg(*clip));
    EXPECT_EQ(cli(QStringLiteral("SELECT session, title IS NULL FROM screen")), QStringLiteral("%1|1").arg(sessionID));
}

TEST_F(MemoryDatabaseWrites, AFailedInsertLeavesNoIndexRowPointingAtAnotherRecord)
{
    const auto first = db.insertClip(at("2025-03-14T09:00:00"), QStringLiteral("A"), QStringLiteral("a"),
                                     QStringLiteral("first clip"));
    ASSERT_TRUE(first.has_value());
    // The clip row itself fails: its full-text row must not be written with the id of the
    // clip before it.
    ASSERT_TRUE(db.connection().exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON clips WHEN NEW.body = 'refused' BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END")));
    const auto refused =
        db.insertClip(at("2025-03-14T09:01:00"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("refused"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.startsWith(QStringLiteral("Couldn't save to Mivel's memory: ")));
    EXPECT_EQ(cli(QStringLiteral("SELECT group_concat(ref || ':' || body, ',') FROM fts")),
              QStringLiteral("%1:first clip").arg(*first));
    EXPECT_FALSE(db.connection().inTransaction());

    // The full-text row fails: the clip row goes too.
    ASSERT_TRUE(db.connection().exec(QStringLiteral("ALTER TABLE fts RENAME TO fts_away")));
    EXPECT_FALSE(db.insertClip(at("2025-03-14T09:02:00"), QStringLiteral("A"), QStringLiteral("a"),
                               QStringLiteral("second clip"))
                     .has_value());
    EXPECT_FALSE(db.insertSession(session(QStringLiteral("A"), at("2025-03-14T09:02:00"), at("2025-03-14T09:03:00")))
                     .has_value());
    EXPECT_EQ(cli(QStringLiteral("SELECT (SELECT count(*) FROM clips) || '/' || (SELECT count(*) FROM sessions)")),
              QStringLiteral("1/0"));
    EXPECT_TRUE(db.rememberedSessionRows().isEmpty());
}

TEST_F(MemoryDatabaseWrites, AFileBatchIsWrittenWholeOrNotAtAll)
{
    EXPECT_EQ(db.insertFiles({}, at("2025-03-14T09:00:00")).value_or(-1), 0);
    ASSERT_TRUE(db.connection().exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON files WHEN NEW.path = '/bad' BEGIN SELECT RAISE(ABORT, 'no'); END")));
    const auto batch = db.insertFiles({{QStringLiteral("/ok/1"), QStringLiteral("added")},
                                       {QStringLiteral("/bad"), QStringLiteral("added")},
                                       {QStringLiteral("/ok/2"), QStringLiteral("added")}},
                                      at("2025-03-14T09:00:00"));
    EXPECT_FALSE(batch.has_value());
    EXPECT_EQ(cli(QStringLiteral("SELECT (SELECT count(*) FROM files) + (SELECT count(*) FROM fts)")),
              QStringLiteral("0"));
}

TEST_F(MemoryDatabaseWrites, SessionUpdatesReplaceTheRememberedIndexRow)
{
    const qint64 id = addSession(QStringLiteral("Browser"), at("2025-03-14T09:00:00"), at("2025-03-14T09:01:00"),
                                 QStringLiteral("Flights"));
    ASSERT_TRUE(db.updateSession(id, std::nullopt, QStringLiteral("https://flights.example/rome")));
    ASSERT_TRUE(db.updateSession(id, QStringLiteral("/home/u/ticket.pdf"), std::nullopt));
    EXPECT_EQ(cli(QStringLiteral("SELECT body FROM fts")),
              QStringLiteral("Flights ticket.pdf https://flights.example/rome"));
    EXPECT_EQ(ok(db.session(id))->url, QStringLiteral("https://flights.example/rome"));

    // Both absent: the stored values stay and the row is still rebuilt (one row, not two).
    ASSERT_TRUE(db.updateSession(id, std::nullopt, std::nullopt));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM fts")), QStringLiteral("1"));

    // An id that does not exist changes nothing.
    ASSERT_TRUE(db.updateSession(id + 100, QStringLiteral("/x"), std::nullopt));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM fts")), QStringLiteral("1"));
}

// Indexed again while later rows keep coming, a session's row keeps its rowid among the rows of
// the hour it began in: its hour stays one run of rowids.
TEST_F(MemoryDatabaseWrites, ASessionIndexedAgainKeepsItsPlaceInTheIndex)
{
    const QDateTime start = at("2025-03-14T09:00:00");
    const qint64 id = addSession(QStringLiteral("Browser"), start, start.addSecs(60), QStringLiteral("Flights"));
    const QString before = cli(QStringLiteral("SELECT rowid FROM fts WHERE kind = 'session'"));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(db.insertScreen(id, start.addSecs(3600 * (round + 1) + i), QStringLiteral("Browser"),
                                        QStringLiteral("b"), QStringLiteral("Flights"), QStringLiteral("page %1").arg(i)));
        ASSERT_TRUE(db.updateSession(id, std::nullopt, QStringLiteral("https://flights.example/%1").arg(round)));
        EXPECT_EQ(cli(QStringLiteral("SELECT rowid || ' ' || body FROM fts WHERE kind = 'session'")),
                  before + QStringLiteral(" Flights https://flights.example/%1").arg(round));
    }
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM index_runs WHERE hour = %1").arg(start.toSecsSinceEpoch() / 3600)),
              QStringLiteral("1"));
}

TEST_F(MemoryDatabaseWrites, AForgottenRowidIsNeverDeletedForAnotherRecord)
{
    const qint64 id = addSession(QStringLiteral("Browser"), at("2020-01-01T09:00:00"), at("2025-03-14T09:01:00"),
                                 QStringLiteral("Long session"));
    const qint64 remembered = db.rememberedSessionRows().value(id);
    // Another program on the file (an older version pruning by the row's start date) drops the
    // session's index row; the next row reuses its rowid.
    cli(QStringLiteral("DELETE FROM fts WHERE kind = 'session'"));
    const auto clip = db.insertClip(at("2025-03-14T09:02:00"), QStringLiteral("Mail"), QStringLiteral("mail"),
                                    QStringLiteral("unrelated clip"));
    ASSERT_TRUE(clip.has_value());
    ASSERT_EQ(cli(QStringLiteral("SELECT rowid FROM fts WHERE kind = 'clip'")), QString::number(remembered));

    ASSERT_TRUE(db.updateSession(id, QStringLiteral("/home/u/a.txt"), std::nullopt));
    EXPECT_EQ(cli(QStringLiteral("SELECT group_concat(kind, ',') FROM (SELECT kind FROM fts ORDER BY rowid)")),
              QStringLiteral("clip,session"));
}

TEST_F(MemoryDatabaseWrites, OnlyTheLatestSixtyFourSessionsAreRemembered)
{
    QList<qint64> ids;
    for (int i = 0; i < 65; ++i)
        ids.append(addSession(QStringLiteral("App"), at("2025-03-14T09:00:00").addSecs(i),
                              at("2025-03-14T09:00:00").addSecs(i + 1)));
    EXPECT_EQ(db.rememberedSessionRows().size(), 64);
    EXPECT_FALSE(db.rememberedSessionRows().contains(ids.first()));
    // Not remembered: a second index row is added and the first stays.
    ASSERT_TRUE(db.updateSession(ids.first(), std::nullopt, QStringLiteral("https://a.example")));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM fts WHERE ref = %1").arg(ids.first())), QStringLiteral("2"));
}

TEST_F(MemoryDatabaseWrites, EndingASessionLeavesItsIndexRowAlone)
{
    const qint64 id = addSession(QStringLiteral("App"), at("2025-03-14T09:00:00"), at("2025-03-14T09:00:02"));
    ASSERT_TRUE(db.endSession(id, at("2025-03-14T09:30:00")));
    EXPECT_EQ(ok(db.session(id))->end, at("2025-03-14T09:30:00"));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) || ' ' || at FROM fts")), QStringLiteral("1 1741942800.0"));
}

TEST_F(MemoryDatabaseWrites, SessionWithoutTitleDocumentOrUrlIndexesEmptyTexts)
{
    addSession(QStringLiteral("Terminal"), at("2025-03-14T09:00:00"), at("2025-03-14T09:01:00"));
    EXPECT_EQ(cli(QStringLiteral("SELECT quote(body) || quote(title) FROM fts")), QStringLiteral("''''"));
    EXPECT_EQ(MemoryDatabase::sessionText(
                  {0, {}, {}, QString(), QStringLiteral("/a/b/"), QStringLiteral("u"), QDateTime(), QDateTime()}),
              QStringLiteral(" b u"));
}

TEST_F(MemoryDatabaseReads, SessionsOverlappingASpan)
{
    const QDateTime from = at("2025-03-14T10:00:00");
    const QDateTime to = at("2025-03-14T11:00:00");
    const qint64 across = addSession(QStringLiteral("Across"), at("2025-03-14T09:00:00"), at("2025-03-14T10:30:00"));
    const qint64 endsAtFrom = addSession(QStringLiteral("EndsAtFrom"), at("2025-03-14T09:50:00"), from);
    const qint64 startsAtTo = addSession(QStringLiteral("StartsAtTo"), to, at("2025-03-14T11:20:00"));
    addSession(QStringLiteral("TooShort"), at("2025-03-14T10:10:00"), at("2025-03-14T10:10:04"));
    addSession(QStringLiteral("Before"), at("2025-03-14T08:00:00"), at("2025-03-14T09:59:59"));
    addSession(QStringLiteral("After"), at("2025-03-14T11:00:01"), at("2025-03-14T11:30:00"));

    QList<qint64> found;
    for (const MemorySession &s : ok(db.sessions(from, to, 5)))
        found.append(s.id);
    EXPECT_EQ(found, (QList<qint64>{across, endsAtFrom, startsAtTo}));
}

TEST_F(MemoryDatabaseReads, RowsReadBackAsWritten)
{
    const MemorySession written{0,
                                QStringLiteral("Editor"),
                                QStringLiteral("org.example.editor"),
                                std::nullopt,
                                QStringLiteral("/home/u/Work/Plan.txt"),
                                std::nullopt,
                                at("2025-03-14T09:00:00.250"),
                                at("2025-03-14T09:10:00")};
    const qint64 id = db.insertSession(written).value();
    MemorySession expected = written;
    expected.id = id;
    EXPECT_EQ(ok(db.session(id)), expected);
    EXPECT_FALSE(ok(db.session(id + 1)).has_value());
    EXPECT_EQ(ok(db.documentSessions(QStringLiteral("/home/u/Work/Plan.txt"))), QList<MemorySession>{expected});

    ASSERT_TRUE(db.insertClip(at("2025-03-14T09:05:00"), QStringLiteral("Editor"), QStringLiteral("ed"),
                              QStringLiteral("before") + QChar(0) + QStringLiteral("after")));
    const QList<MemoryHit> clips = ok(db.recentClips(5));
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips.first().title, QStringLiteral("Clipboard"));
    EXPECT_EQ(clips.first().snippet, QStringLiteral("before"));
    EXPECT_EQ(clips.first().id(), QStringLiteral("clip-1"));
    EXPECT_FALSE(clips.first().sessionID.has_value());

    ASSERT_TRUE(db.insertFiles({{QStringLiteral("/d/a.pdf"), QStringLiteral("added")}}, at("2025-03-14T09:00:00")));
    ASSERT_TRUE(db.insertFiles({{QStringLiteral("/d/a.pdf"), QStringLiteral("removed")}}, at("2025-03-14T08:00:00")));
    EXPECT_EQ(ok(db.fileEvents(QStringLiteral("/d/a.pdf"))),
              (QList<FileEventRecord>{{at("2025-03-14T08:00:00"), QStringLiteral("removed")},
                                      {at("2025-03-14T09:00:00"), QStringLiteral("added")}}));
}

TEST_F(MemoryDatabaseReads, DocumentsMatchTheFileNameOnlyNewestFirst)
{
    addSession(QStringLiteral("Ed"), at("2025-03-14T09:00:00"), at("2025-03-14T09:10:00"), std::nullopt,
               QStringLiteral("/home/u/Budget/plan.txt"));
    addSession(QStringLiteral("Ed"), at("2025-03-14T10:00:00"), at("2025-03-14T10:10:00"), std::nullopt,
               QStringLiteral("/home/u/budget-2025.ods"));
    addSession(QStringLiteral("Ed"), at("2025-03-14T08:00:00"), at("2025-03-14T08:10:00"), std::nullopt,
               QStringLiteral("/home/u/old BUDGET.ods"));
    EXPECT_EQ(ok(db.documents(QStringLiteral("budget"))),
              (QStringList{QStringLiteral("/home/u/budget-2025.ods"), QStringLiteral("/home/u/old BUDGET.ods")}));
    EXPECT_TRUE(ok(db.documents(QString())).isEmpty());
}

TEST_F(MemoryDatabaseReads, StatsCountRowsAndMeasureTheFiles)
{
    MemoryStats fresh = ok(db.stats());
    EXPECT_EQ(fresh.sessions + fresh.screens + fresh.clips + fresh.files, 0);
    EXPECT_FALSE(fresh.since.has_value());
    EXPECT_EQ(fresh.bytes, QFileInfo(path()).size() + QFileInfo(path() + QStringLiteral("-wal")).size());
    EXPECT_GT(fresh.bytes, 0);

    addSession(QStringLiteral("B"), at("2025-03-14T10:00:00"), at("2025-03-14T10:10:00"));
    addSession(QStringLiteral("A"), at("2025-03-14T09:00:00"), at("2025-03-14T09:10:00"));
    ASSERT_TRUE(
        db.insertClip(at("2025-03-14T09:05:00"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("x")));
    const MemoryStats stats = ok(db.stats());
    EXPECT_EQ(stats.sessions, 2);
    EXPECT_EQ(stats.clips, 1);
    EXPECT_EQ(stats.since, at("2025-03-14T09:00:00"));
}

TEST_F(MemoryDatabaseReads, TheFileStaysSoundForAnIndependentReader)
{
    const qint64 id =
        addSession(QStringLiteral("Ed"), at("2025-03-14T09:00:00"), at("2025-03-14T09:10:00"), QStringLiteral("Plan"));
    ASSERT_TRUE(db.updateSession(id, QStringLiteral("/p.txt"), std::nullopt));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(db.insertScreen(id, at("2025-03-14T09:01:00").addSecs(i), QStringLiteral("Ed"),
                                    QStringLiteral("ed"), QStringLiteral("Plan"), QStringLiteral("line %1").arg(i)));
    ASSERT_TRUE(db.deleteSince(at("2025-03-14T09:01:30")));
    EXPECT_EQ(cli(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(cli(QStringLiteral("INSERT INTO fts(fts) VALUES('integrity-check')")), QString());
    // Every index row names a record of its own kind.
    EXPECT_EQ(cli(QStringLiteral(
                  "SELECT count(*) FROM fts f WHERE NOT EXISTS (SELECT 1 FROM screen WHERE f.kind = 'screen' AND id = "
                  "f.ref UNION ALL SELECT 1 FROM sessions WHERE f.kind = 'session' AND id = f.ref)")),
              QStringLiteral("0"));
}
