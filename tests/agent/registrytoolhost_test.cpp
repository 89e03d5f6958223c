// The engines' tool host over a registry: which tools a request offers, and running a model's
// tool call in the turn registered under its run token.
#include "agent/tools/registrytoolhost.h"

#include "chattestsupport.h"
#include "support/coro.h"
#include "tooltestsupport.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QStringList offered(const RegistryToolHost &host, bool computer, bool files, bool lean = false)
{
    EngineRequest request;
    request.allowComputer = computer;
    request.allowFileReading = files;
    request.lean = lean;
    QStringList names;
    for (const ToolSpec &toolSpec : host.toolsForRequest(request))
        names << toolSpec.name;
    return names;
}

} // namespace

TEST(RegistryToolHost, ToolsOfferedPerRequest)
{
    ToolRegistry::Services services;
    services.remoteTools = [] { return QList<ToolPtr>{std::make_shared<ScriptedTool>("svc__search", Risk::Safe)}; };
    const ToolRegistry registry({std::make_shared<ScriptedTool>("find_files", Risk::Safe, true),
                                 std::make_shared<ScriptedTool>("read_file", Risk::Safe)},
                                ToolRegistry::Connection::Connected, services);
    const RegistryToolHost host(registry, {});
    EXPECT_EQ(offered(host, true, true), (QStringList{"find_files", "read_file", "svc__search"}));
    EXPECT_EQ(offered(host, true, false), (QStringList{"find_files", "svc__search"}));
    EXPECT_EQ(offered(host, false, true), QStringList{"read_file"});
    EXPECT_EQ(offered(host, false, false), QStringList{});
    EXPECT_EQ(offered(host, true, true, true), QStringList{});

    EngineRequest request;
    request.allowComputer = true;
    const ToolSpec toolSpec = host.toolsForRequest(request).first();
    EXPECT_EQ(toolSpec.description, "A tool for tests.");
    EXPECT_EQ(toolSpec.schema.value("type").toString(), "object");
}

TEST(RegistryToolHost, RunsInTheTurnOfTheRunToken)
{
    auto turn = std::make_shared<FakeToolContext>();
    auto tool = std::make_shared<ScriptedTool>("echo", Risk::Safe);
    tool->work = [](const ToolArguments &arguments, ToolContext &context) -> std::expected<ToolReply, ToolError> {
        return ToolReply{arguments.value("text").toString() + " from " + context.origin(), false};
    };
    auto host = std::make_shared<RegistryToolHost>(ToolRegistry({tool}, ToolRegistry::Connection::Local),
                                                   [turn](const QString &token) -> ToolContextPtr {
                                                       return token == "run-1" ? turn : nullptr;
                                                   });
    auto request = [](const QString &token) {
        EngineRequest r;
        r.allowComputer = true;
        r.runToken = token;
        return r;
    };
    EXPECT_EQ(await(host->run(request("run-1"), "echo", QJsonObject{{"text", "hi"}})), (ToolReply{"hi from test chat", false}));
    EXPECT_EQ(await(host->run(request("run-2"), "echo", {})), std::nullopt);
    EXPECT_EQ(await(host->run(request("run-1"), "nope", {})), (ToolReply{"Unknown tool nope.", true}));
    // The engines' entry point: a token without a turn, and input that is not an object.
    EXPECT_EQ(await(runTool(host, "echo", R"({"text":"yo"})", request("run-1"))), (ToolReply{"yo from test chat", false}));
    EXPECT_EQ(await(runTool(host, "echo", "[1]", request("run-1"))), (ToolReply{" from test chat", false}));
    EXPECT_EQ(await(runTool(host, "echo", "{}", request("run-9"))), (ToolReply{"Mivel lost track of this conversation.", true}));
    // A background turn offers no tools, so none of its calls runs.
    EngineRequest lean = request("run-1");
    lean.lean = true;
    const std::optional<ToolReply> refused = await(host->run(lean, "echo", QJsonObject{{"text", "hi"}}));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->isError);
    EXPECT_EQ(refused->text, "echo wasn't offered with this message, so it didn't run. This message has no tools.");
}

// A chat runs only the tools its switches offered with the message: a call to any other tool is
// answered with an error the model reads, and neither runs nor puts a card (a question, a
// result) in the chat.
TEST(RegistryToolHost, AChatRunsOnlyTheToolsItsSwitchesOffered)
{
    struct Case {
        const char *what;
        bool computer;
        bool files;
        const char *tool;
        const char *reply; // empty: the tool runs
    };
    const Case cases[] = {
        {"Computer off: a command", false, true, "run_command",
         "run_command wasn't offered with this message, so it didn't run. “Computer” is off for this chat; the user can "
         "turn it on to let you act on this computer."},
        {"Computer off: a safe reading tool", false, false, "storage_info",
         "storage_info wasn't offered with this message, so it didn't run. “Computer” is off for this chat; the user can "
         "turn it on to let you act on this computer."},
        {"Files off: the file reader, with the computer on", true, false, "read_file",
         "read_file wasn't offered with this message, so it didn't run. “Files” is off for this chat; the user can turn it "
         "on to let you read files."},
        {"Computer off: the file reader, with the computer off", false, false, "read_file",
         "read_file wasn't offered with this message, so it didn't run. “Files” is off for this chat; the user can turn it "
         "on to let you read files."},
        {"a name no tool has", true, true, "format_disk", "Unknown tool format_disk."},
        {"Files on: the file reader, with the computer off", false, true, "read_file", ""},
        {"Computer on: a command", true, false, "run_command", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ChatFixture fx;
        auto command = std::make_shared<ScriptedTool>("run_command", Risk::Dangerous);
        command->asks = askWithTitle("Run a command?");
        auto storage = std::make_shared<ScriptedTool>("storage_info", Risk::Safe, true);
        auto reader = std::make_shared<ScriptedTool>("read_file", Risk::Safe);
        const ToolRegistry registry({command, storage, reader}, ToolRegistry::Connection::Local);
        auto host = std::make_shared<RegistryToolHost>(registry, [&fx](const QString &token) { return fx.runs.context(token); });
        auto engine = std::make_shared<ScriptedChatEngine>(
            QList<ScriptStep>{ToolCallStep{"c1", c.tool, {}}, EngineEvent::finished(QStringLiteral("model-x"))}, host);
        auto chat = fx.chat(engine);
        chat->setAllowComputer(c.computer);
        chat->setAllowFiles(c.files);
        // Whatever asks is approved, so a refusal can't come from a declined question.
        QObject::connect(chat.get(), &Chat::turnsChanged, [&] {
            const TurnPtr turn = chat->turns().last();
            QObject::connect(turn.get(), &Turn::itemsChanged, turn.get(), [raw = turn.get()] {
                if (!raw->items().isEmpty())
                    if (ConfirmState *state = raw->items().last().confirmState(); state && !state->answer())
                        QTimer::singleShot(0, state, [state] { state->settle(true, false); });
            });
        });

        chat->send(QStringLiteral("go"));
        ASSERT_TRUE(runUntil([&] { return !chat->isRunning(); }));

        const int ran = command->runs + storage->runs + reader->runs;
        ASSERT_EQ(engine->record->replies.size(), 1);
        const ToolReply reply = engine->record->replies.first();
        QList<ChatItem::Kind> shown;
        for (const ChatItem &item : chat->turns().last()->items())
            if (item.kind() != ChatItem::Kind::Activity && item.kind() != ChatItem::Kind::Text)
                shown << item.kind();
        if (QString::fromUtf8(c.reply).isEmpty()) {
            EXPECT_EQ(ran, 1);
            EXPECT_FALSE(reply.isError) << reply.text.toStdString();
        } else {
            EXPECT_EQ(ran, 0);
            EXPECT_EQ(reply.text, QString::fromUtf8(c.reply));
            EXPECT_TRUE(reply.isError);
            EXPECT_TRUE(shown.isEmpty()) << shown.size();
        }
    }
}
