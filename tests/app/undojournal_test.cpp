#include "app/undojournal.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace mivel {
namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonArray fileArray(const QString &path)
{
    auto parsed = json::parse(readAll(path));
    return parsed ? parsed->toArray() : QJsonArray();
}

QByteArray entriesJson(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                                 {"date", 700000000.0 + i},
                                 {"title", QStringLiteral("change %1").arg(i)},
                                 {"moves", QJsonArray{}},
                                 {"undone", false}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

TEST(UndoJournal, KeepsTheNewestHundredInMemoryAndFile)
{
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("undo.json"));
    UndoJournal journal(path);
    QUuid first;
    for (int i = 0; i < 101; ++i) {
        const QUuid id = journal.recordMoves(QStringLiteral("change %1").arg(i), {});
        if (i == 0)
            first = id;
    }
    EXPECT_EQ(journal.entries().size(), 100);
    EXPECT_FALSE(journal.entry(first)) << "pruned entries can't be found";
    EXPECT_EQ(journal.entries().first().title, QStringLiteral("change 1"));
    EXPECT_EQ(fileArray(path).size(), 100);
}

TEST(UndoJournal, LongerFileLoadsWholeAndNextRecordingCutsIt)
{
    test::TempFolder dir;
    const QString path = dir.write(QStringLiteral("undo.json"), entriesJson(130));
    UndoJournal journal(path);
    EXPECT_EQ(journal.entries().size(), 130);
    journal.recordEvents(QStringLiteral("Planned the day"), {QStringLiteral("E1")});
    EXPECT_EQ(journal.entries().size(), 100);
    EXPECT_EQ(journal.entries().first().title, QStringLiteral("change 31"));
    EXPECT_EQ(fileArray(path).size(), 100);
}

TEST(UndoJournal, WritesOnlyTheKeysAnEntryHasWithDatesSince2001)
{
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("undo.json"));
    UndoJournal journal(path);
    const QUuid id = journal.recordEvents(QStringLiteral("Planned the day"), {QStringLiteral("E1")});
    const QJsonObject written = fileArray(path).at(0).toObject();
    QStringList keys = written.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"date", "events", "id", "moves", "title", "undone"}));
    EXPECT_EQ(written.value("id").toString(), id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(written.value("moves").toArray().size(), 0);
    EXPECT_EQ(written.value("undone"), QJsonValue(false));
    EXPECT_FALSE(readAll(path).contains('\n'));

    // Every time in the file counts from 2001, those inside facts and event times too.
    const QDateTime newYear(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    UndoJournal::Entry entry;
    entry.id = QUuid::createUuid();
    entry.date = newYear;
    entry.title = QStringLiteral("Moved a meeting");
    entry.moves = {{QStringLiteral("/a"), QStringLiteral("/b"), std::nullopt},
                   {QStringLiteral("/c"), QStringLiteral("/d"), true}};
    entry.facts = QList<Fact>{{QUuid::createUuid(), QStringLiteral("likes tea"), newYear}};
    entry.eventTimes = QList<UndoJournal::EventTime>{{QStringLiteral("E2"), newYear, newYear.addSecs(3600)}};
    entry.reopen = QList<UndoJournal::Reopen>{{QString(), QStringLiteral("Firefox")}};
    entry.settings = QList<UndoJournal::SettingRestore>{};
    entry.records = QList<UndoJournal::Record>{{QStringLiteral("subscriptions"), QStringLiteral("A1"), QStringLiteral("{\"name\":\"Gym\"}")},
                                               {QStringLiteral("subscriptions"), QStringLiteral("B2"), std::nullopt}};
    journal.append(entry);
    ASSERT_TRUE(journal.save());
    const QJsonObject second = fileArray(path).at(1).toObject();
    EXPECT_EQ(second.value("date").toDouble(), 788918400.0);
    EXPECT_EQ(second.value("facts").toArray().at(0).toObject().value("created").toDouble(), 788918400.0);
    EXPECT_EQ(second.value("eventTimes").toArray().at(0).toObject().value("end").toDouble(), 788922000.0);
    EXPECT_FALSE(second.value("moves").toArray().at(0).toObject().contains("created"));
    EXPECT_EQ(second.value("moves").toArray().at(1).toObject().value("created"), QJsonValue(true));
    EXPECT_TRUE(second.value("settings").isArray()) << "a present list is written even when empty";
    EXPECT_FALSE(second.contains("children"));
    // A record that was added (nothing before it) writes no "before".
    EXPECT_EQ(second.value("records").toArray().at(0).toObject().value("before").toString(), QStringLiteral("{\"name\":\"Gym\"}"));
    EXPECT_FALSE(second.value("records").toArray().at(1).toObject().contains("before"));

    UndoJournal reloaded(path);
    ASSERT_EQ(reloaded.entries().size(), 2);
    EXPECT_EQ(reloaded.entries().at(1), entry);
}

TEST(UndoJournal, MalformedFileIsSetAsideNotWipedByTheNextRecording)
{
    test::TempFolder dir;
    // One entry lacks "undone": the file can't be read as a journal.
    const QByteArray broken = R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","date":1,"title":"x","moves":[]}])";
    const QString path = dir.write(QStringLiteral("undo.json"), broken);
    UndoJournal journal(path);
    EXPECT_TRUE(journal.entries().isEmpty());
    journal.recordMoves(QStringLiteral("Renamed a file"), {});

    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    EXPECT_EQ(files[0], QStringLiteral("undo.json"));
    EXPECT_TRUE(files[1].startsWith(QStringLiteral("undo.unreadable-")));
    EXPECT_EQ(readAll(dir.file(files[1])), broken);
    EXPECT_EQ(fileArray(path).size(), 1);
}

TEST(UndoJournal, FindsEntriesAndTheLastUndoable)
{
    UndoJournal journal(std::nullopt);
    EXPECT_FALSE(journal.lastUndoable());
    const QUuid a = journal.recordMoves(QStringLiteral("a"), {});
    const QUuid b = journal.recordMoves(QStringLiteral("b"), {});
    const QUuid c = journal.recordMoves(QStringLiteral("c"), {});
    journal.markUndone(c);
    EXPECT_EQ(journal.lastUndoable()->id, b);
    journal.markUndone(b);
    journal.markUndone(a);
    EXPECT_FALSE(journal.lastUndoable());
    EXPECT_TRUE(journal.entry(a)->undone);
    EXPECT_FALSE(journal.entry(QUuid::createUuid()));
}

TEST(UndoJournal, ReadsIdsInAnyCase)
{
    test::TempFolder dir;
    const QString path = dir.write(
        QStringLiteral("undo.json"),
        R"([{"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","date":1,"title":"x","moves":[],"undone":true,"extra":1}])");
    UndoJournal journal(path);
    ASSERT_EQ(journal.entries().size(), 1);
    EXPECT_EQ(journal.entries().at(0).id, QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")));
}

} // namespace
} // namespace mivel
