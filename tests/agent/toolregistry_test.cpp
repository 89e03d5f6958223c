// The tool registry: finding tools, confirmation, must-ask reasons, failures as replies, and the
// activity entries with the undo entries each call made, also when calls overlap.
#include "agent/tools/toolregistry.h"
#include "agent/tools/undowindow.h"

#include "support/coro.h"
#include "tooltestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace mivel;
using namespace mivel::test;

namespace {

struct Fixture {
    std::shared_ptr<RecordingActivityLog> log = std::make_shared<RecordingActivityLog>();
    std::shared_ptr<FakeToolContext> context = std::make_shared<FakeToolContext>();

    ToolRegistry registry(QList<ToolPtr> tools, ToolRegistry::MustAskRule mustAsk = {}) const
    {
        return ToolRegistry(std::move(tools), ToolRegistry::Connection::Local, {{}, std::move(mustAsk), log});
    }
};

ToolReply call(const ToolRegistry &registry, const QString &name, ToolContextPtr context, ToolArguments arguments = {})
{
    return await(registry.run(name, std::move(arguments), std::move(context)));
}

ScriptedTool::Work recording(const QString &title, const QString &reply = QStringLiteral("done"))
{
    return [title, reply](const ToolArguments &, ToolContext &context) -> std::expected<ToolReply, ToolError> {
        context.journal().recordSettings(title, {});
        return ToolReply{reply, false};
    };
}

} // namespace

TEST(ToolRegistry, UnknownNamesAreRefusedAndNotLogged)
{
    Fixture f;
    const ToolRegistry registry = f.registry({std::make_shared<ScriptedTool>("list_things", Risk::Safe, true)});
    EXPECT_EQ(call(registry, "List_things", f.context), (ToolReply{"Unknown tool List_things.", true}));
    EXPECT_EQ(call(registry, " list_things", f.context).isError, true);
    EXPECT_TRUE(f.log->entries().isEmpty());
}

TEST(ToolRegistry, SafeReadOnlyToolRunsWithoutAskingAndLeavesNoTrace)
{
    Fixture f;
    auto tool = std::make_shared<ScriptedTool>("list_things", Risk::Safe, true);
    const ToolRegistry registry = f.registry({tool});
    EXPECT_EQ(call(registry, "list_things", f.context), (ToolReply{"done", false}));
    EXPECT_EQ(tool->runs, 1);
    EXPECT_TRUE(f.context->asked.isEmpty());
    EXPECT_TRUE(f.log->entries().isEmpty());
}

TEST(ToolRegistry, DeclinedRequestsRunNothingAndLogNothing)
{
    Fixture f;
    auto safe = std::make_shared<ScriptedTool>("show_it", Risk::Safe);
    safe->asks = askWithTitle("Show it?");
    auto change = std::make_shared<ScriptedTool>("move_it", Risk::Change);
    change->asks = askWithTitle("Move 3 files?");
    const ToolRegistry registry = f.registry({safe, change});
    f.context->approve = false;

    EXPECT_EQ(call(registry, "show_it", f.context),
              (ToolReply{"The user declined: Show it? Nothing was changed. Don't retry unless they ask.", true}));
    EXPECT_EQ(call(registry, "move_it", f.context).text,
              "The user declined: Move 3 files? Nothing was changed. Don't retry unless they ask.");
    EXPECT_EQ(safe->runs + change->runs, 0);
    EXPECT_EQ(f.context->asked.size(), 2);
    EXPECT_TRUE(f.log->entries().isEmpty());
}

TEST(ToolRegistry, ChangingToolWithoutARequestIsNotRun)
{
    Fixture f;
    auto tool = std::make_shared<ScriptedTool>("trash_it", Risk::Change);
    const ToolRegistry registry = f.registry({tool}, [](const QString &, const ToolArguments &) {
        return std::optional<QString>("it can't be undone");
    });
    EXPECT_EQ(call(registry, "trash_it", f.context),
              (ToolReply{"trash_it can change things but gave nothing to confirm, so it was not run.", true}));
    EXPECT_EQ(tool->runs, 0);
    EXPECT_TRUE(f.context->asked.isEmpty());
    EXPECT_TRUE(f.log->entries().isEmpty());
}

TEST(ToolRegistry, TheRegistrySetsTheDangerousAndMustAskFields)
{
    Fixture f;
    auto claimsDanger = std::make_shared<ScriptedTool>("move_it", Risk::Change);
    claimsDanger->asks = [](const ToolArguments &) -> std::expected<std::optional<ConfirmRequest>, ToolError> {
        return ConfirmRequest{"Move it?", "", {}, "Move", false, true, QString("made up")};
    };
    auto dangerous = std::make_shared<ScriptedTool>("wipe_it", Risk::Dangerous);
    dangerous->asks = askWithTitle("Wipe it?");
    const ToolRegistry registry = f.registry({claimsDanger, dangerous}, [](const QString &name, const ToolArguments &) {
        return name == "wipe_it" ? std::optional<QString>("it wipes") : std::nullopt;
    });

    call(registry, "move_it", f.context);
    call(registry, "wipe_it", f.context);
    ASSERT_EQ(f.context->asked.size(), 2);
    EXPECT_FALSE(f.context->asked[0].dangerous);
    EXPECT_EQ(f.context->asked[0].mustAsk, std::nullopt);
    EXPECT_TRUE(f.context->asked[1].dangerous);
    EXPECT_EQ(f.context->asked[1].mustAsk, QString("it wipes"));
}

// A safe tool that asks nothing is still put to the user when a must-ask reason applies.
TEST(ToolRegistry, MustAskReasonRequiresConfirmationEvenWithoutARequest)
{
    Fixture f;
    auto click = std::make_shared<ScriptedTool>("ui_click", Risk::Safe);
    const ToolRegistry registry = f.registry({click}, [](const QString &name, const ToolArguments &) {
        return name == "ui_click" ? std::optional<QString>("it acts inside another app, which can run anything")
                                  : std::nullopt;
    });

    f.context->approve = false;
    const ToolReply declined = call(registry, "ui_click", f.context);
    EXPECT_TRUE(declined.isError);
    EXPECT_TRUE(declined.text.startsWith("The user declined: "));
    EXPECT_EQ(click->runs, 0);
    ASSERT_EQ(f.context->asked.size(), 1);
    EXPECT_EQ(f.context->asked[0].mustAsk, QString("it acts inside another app, which can run anything"));
    EXPECT_TRUE(f.context->asked[0].detail.contains("it acts inside another app"));

    f.context->approve = true;
    EXPECT_EQ(call(registry, "ui_click", f.context), (ToolReply{"done", false}));
    EXPECT_EQ(click->runs, 1);
    // Asked but changed nothing: a safe tool without undo entries is not logged.
    EXPECT_TRUE(f.log->entries().isEmpty());
}

// A tool's own must-ask reason counts as the catalogue's does: nothing approves it by itself.
TEST(ToolRegistry, AToolsOwnMustAskReasonIsPutToTheUser)
{
    Fixture f;
    auto open = std::make_shared<ScriptedTool>("open_it", Risk::Safe);
    open->asks = askWithTitle("Open it?");
    open->mustAsk = [](const ToolArguments &a) {
        return a.value("target").toString().endsWith(".desktop") ? std::optional<QString>("it can run code")
                                                                  : std::nullopt;
    };
    const ToolRegistry registry = f.registry({open}, [](const QString &name, const ToolArguments &) {
        return name == "other" ? std::optional<QString>("other") : std::nullopt;
    });
    call(registry, "open_it", f.context, {{"target", "~/Downloads/game.desktop"}});
    call(registry, "open_it", f.context, {{"target", "~/notes.txt"}});
    ASSERT_EQ(f.context->asked.size(), 2);
    EXPECT_EQ(f.context->asked[0].mustAsk, QString("it can run code"));
    EXPECT_EQ(f.context->asked[1].mustAsk, std::nullopt);
}

// An argument of a type the tool doesn't take is refused before anything is asked or run, in
// words that say which argument and what it must be; the readers' usual slips still pass.
TEST(ToolRegistry, AnArgumentOfTheWrongTypeIsAnErrorTheModelCanActOn)
{
    Fixture f;
    auto find = std::make_shared<ScriptedTool>("find_things", Risk::Safe);
    find->asks = askWithTitle("Find?");
    QJsonObject rename = MivanTool::objectSchema({{"path", QJsonObject{{"type", "string"}}}});
    find->arguments = MivanTool::objectSchema({
        {"folder", QJsonObject{{"type", "string"}}},
        {"limit", QJsonObject{{"type", "integer"}}},
        {"recursive", QJsonObject{{"type", "boolean"}}},
        {"paths", QJsonObject{{"type", "array"}, {"items", QJsonObject{{"type", "string"}}}}},
        {"renames", QJsonObject{{"type", "array"}, {"items", rename}}},
        {"when", QJsonObject{{"type", QJsonArray{"string", "null"}}}},
    });
    const ToolRegistry registry = f.registry({find});
    const struct {
        QJsonObject arguments;
        QString error; // empty: it runs
    } cases[] = {
        {{{"folder", 42}}, R"(find_things wasn't run: "folder" must be a text, not the number 42. Call it again with a text there.)"},
        {{{"folder", QJsonArray{"~/a"}}}, R"(find_things wasn't run: "folder" must be a text, not a list. Call it again with a text there.)"},
        {{{"folder", true}}, R"(find_things wasn't run: "folder" must be a text, not true. Call it again with a text there.)"},
        {{{"limit", "ten"}}, R"(find_things wasn't run: "limit" must be a whole number, not the text "ten". Call it again with a whole number there.)"},
        {{{"recursive", "maybe"}}, R"(find_things wasn't run: "recursive" must be true or false, not the text "maybe". Call it again with true or false there.)"},
        {{{"recursive", 1}}, R"(find_things wasn't run: "recursive" must be true or false, not the number 1. Call it again with true or false there.)"},
        {{{"paths", QJsonArray{"~/a", 7}}}, R"(find_things wasn't run: "paths[1]" must be a text, not the number 7. Call it again with a text there.)"},
        {{{"paths", QJsonObject{}}}, R"(find_things wasn't run: "paths" must be a list, not an object. Call it again with a list there.)"},
        {{{"renames", QJsonArray{QJsonObject{{"path", "a"}}, QJsonObject{{"path", 3}}}}},
         R"(find_things wasn't run: "renames[1].path" must be a text, not the number 3. Call it again with a text there.)"},
        {{{"renames", QJsonArray{"a"}}}, R"(find_things wasn't run: "renames[0]" must be an object, not the text "a". Call it again with an object there.)"},
        {{{"when", 5}}, R"(find_things wasn't run: "when" must be a text, not the number 5. Call it again with a text there.)"},
        {{{"folder", "~/Documents"}, {"limit", 10}, {"recursive", false}, {"paths", QJsonArray{"~/a"}}}, ""},
        {{{"limit", " 10 "}, {"recursive", "Yes"}, {"paths", "~/a"}}, ""}, // the slips the readers forgive
        {{{"folder", QJsonValue::Null}, {"when", QJsonValue::Null}}, ""},   // null is not given
        {{{"unknown", 42}}, ""},                                           // nor is a key the tool doesn't name
    };
    for (const auto &c : cases) {
        const int runs = find->runs;
        const qsizetype asked = f.context->asked.size();
        const ToolReply reply = call(registry, "find_things", f.context, c.arguments);
        const std::string shown = QJsonDocument(c.arguments).toJson(QJsonDocument::Compact).toStdString();
        if (c.error.isEmpty()) {
            EXPECT_EQ(reply, (ToolReply{"done", false})) << shown;
            EXPECT_EQ(find->runs, runs + 1) << shown;
        } else {
            EXPECT_EQ(reply, (ToolReply{c.error, true})) << shown;
            EXPECT_EQ(find->runs, runs) << shown;
            EXPECT_EQ(f.context->asked.size(), asked) << shown;
        }
    }
}

// The schema of a tool is made once for the registry, and only for a call that gives arguments:
// a call on the hot path of an outside app builds no JSON it doesn't need, and the check still
// refuses with the kept schema.
TEST(ToolRegistry, ArgumentSchemasAreMadeOnceAndOnlyForArguments)
{
    class CountedSchema final : public MivanTool
    {
    public:
        CountedSchema()
            : MivanTool(ToolTraits{QStringLiteral("count_things"), QStringLiteral("Counts."), Risk::Safe, true})
        {
        }
        QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
        {
            co_return ToolReply{QStringLiteral("done"), false};
        }
        QJsonObject schema() const override
        {
            ++made;
            return objectSchema({{"limit", QJsonObject{{"type", "integer"}}}});
        }
        mutable int made = 0;
    };
    Fixture f;
    auto tool = std::make_shared<CountedSchema>();
    const ToolRegistry registry = f.registry({tool});
    const struct {
        QJsonObject arguments;
        bool refused;
        int made; // schemas made so far
    } cases[] = {
        {{}, false, 0},
        {{{"limit", 3}}, false, 1},
        {{{"limit", "many"}}, true, 1},
        {{{"limit", 4}}, false, 1},
        {{}, false, 1},
    };
    for (const auto &c : cases) {
        const std::string shown = QJsonDocument(c.arguments).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(call(registry, "count_things", f.context, c.arguments).isError, c.refused) << shown;
        EXPECT_EQ(tool->made, c.made) << shown;
    }
    // A copy of the registry shares what it made.
    const ToolRegistry copy = registry;
    EXPECT_TRUE(call(copy, "count_things", f.context, {{"limit", "few"}}).isError);
    EXPECT_EQ(tool->made, 1);
}

TEST(ToolRegistry, ActivityEntryOfAChangeWithoutUndoEntries)
{
    Fixture f;
    auto tool = std::make_shared<ScriptedTool>("run_it", Risk::Dangerous);
    tool->asks = askWithTitle("Run a command?");
    const QString longReply = QString(999, QChar(u'x')) + QStringLiteral("y");
    tool->work = [longReply](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
        return ToolReply{longReply, false};
    };
    const ToolRegistry registry = f.registry({tool});

    EXPECT_EQ(call(registry, "run_it", f.context), (ToolReply{longReply, false}));
    const auto entries = f.log->entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].tool, "run_it");
    EXPECT_EQ(entries[0].title, "Run a command");
    EXPECT_EQ(entries[0].detail, QString(240, QChar(u'x')));
    EXPECT_EQ(entries[0].origin, "test chat");
    EXPECT_TRUE(entries[0].ok);
    EXPECT_TRUE(entries[0].undoIDs.isEmpty());
    EXPECT_FALSE(entries[0].id.isNull());
}

TEST(ToolRegistry, DetailIsCutBetweenCharactersNotInsideOne)
{
    Fixture f;
    auto tool = std::make_shared<ScriptedTool>("run_it", Risk::Change);
    tool->asks = askWithTitle("Run?");
    tool->work = [](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
        return ToolReply{QString(239, QChar(u'a')) + QStringLiteral("😀😀"), false};
    };
    call(f.registry({tool}), "run_it", f.context);
    ASSERT_EQ(f.log->entries().size(), 1);
    EXPECT_EQ(f.log->entries()[0].detail, QString(239, QChar(u'a')) + QStringLiteral("😀"));
}

TEST(ToolRegistry, AGroupedChangeIsLoggedByItsParentOnly)
{
    Fixture f;
    auto tool = std::make_shared<ScriptedTool>("tidy_up", Risk::Change);
    tool->asks = askWithTitle("Tidy up?");
    QUuid group;
    tool->work = [&group](const ToolArguments &, ToolContext &context) -> std::expected<ToolReply, ToolError> {
        const QUuid a = context.journal().recordSettings("Dark mode on", {});
        const QUuid b = context.journal().recordSettings("Volume down", {});
        group = context.journal().recordGroup("Night mode", {a, b});
        return ToolReply{"ok", false};
    };
    call(f.registry({tool}), "tidy_up", f.context);
    const auto entries = f.log->entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].undoIDs, QList<QUuid>{group});
    EXPECT_EQ(entries[0].title, "Night mode");
}

TEST(ToolRegistry, SafeToolThatLeftUndoEntriesIsLogged)
{
    Fixture f;
    auto tool = std::make_shared<ScriptedTool>("open_it", Risk::Safe);
    tool->work = recording("Opened Notes");
    call(f.registry({tool}), "open_it", f.context);
    const auto entries = f.log->entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].title, "Opened Notes");
    EXPECT_EQ(entries[0].undoIDs.size(), 1);
}

TEST(ToolRegistry, FailuresBecomeRepliesAndChangingOnesAreLogged)
{
    struct Case {
        const char *name;
        Risk risk;
        bool badArguments; // the confirmation fails, else the run fails
        bool logged;
    };
    const Case cases[] = {
        {"safe tool, bad arguments", Risk::Safe, true, false},
        {"change tool, bad arguments", Risk::Change, true, true},
        {"safe tool, failed run", Risk::Safe, false, false},
        {"change tool, failed run", Risk::Change, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto tool = std::make_shared<ScriptedTool>("do_it", c.risk);
        tool->asks = [&c](const ToolArguments &) -> std::expected<std::optional<ConfirmRequest>, ToolError> {
            if (c.badArguments)
                return std::unexpected(ToolError{"No path given."});
            ConfirmRequest request;
            request.title = "Do it?";
            return request;
        };
        tool->work = [](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
            return std::unexpected(ToolError{"Couldn't do it."});
        };
        const ToolReply reply = call(f.registry({tool}), "do_it", f.context);
        EXPECT_EQ(reply, (ToolReply{c.badArguments ? "No path given." : "Couldn't do it.", true}));
        EXPECT_EQ(tool->runs, c.badArguments ? 0 : 1);
        const auto entries = f.log->entries();
        ASSERT_EQ(entries.size(), c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_FALSE(entries[0].ok);
            EXPECT_EQ(entries[0].detail, reply.text);
            EXPECT_EQ(entries[0].title, c.badArguments ? "do_it" : "Do it");
        }
    }
}

TEST(ToolRegistry, AToolReplyWithTheErrorFlagIsLoggedAsFailed)
{
    Fixture f;
    auto tool = std::make_shared<ScriptedTool>("move_it", Risk::Change);
    tool->asks = askWithTitle("Move it?");
    tool->work = [](const ToolArguments &, ToolContext &context) -> std::expected<ToolReply, ToolError> {
        context.journal().recordMoves("Moved 1 of 2 files", {});
        return ToolReply{"One file couldn't be moved.", true};
    };
    EXPECT_EQ(call(f.registry({tool}), "move_it", f.context), (ToolReply{"One file couldn't be moved.", true}));
    ASSERT_EQ(f.log->entries().size(), 1);
    EXPECT_FALSE(f.log->entries()[0].ok);
    EXPECT_EQ(f.log->entries()[0].title, "Moved 1 of 2 files");
}

TEST(ToolRegistry, AnExceptionInsideAToolBecomesAnErrorReply)
{
    Fixture f;
    auto tool = std::make_shared<ScriptedTool>("broken", Risk::Safe);
    tool->work = [](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
        throw std::runtime_error("index out of range");
    };
    const ToolReply reply = call(f.registry({tool}), "broken", f.context);
    EXPECT_TRUE(reply.isError);
    EXPECT_TRUE(reply.text.contains("index out of range"));
    EXPECT_EQ(UndoWindow::openOn(f.context->journal()), 0);
}

TEST(ToolRegistry, BaseToolsComeFirstAndWinOverRemoteOnes)
{
    auto local = std::make_shared<ScriptedTool>("find_files", Risk::Safe, true);
    auto remoteSame = std::make_shared<ScriptedTool>("find_files", Risk::Safe, true);
    remoteSame->work = [](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
        return ToolReply{"remote", false};
    };
    auto remoteOther = std::make_shared<ScriptedTool>("notion__search", Risk::Safe, true);
    int reads = 0;
    ToolRegistry::Services services;
    services.remoteTools = [&] {
        ++reads;
        return QList<ToolPtr>{remoteSame, remoteOther};
    };
    const ToolRegistry connected({local}, ToolRegistry::Connection::Connected, services);
    const ToolRegistry reduced({local}, ToolRegistry::Connection::Local, services);

    QStringList names;
    for (const ToolPtr &tool : connected.tools())
        names << tool->name();
    EXPECT_EQ(names, (QStringList{"find_files", "find_files", "notion__search"}));
    EXPECT_EQ(connected.find("find_files"), local);
    EXPECT_EQ(connected.find("notion__search"), remoteOther);
    EXPECT_EQ(reduced.find("notion__search"), nullptr);
    EXPECT_EQ(reduced.tools().size(), 1);
    auto context = std::make_shared<FakeToolContext>();
    EXPECT_EQ(call(connected, "find_files", context).text, "done");
    // Read afresh on every look-up, so services connected later are seen at once.
    const int before = reads;
    (void)connected.find("notion__search");
    (void)connected.find("notion__search");
    EXPECT_EQ(reads, before + 2);
}

TEST(ToolRegistry, TheFirstOfTwoToolsWithOneNameIsKept)
{
    auto first = std::make_shared<ScriptedTool>("dup", Risk::Safe);
    auto second = std::make_shared<ScriptedTool>("dup", Risk::Safe);
    const ToolRegistry registry({first, second}, ToolRegistry::Connection::Local);
    EXPECT_EQ(registry.base().size(), 1);
    EXPECT_EQ(registry.find("dup"), first);
}

TEST(ToolRegistry, AMissingContextIsAnErrorReply)
{
    Fixture f;
    const ToolRegistry registry = f.registry({std::make_shared<ScriptedTool>("x", Risk::Safe)});
    EXPECT_EQ(call(registry, "x", nullptr), (ToolReply{"Mivel lost track of this conversation.", true}));
}

// Call A waits for the user while call B, on the same journal, runs and records a change:
// B's entry is not A's, though it was added after A began.
TEST(ToolRegistry, EntriesWrittenWhileACallWaitsForTheUserAreNotItsOwn)
{
    Fixture f;
    UndoJournal journal(std::nullopt);
    auto waiting = std::make_shared<FakeToolContext>(&journal, "chat");
    auto other = std::make_shared<FakeToolContext>(&journal, "Another AI app");
    Gate decision;
    waiting->gate = &decision;

    auto moveA = std::make_shared<ScriptedTool>("move_a", Risk::Change);
    moveA->asks = askWithTitle("Move A?");
    moveA->work = recording("Moved A");
    auto moveB = std::make_shared<ScriptedTool>("move_b", Risk::Change);
    moveB->asks = askWithTitle("Move B?");
    moveB->work = recording("Moved B");
    const ToolRegistry registry = f.registry({moveA, moveB});

    auto a = registry.run("move_a", {}, waiting);
    ASSERT_EQ(waiting->asked.size(), 1);
    call(registry, "move_b", other);
    decision.open();
    await(std::move(a));

    const auto entries = f.log->entries();
    ASSERT_EQ(entries.size(), 2);
    const QList<UndoJournal::Entry> journalEntries = journal.entries();
    ASSERT_EQ(journalEntries.size(), 2);
    EXPECT_EQ(entries[0].tool, "move_b");
    EXPECT_EQ(entries[0].undoIDs, QList<QUuid>{journalEntries[0].id});
    EXPECT_EQ(entries[1].tool, "move_a");
    EXPECT_EQ(entries[1].undoIDs, QList<QUuid>{journalEntries[1].id});
    EXPECT_EQ(entries[1].title, "Moved A");
}

// Two runs overlap on one journal: each gets exactly the entries it named; a tool that named
// nothing gets none rather than the other's.
TEST(ToolRegistry, OverlappingRunsKeepTheirOwnUndoEntries)
{
    Fixture f;
    UndoJournal journal(std::nullopt);
    auto first = std::make_shared<FakeToolContext>(&journal, "chat");
    auto second = std::make_shared<FakeToolContext>(&journal, "mode");
    Gate finishA;

    auto naming = [](const QString &title) {
        return [title](const ToolArguments &, ToolContext &context) -> std::expected<ToolReply, ToolError> {
            context.madeUndoEntry(context.journal().recordSettings(title, {}));
            return ToolReply{"ok", false};
        };
    };
    auto slow = std::make_shared<ScriptedTool>("slow", Risk::Change);
    slow->asks = askWithTitle("Slow?");
    slow->work = naming("Slow change");
    slow->after = &finishA;
    auto quick = std::make_shared<ScriptedTool>("quick", Risk::Change);
    quick->asks = askWithTitle("Quick?");
    quick->work = naming("Quick change");
    auto silent = std::make_shared<ScriptedTool>("silent", Risk::Change);
    silent->asks = askWithTitle("Silent?");
    silent->work = recording("Silent change");
    const ToolRegistry registry = f.registry({slow, quick, silent});

    auto a = registry.run("slow", {}, first);
    EXPECT_EQ(UndoWindow::openOn(journal), 1);
    call(registry, "quick", second);
    call(registry, "silent", second);
    finishA.open();
    await(std::move(a));
    EXPECT_EQ(UndoWindow::openOn(journal), 0);

    QHash<QString, QList<QUuid>> byTool;
    for (const ActivityEntry &entry : f.log->entries())
        byTool.insert(entry.tool, entry.undoIDs);
    QHash<QString, QUuid> byTitle;
    for (const auto &entry : journal.entries())
        byTitle.insert(entry.title, entry.id);
    EXPECT_EQ(byTool.value("slow"), QList<QUuid>{byTitle.value("Slow change")});
    EXPECT_EQ(byTool.value("quick"), QList<QUuid>{byTitle.value("Quick change")});
    EXPECT_TRUE(byTool.value("silent").isEmpty());
    // Named entries reach the caller's own context too (a mode remembers its offers).
    EXPECT_EQ(first->named, QList<QUuid>{byTitle.value("Slow change")});
}
