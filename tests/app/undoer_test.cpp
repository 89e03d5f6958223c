#include "app/settingsstore.h"
#include "app/undoer.h"
#include "platform/trashdouble.h"

#include "support/coro.h"
#include "support/fakeprograms.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace mivel {
namespace {

// Calendar double: items by id; ids in `failing` are there but can't be saved.
class EventsDouble final : public EventStore
{
public:
    std::map<QString, QDateTime> events; // id -> start
    QSet<QString> completedReminders;
    QSet<QString> reminders; // open ones
    QSet<QString> failing;

    std::expected<void, CalendarError> removeEvent(const QString &id) override
    {
        if (failing.contains(id))
            return std::unexpected(CalendarError{CalendarError::Kind::Failed, QStringLiteral("the calendar is read-only")});
        if (!events.erase(id))
            return std::unexpected(CalendarError{CalendarError::Kind::Missing, {}});
        return {};
    }
    std::expected<void, CalendarError> reopenReminder(const QString &id) override
    {
        if (!completedReminders.remove(id))
            return std::unexpected(CalendarError{CalendarError::Kind::Missing, {}});
        return {};
    }
    std::expected<void, CalendarError> removeReminder(const QString &id) override
    {
        if (failing.contains(id))
            return std::unexpected(CalendarError{CalendarError::Kind::Failed, QStringLiteral("the list is read-only")});
        if (!reminders.remove(id))
            return std::unexpected(CalendarError{CalendarError::Kind::Missing, {}});
        return {};
    }
    std::expected<void, CalendarError> moveEvent(const QString &id, const QDateTime &start, const QDateTime &) override
    {
        auto it = events.find(id);
        if (it == events.end())
            return std::unexpected(CalendarError{CalendarError::Kind::Missing, {}});
        it->second = start;
        return {};
    }
};

class FactsDouble final : public FactsRestorer
{
public:
    QList<Fact> remembered;
    bool readOnly = false;
    std::expected<int, QString> restore(const QList<Fact> &facts) override
    {
        if (readOnly)
            return std::unexpected(QStringLiteral("the facts file is read-only"));
        int added = 0;
        for (const Fact &f : facts) {
            const bool known = std::any_of(remembered.begin(), remembered.end(),
                                           [&](const Fact &r) { return r.id == f.id; });
            if (!known) {
                remembered.append(f);
                ++added;
            }
        }
        return added;
    }
};

class OpenerDouble final : public AppOpener
{
public:
    QList<UndoJournal::Reopen> opened;
    QCoro::Task<std::expected<void, QString>> reopen(UndoJournal::Reopen what) override
    {
        opened.append(what);
        co_return std::expected<void, QString>{};
    }
};

class UndoerTest : public ::testing::Test
{
protected:
    UndoerTest()
        : trash(dir.file(QStringLiteral("trash")))
        , undoer(journal, {&trash, &events, nullptr, &facts, &opener})
    {
    }

    std::expected<UndoReport, UndoError> undo(const QUuid &id) { return test::await(undoer.undo(id)); }

    QString file(const QString &name, const QByteArray &bytes = "x") { return dir.write(name, bytes); }

    // Moves `path` to the Trash as the file tools would, and records it.
    QUuid trashAndRecord(const QStringList &paths)
    {
        QList<UndoJournal::Move> moves;
        for (const QString &p : paths)
            moves.append({p, *trash.moveToTrash(p), std::nullopt});
        return journal.recordMoves(QStringLiteral("Moved to the Trash"), moves);
    }

    test::TempFolder dir;
    UndoJournal journal{std::nullopt};
    TrashDouble trash;
    EventsDouble events;
    FactsDouble facts;
    OpenerDouble opener;
    Undoer undoer;
};

TEST_F(UndoerTest, LookUpErrors)
{
    auto unknown = undo(QUuid::createUuid());
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message, QStringLiteral("That change is no longer in Mivel's history."));

    const QUuid id = journal.recordMoves(QStringLiteral("nothing"), {});
    auto first = undo(id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->restored, 0);
    EXPECT_TRUE(journal.entry(id)->undone);
    auto again = undo(id);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, QStringLiteral("That was already undone."));
}

TEST_F(UndoerTest, GroupWhoseChildrenAreGoneOrUndoneIsMarkedUndone)
{
    const QUuid done = journal.recordMoves(QStringLiteral("done"), {});
    journal.markUndone(done);
    const QUuid group = journal.recordGroup(QStringLiteral("mode"), {done, QUuid::createUuid()});
    auto result = undo(group);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 0);
    EXPECT_TRUE(journal.entry(group)->undone);
}

TEST_F(UndoerTest, ItemTakenOutOfTheTrashIsReportedAndEntryClosed)
{
    const QString a = file(QStringLiteral("docs/a.txt"));
    const QUuid id = trashAndRecord({a});
    QFile::remove(journal.entry(id)->moves[0].to);
    auto result = undo(id);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("Couldn't undo: a.txt is no longer in the Trash."));
    EXPECT_TRUE(journal.entry(id)->undone);
}

TEST_F(UndoerTest, NewItemAtTheOldPlaceIsNeverOverwrittenAndCanBeRetried)
{
    const QString a = file(QStringLiteral("a.txt"), "old");
    const QUuid id = trashAndRecord({a});
    file(QStringLiteral("a.txt"), "new");
    auto result = undo(id);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("Couldn't undo: something new is already at %1.").arg(a));
    EXPECT_FALSE(journal.entry(id)->undone);
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("new"));
    f.close();

    QFile::remove(a);
    auto retried = undo(id);
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->restored, 1);
    EXPECT_TRUE(journal.entry(id)->undone);
}

TEST_F(UndoerTest, ChainedMovesGoBackLastFirst)
{
    const QString a = file(QStringLiteral("a.txt"), "content");
    const QString b = dir.file(QStringLiteral("b.txt"));
    const QString c = dir.file(QStringLiteral("sub/c.txt"));
    QFile::rename(a, b);
    QDir().mkpath(dir.file(QStringLiteral("sub")));
    QFile::rename(b, c);
    const QUuid id = journal.recordMoves(QStringLiteral("Renamed"), {{a, b, std::nullopt}, {b, c, std::nullopt}});
    auto result = undo(id);
    ASSERT_TRUE(result) << result.error().message.toStdString();
    EXPECT_EQ(result->restored, 2);
    EXPECT_TRUE(result->problems.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(c));
}

TEST_F(UndoerTest, PartialUndoIsReportedAndOnlyWhatFailedIsRetried)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QString b = file(QStringLiteral("b.txt"));
    const QString c = file(QStringLiteral("c.txt"));
    const QUuid id = trashAndRecord({a, b, c});
    const auto moves = journal.entry(id)->moves;
    QFile::remove(moves[2].to);                                  // c: emptied from the Trash
    trash.failFor(moves[1].to, QStringLiteral("Permission denied")); // b: can't be moved now

    auto result = undo(id);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 1);
    EXPECT_TRUE(result->partial());
    EXPECT_TRUE(result->retryable);
    EXPECT_EQ(result->problems, (QStringList{"c.txt is no longer in the Trash", "b.txt: Permission denied"}));
    EXPECT_TRUE(result->message().contains(QStringLiteral("b.txt: Permission denied")));
    EXPECT_TRUE(QFileInfo::exists(a));

    const auto open = journal.entry(id);
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->undone);
    ASSERT_EQ(open->moves.size(), 1) << "only what failed stays to be undone";
    EXPECT_EQ(open->moves[0].from, b);
    EXPECT_EQ(journal.lastUndoable()->id, id);

    trash.clearFailures();
    auto retried = undo(id);
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->restored, 1);
    EXPECT_TRUE(retried->problems.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(journal.entry(id)->undone);
}

TEST_F(UndoerTest, CreatedItemsGoToTheTrash)
{
    const QString made = file(QStringLiteral("photo.jpg"));
    const QString stuck = file(QStringLiteral("archive.zip"));
    trash.failFor(stuck, QStringLiteral("Permission denied"));
    const QUuid id = journal.recordMoves(QStringLiteral("Converted"),
                                         {{QStringLiteral("/src/photo.heic"), made, true},
                                          {QStringLiteral("/src/x"), dir.file(QStringLiteral("gone.pdf")), true},
                                          {QStringLiteral("/src/y"), stuck, true}});
    auto result = undo(id);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 1);
    EXPECT_FALSE(QFileInfo::exists(made));
    EXPECT_EQ(trash.trashed(), QStringList{made});
    EXPECT_EQ(result->problems, (QStringList{"archive.zip: Permission denied", "gone.pdf is already gone"}));
    EXPECT_TRUE(result->retryable) << "an item still there that could not be trashed can be tried again";
}

TEST_F(UndoerTest, FactsCountOnlyWhatWasReallyAddedBack)
{
    const Fact one{QUuid::createUuid(), QStringLiteral("one"), QDateTime::currentDateTimeUtc()};
    const Fact two{QUuid::createUuid(), QStringLiteral("two"), QDateTime::currentDateTimeUtc()};
    const Fact three{QUuid::createUuid(), QStringLiteral("three"), QDateTime::currentDateTimeUtc()};
    facts.remembered = {one, two};
    const QUuid id = journal.recordFacts(QStringLiteral("Forgot"), {one, two, three});
    auto result = undo(id);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 1);
    EXPECT_EQ(facts.remembered.size(), 3);
}

// Facts that couldn't be written back are no success: the undo says so and the entry stays open
// with them, so undoing again puts them back once the file can be written.
TEST_F(UndoerTest, FactsThatCouldNotBeWrittenBackStayForAnotherTry)
{
    const Fact one{QUuid::createUuid(), QStringLiteral("one"), QDateTime::currentDateTimeUtc()};
    const QUuid id = journal.recordFacts(QStringLiteral("Forgot"), {one});
    facts.readOnly = true;
    auto failed = undo(id);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "Couldn't undo: remembered facts: the facts file is read-only.");
    facts.readOnly = false;
    auto retried = undo(id);
    ASSERT_TRUE(retried) << retried.error().message.toStdString();
    EXPECT_EQ(retried->restored, 1);
    EXPECT_EQ(facts.remembered.size(), 1);
}

TEST_F(UndoerTest, CalendarParts)
{
    events.events = {{QStringLiteral("E1"), QDateTime::currentDateTimeUtc()},
                     {QStringLiteral("M1"), QDateTime::currentDateTimeUtc()}};
    events.completedReminders = {QStringLiteral("R1")};
    const QUuid created = journal.recordEvents(QStringLiteral("Planned"), {QStringLiteral("gone"), QStringLiteral("E1")});
    auto result = undo(created);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 1);
    EXPECT_EQ(result->problems, QStringList{"that calendar event is already gone"});
    EXPECT_FALSE(result->retryable);
    EXPECT_TRUE(journal.entry(created)->undone);

    const QUuid reminders = journal.recordReminders(QStringLiteral("Done"), {QStringLiteral("R1"), QStringLiteral("E9")});
    result = undo(reminders);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 1);
    EXPECT_EQ(result->problems, QStringList{"that reminder is gone"});

    // An added reminder is deleted again; one that can't be is kept for another try.
    events.reminders = {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};
    events.failing = {QStringLiteral("A3")};
    const QUuid added = journal.recordAddedReminders(QStringLiteral("Added"),
                                                     {QStringLiteral("A1"), QStringLiteral("gone"), QStringLiteral("A3")});
    result = undo(added);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 1);
    EXPECT_EQ(result->problems, (QStringList{"that reminder is already gone", "the list is read-only"}));
    EXPECT_TRUE(result->retryable);
    EXPECT_EQ(events.reminders, (QSet<QString>{QStringLiteral("A2"), QStringLiteral("A3")}));
    EXPECT_EQ(journal.entry(added)->addedReminders, QStringList{QStringLiteral("A3")});
    events.failing.clear();
    result = undo(added);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 1);
    EXPECT_EQ(events.reminders, QSet<QString>{QStringLiteral("A2")});
    EXPECT_TRUE(journal.entry(added)->undone);

    const QDateTime before(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
    const QUuid moved = journal.recordCalendar(QStringLiteral("Moved"), std::nullopt,
                                               {{QStringLiteral("M1"), before, before.addSecs(1800)},
                                                {QStringLiteral("M2"), before, before}});
    result = undo(moved);
    ASSERT_TRUE(result);
    EXPECT_EQ(events.events[QStringLiteral("M1")], before);
    EXPECT_EQ(result->problems, QStringList{"that calendar event is gone"});

    events.events[QStringLiteral("F1")] = before;
    events.failing = {QStringLiteral("F1")};
    const QUuid locked = journal.recordEvents(QStringLiteral("Planned"), {QStringLiteral("F1")});
    result = undo(locked);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("Couldn't undo: the calendar is read-only."));
    EXPECT_FALSE(journal.entry(locked)->undone);
}

TEST_F(UndoerTest, ChildFailureIsTakenOverWhole)
{
    const QString a = file(QStringLiteral("a.txt"));
    const QUuid child = trashAndRecord({a});
    file(QStringLiteral("a.txt"), "new");
    const QUuid group = journal.recordGroup(QStringLiteral("Cleaned the desk"), {child});
    auto result = undo(group);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message,
              QStringLiteral("Couldn't undo: Couldn't undo: something new is already at %1..").arg(a));
    EXPECT_FALSE(journal.entry(group)->undone);
    EXPECT_FALSE(journal.entry(child)->undone);
}

TEST_F(UndoerTest, GroupNamingItselfDoesNotLoop)
{
    UndoJournal::Entry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    entry.title = QStringLiteral("damaged");
    entry.children = QList<QUuid>{entry.id};
    journal.append(entry);
    auto result = undo(entry.id);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("Couldn't undo: That change is being undone already.."));
}

TEST_F(UndoerTest, SettingsGoBackThroughTheSettingsStoreKeepingTheirType)
{
    SettingsStore settings(dir.file(QStringLiteral("config")), QStringLiteral("undo-test"));
    settings.setValue(QStringLiteral("voice.enabled"), false);
    settings.setValue(QStringLiteral("pro.briefHour"), 7);
    AppSettingRestorer restorer(settings);
    Undoer withSettings(journal, {&trash, &events, &restorer, &facts, &opener});
    const QUuid id = journal.recordSettings(
        QStringLiteral("Changed settings"),
        {{QStringLiteral("voice.enabled"), QStringLiteral("true")}, {QStringLiteral("pro.briefHour"), QStringLiteral("8")}});
    auto result = test::await(withSettings.undo(id));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 2);
    EXPECT_EQ(settings.object(QStringLiteral("voice.enabled"))->typeId(), QMetaType::Bool);
    EXPECT_TRUE(settings.boolValue(QStringLiteral("voice.enabled")));
    EXPECT_EQ(settings.doubleValue(QStringLiteral("pro.briefHour")), 8.0);

    const QUuid desktop = journal.recordSettings(QStringLiteral("Dark"), {{QStringLiteral("dark_mode"), QStringLiteral("true")}});
    auto refused = test::await(withSettings.undo(desktop));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, QStringLiteral("Couldn't undo: Mivel can't put dark_mode back.."));
}

TEST_F(UndoerTest, ReopenCountsWhatOpened)
{
    const QUuid id = journal.recordReopen(QStringLiteral("Quit"), {{QString(), QStringLiteral("Firefox")}});
    auto result = undo(id);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->restored, 1);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened[0].app, QStringLiteral("Firefox"));
}

// gio stands in as a script that writes its arguments, one a line.
class GioOpenerTest : public ::testing::Test
{
protected:
    GioOpenerTest()
    {
        log = dir.file(QStringLiteral("gio.log"));
        programs.add(QStringLiteral("gio"), "printf '%s\\n' \"$@\" > '" + log.toUtf8() + "'\n");
        apps = dir.file(QStringLiteral("applications"));
        dir.write(QStringLiteral("applications/org.mozilla.firefox.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Firefox\nExec=firefox %u\n");
    }
    QStringList arguments() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    std::expected<void, QString> reopen(const UndoJournal::Reopen &what, std::chrono::milliseconds limit = GioAppOpener::kTimeLimit)
    {
        GioAppOpener opener({apps}, limit);
        return test::await(opener.reopen(what));
    }

    test::TempFolder dir;
    test::FakePrograms programs;
    QString log;
    QString apps;
};

TEST_F(GioOpenerTest, AppByNameIsLaunchedFromItsInstalledEntry)
{
    ASSERT_TRUE(reopen({QString(), QStringLiteral("firefox")}));
    EXPECT_EQ(arguments(), (QStringList{"launch", "--", apps + "/org.mozilla.firefox.desktop"}));
    auto unknown = reopen({QString(), QStringLiteral("../../bin/sh")});
    ASSERT_FALSE(unknown);
    EXPECT_TRUE(unknown.error().contains(QStringLiteral("no installed app")));
}

TEST_F(GioOpenerTest, TargetsAreNeverReadAsOptionsOrRunAsPrograms)
{
    const QString odd = dir.write(QStringLiteral("-rf notes.txt"), "x");
    ASSERT_TRUE(reopen({odd, std::nullopt}));
    EXPECT_EQ(arguments(), (QStringList{"open", QUrl::fromLocalFile(odd).toString(QUrl::FullyEncoded)}));
    EXPECT_TRUE(arguments().at(1).startsWith(QStringLiteral("file:///")));

    ASSERT_TRUE(reopen({QStringLiteral("https://example.org/a?b=c"), std::nullopt}));
    EXPECT_EQ(arguments().at(1), QStringLiteral("https://example.org/a?b=c"));

    const QString script = dir.write(QStringLiteral("run.sh"), "#!/bin/sh\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = dir.write(QStringLiteral("evil.desktop"), "[Desktop Entry]\n");
    for (const QString &target : {QStringLiteral("-rf"), script, entry, QUrl::fromLocalFile(script).toString(),
                                  QStringLiteral("javascript:alert(1)")}) {
        QFile::remove(log);
        EXPECT_FALSE(reopen({target, std::nullopt})) << target.toStdString();
        EXPECT_TRUE(arguments().isEmpty()) << target.toStdString();
    }
}

// The app gio starts keeps gio's output and may write to it long after gio has ended (a
// terminal's font warnings): that must not kill it. And gio's own complaint is still reported.
TEST_F(GioOpenerTest, TheStartedAppOutlivesGioAndGioSaysWhyItFailed)
{
    const QString marker = dir.file(QStringLiteral("still-running"));
    programs.add(QStringLiteral("gio"), "( sleep 1; echo late warning >&2; echo again; touch '" + marker.toUtf8()
                                            + "' ) &\nexit 0\n");
    ASSERT_TRUE(reopen({QString(), QStringLiteral("firefox")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 5000)) << "the started app was killed";

    programs.add(QStringLiteral("gio"), "echo 'gio: no such application' >&2\nexit 1\n");
    const auto failed = reopen({QString(), QStringLiteral("firefox")});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), QStringLiteral("couldn't open firefox again: gio: no such application"));
}

TEST_F(GioOpenerTest, HungOpenIsCutOffWithoutBlockingTheEventLoop)
{
    programs.add(QStringLiteral("gio"), "sleep 20\n");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    auto result = reopen({QStringLiteral("https://example.org"), std::nullopt}, std::chrono::milliseconds(400));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().contains(QStringLiteral("took too long")));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GT(ticks, 5) << "the event loop kept running while waiting";
}

} // namespace
} // namespace mivel
