#include "app/undojournal.h"
#include "mcp/externalcontext.h"
#include "mcp/fakemcphandler.h"
#include "mcp/mcpserver.h"
#include "mcp/mcptestsupport.h"
#include "support/coro.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

class MCPServerTest : public ::testing::Test
{
protected:
    std::optional<QByteArray> handle(const QByteArray &line, McpContextPtr context = nullptr)
    {
        return await(server.handle(line, context ? context : turn));
    }
    QJsonObject reply(const QByteArray &line, McpContextPtr context = nullptr)
    {
        const auto bytes = handle(line, std::move(context));
        EXPECT_TRUE(bytes) << line.constData();
        return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject{};
    }

    std::shared_ptr<EchoTool> echo = std::make_shared<EchoTool>(QStringLiteral("memory_search"));
    ToolRegistry registry{{echo, std::make_shared<EchoTool>(QStringLiteral("peek"), Risk::Dangerous, true),
                           std::make_shared<EchoTool>(QStringLiteral("note"), Risk::Safe, false),
                           std::make_shared<EchoTool>(QStringLiteral("trash"), Risk::Change, false)},
                          ToolRegistry::Connection::Local};
    MCPServer server{registry, QStringLiteral("Tools of the test."), QStringLiteral("mivan")};
    std::shared_ptr<FakeContext> turn = std::make_shared<FakeContext>(QStringLiteral("turn"));
};

TEST_F(MCPServerTest, LinesThatAreNoJsonObjectGetAParseError)
{
    for (const QByteArray &line : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray(R"("ping")"), QByteArray("\r")}) {
        const QJsonObject r = reply(line);
        EXPECT_TRUE(r.value("id").isNull()) << line.constData();
        EXPECT_EQ(r.value("jsonrpc").toString(), "2.0");
        EXPECT_EQ(r.value("error").toObject().value("code").toInt(), -32700);
        EXPECT_EQ(r.value("error").toObject().value("message").toString(), "Parse error");
    }
}

TEST_F(MCPServerTest, NotificationsGetNoReplyAndRunNothing)
{
    auto trash = std::make_shared<FakeContext>(QStringLiteral("turn"));
    for (const QByteArray &line :
         {QByteArray(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"),
          QByteArray(R"({"jsonrpc":"2.0","id":null,"method":"nope"})"),
          QByteArray(R"({"jsonrpc":"2.0","method":"tools/call","params":{}})"),
          QByteArray(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"trash"}})")})
        EXPECT_FALSE(handle(line, trash)) << line.constData();
    EXPECT_TRUE(trash->asked.isEmpty()) << "the call was not carried out";
}

TEST_F(MCPServerTest, InitializeEchoesTheClientsVersionAndNamesTheServer)
{
    struct Case {
        QByteArray params;
        QString version;
    };
    const Case cases[] = {
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {"{}", "2025-06-18"},
        {R"({"protocolVersion":20250618})", "2025-06-18"},
        {"[]", "2025-06-18"},
    };
    for (const Case &c : cases) {
        const QJsonObject r = reply(R"({"jsonrpc":"2.0","id":"i","method":"initialize","params":)" + c.params + "}");
        EXPECT_EQ(r.value("id").toString(), "i");
        const QJsonObject result = r.value("result").toObject();
        EXPECT_EQ(result.value("protocolVersion").toString(), c.version) << c.params.constData();
        EXPECT_EQ(result.value("capabilities").toObject(),
                  (QJsonObject{{"tools", QJsonObject{{"listChanged", false}}}}));
        EXPECT_EQ(result.value("serverInfo").toObject(), (QJsonObject{{"name", "mivan"}, {"version", "0.1"}}));
        EXPECT_EQ(result.value("instructions").toString(), "Tools of the test.");
    }
    // No params at all, and a numeric id that stays a number.
    const QJsonObject bare = reply(R"({"jsonrpc":"2.0","id":41,"method":"initialize"})");
    EXPECT_TRUE(bare.value("id").isDouble());
    EXPECT_EQ(bare.value("id").toInt(), 41);
    EXPECT_EQ(bare.value("result").toObject().value("protocolVersion").toString(), "2025-06-18");
}

TEST_F(MCPServerTest, PingAnswersAnEmptyResultWithoutInitialize)
{
    const QJsonObject r = reply(R"({"id":7,"method":"ping"})");
    EXPECT_EQ(r.value("id").toInt(), 7);
    EXPECT_EQ(r.value("result").toObject(), QJsonObject{});
}

TEST_F(MCPServerTest, ToolsListDescribesEveryToolInOrderWithItsHints)
{
    const auto bytes = handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->contains("https://example.org/a/b")) << "\"/\" is not escaped";
    const QJsonArray tools = QJsonDocument::fromJson(*bytes).object().value("result").toObject().value("tools").toArray();
    struct Expected {
        const char *name;
        bool readOnly;
        bool destructive;
    };
    const Expected expected[] = {
        {"memory_search", true, false}, {"peek", true, false}, {"note", false, false}, {"trash", false, true}};
    ASSERT_EQ(tools.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QJsonObject tool = tools[i].toObject();
        EXPECT_EQ(tool.value("name").toString(), expected[i].name);
        EXPECT_EQ(tool.value("description").toString(), "Echoes for tests; see https://example.org/a/b");
        EXPECT_EQ(tool.value("inputSchema").toObject(), echo->schema());
        EXPECT_EQ(tool.value("annotations").toObject(),
                  (QJsonObject{{"readOnlyHint", expected[i].readOnly}, {"destructiveHint", expected[i].destructive}}))
            << expected[i].name;
    }
}

TEST_F(MCPServerTest, ToolsCallRunsThroughTheRegistryInTheConnectionsContext)
{
    const QJsonObject r =
        reply(R"({"jsonrpc":"2.0","id":"c","method":"tools/call","params":{"name":"memory_search","arguments":{"text":"a/b"}}})");
    EXPECT_EQ(r.value("id").toString(), "c");
    EXPECT_EQ(r.value("result").toObject(),
              (QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"},
                                                              {"text", R"(memory_search ran for turn with {"text":"a/b"})"}}}},
                           {"isError", false}}));
    // Arguments that are not an object run the tool with none.
    const QJsonObject list =
        reply(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"memory_search","arguments":[1]}})");
    EXPECT_EQ(list.value("result").toObject().value("content").toArray()[0].toObject().value("text").toString(),
              "memory_search ran for turn with {}");
}

namespace {

// Answers a text and a picture, as look_at_screen does.
class PictureTool final : public MivanTool
{
public:
    PictureTool()
        : MivanTool(ToolTraits{QStringLiteral("look"), QStringLiteral("Looks."), Risk::Safe, true})
    {
    }
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments, ToolContext &) const override
    {
        co_return ToolReply{QStringLiteral("{\"image_path\":\"/s.png\"}"), false,
                            ToolImage{QStringLiteral("/s.png"), "image/png", QByteArray("\x89PNG\r\n", 6)}};
    }
};

} // namespace

TEST_F(MCPServerTest, APictureGoesAlongAsImageContent)
{
    MCPServer pictures{ToolRegistry{{std::make_shared<PictureTool>()}, ToolRegistry::Connection::Local},
                       QStringLiteral("Tools of the test."), QStringLiteral("mivan")};
    const auto bytes = await(pictures.handle(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"look"}})", turn));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(QJsonDocument::fromJson(*bytes).object().value("result").toObject(),
              (QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", R"({"image_path":"/s.png"})"}},
                                                  QJsonObject{{"type", "image"},
                                                              {"data", QString::fromLatin1(QByteArray("\x89PNG\r\n", 6).toBase64())},
                                                              {"mimeType", "image/png"}}}},
                           {"isError", false}}));
}

TEST_F(MCPServerTest, ToolFailuresAreResultsAndBadCallsAreErrors)
{
    const QJsonObject unknown = reply(R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"nope"}})");
    EXPECT_TRUE(unknown.value("result").toObject().value("isError").toBool());
    EXPECT_EQ(unknown.value("result").toObject().value("content").toArray()[0].toObject().value("text").toString(),
              "Unknown tool nope.");

    turn->approve = false;
    const QJsonObject declined = reply(R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"trash"}})");
    EXPECT_TRUE(declined.value("result").toObject().value("isError").toBool());

    for (const QByteArray &params : {QByteArray("{}"), QByteArray(R"({"name":5})"), QByteArray("[]")}) {
        const QJsonObject r = reply(R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":)" + params + "}");
        EXPECT_EQ(r.value("id").toInt(), 5);
        EXPECT_EQ(r.value("error").toObject(), (QJsonObject{{"code", -32602}, {"message", "Missing tool name"}}));
    }
}

TEST_F(MCPServerTest, OtherMethodsAreNotFound)
{
    const QJsonObject cased = reply(R"({"jsonrpc":"2.0","id":6,"method":"Tools/List"})");
    EXPECT_EQ(cased.value("error").toObject(), (QJsonObject{{"code", -32601}, {"message", "Method not found: Tools/List"}}));
    const QJsonObject none = reply(R"({"jsonrpc":"2.0","id":6,"method":5})");
    EXPECT_EQ(none.value("error").toObject().value("message").toString(), "Method not found: ");
}

TEST_F(MCPServerTest, AnOutsideClientIsNamedAtInitializeAndItsCallsAreLogged)
{
    UndoJournal journal(std::nullopt);
    auto log = std::make_shared<RecordingActivityLog>();
    auto outside = std::make_shared<ExternalContext>(journal, std::make_shared<FakeApprovals>(), log,
                                                     QStringLiteral("Another AI app"));
    reply(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"clientInfo":{"name":"claude-code","version":"2"}}})",
          outside);
    EXPECT_EQ(outside->origin(), "Claude Code");
    const QJsonObject r = reply(
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"memory_search","arguments":{"query":"tea"}}})",
        outside);
    EXPECT_EQ(r.value("result").toObject().value("content").toArray()[0].toObject().value("text").toString(),
              R"(memory_search ran for Claude Code with {"query":"tea"})");
    ASSERT_EQ(log->entries().size(), 1);
    const ActivityEntry entry = log->entries().first();
    EXPECT_EQ(entry.tool, "external_memory_search");
    EXPECT_EQ(entry.title, QString::fromUtf8("Claude Code searched your memory for \u201ctea\u201d"));
    EXPECT_EQ(entry.origin, QString::fromUtf8("Claude Code \u00b7 via Mivel's memory"));
    EXPECT_TRUE(entry.ok);
}

TEST_F(MCPServerTest, OnlyAPingAndAnOutsideAppsCallOfAnAnyThreadToolThatAsksNothingAreHandledHere)
{
    ToolRegistry::Services services;
    services.mustAsk = [](const QString &, const ToolArguments &arguments) -> std::optional<QString> {
        if (arguments.value(QLatin1String("text")).toString() == QLatin1String("secret"))
            return QStringLiteral("it is secret");
        return std::nullopt;
    };
    MCPServer memory(ToolRegistry(registry.tools(), ToolRegistry::Connection::Local, services), QString(),
                     QStringLiteral("mivan-memory"));
    memory.setAnyThreadTools({QStringLiteral("memory_search"), QStringLiteral("peek"), QStringLiteral("note"),
                              QStringLiteral("trash"), QStringLiteral("missing")});
    MCPServer unmarked(registry, QString(), QStringLiteral("mivan-memory"));
    UndoJournal journal(std::nullopt);
    const McpContextPtr outside = std::make_shared<ExternalContext>(journal, std::make_shared<FakeApprovals>(), nullptr,
                                                                    QStringLiteral("Claude"));
    const auto callOf = [](const char *tool, const char *text = "tea") {
        return QByteArray(R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":")") + tool
            + R"(","arguments":{"text":")" + text + R"("}}})";
    };
    struct Case {
        const char *what;
        MCPServer *server;
        QByteArray line;
        McpContextPtr context;
        bool here;
    };
    const Case cases[] = {
        {"a ping of a chat turn", &memory, R"({"jsonrpc":"2.0","id":"p","method":"ping"})", turn, true},
        {"a ping of a server with no such tools", &unmarked, R"({"jsonrpc":"2.0","id":"p","method":"ping"})", outside, true},
        {"an outside call of a reading tool", &memory, callOf("memory_search"), outside, true},
        {"the same tool in a chat turn", &memory, callOf("memory_search"), turn, false},
        {"the same call to a server that marks no tool", &unmarked, callOf("memory_search"), outside, false},
        {"a call the must-ask rule puts to the user", &memory, callOf("memory_search", "secret"), outside, false},
        {"a dangerous tool", &memory, callOf("peek"), outside, false},
        {"a tool that doesn't only read", &memory, callOf("note"), outside, false},
        {"a tool that changes things", &memory, callOf("trash"), outside, false},
        {"a tool the registry lacks", &memory, callOf("missing"), outside, false},
        {"a notification", &memory, R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"memory_search"}})", outside, false},
        {"initialize", &memory, R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})", outside, false},
        {"no JSON", &memory, R"({"method":"tools/call")", outside, false},
    };
    for (const Case &c : cases) {
        auto task = c.server->handleHere(c.line, c.context);
        EXPECT_EQ(task.has_value(), c.here) << c.what;
        if (!task || !c.here)
            continue;
        // The same reply handle() gives.
        const std::optional<QByteArray> here = await(std::move(*task));
        EXPECT_EQ(here, await(c.server->handle(c.line, c.context))) << c.what;
        EXPECT_TRUE(here && here->contains("\"result\"")) << c.what;
    }
    EXPECT_TRUE(turn->asked.isEmpty());
}

} // namespace

namespace {

// A tools/call reply of text alone, as the JSON writer makes it from the reply object.
QByteArray writersCallReply(const QJsonValue &id, const QString &text, bool isError)
{
    const QJsonObject content{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    const QJsonObject result{{QStringLiteral("content"), QJsonArray{content}}, {QStringLiteral("isError"), isError}};
    return QJsonDocument(QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                                     {QStringLiteral("id"), id},
                                     {QStringLiteral("result"), result}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

TEST(MCPServerReply, ATextReplyIsWrittenByteForByteAsTheWriterWritesItOrLeftToIt)
{
    const QString lone = QStringLiteral("half ") + QChar(0xD83D) + QStringLiteral(" of a pair");
    struct Case {
        QJsonValue id;
        QString text;
        bool written; // false: left to the writer
    };
    const QList<Case> cases{
        {7, QStringLiteral("{\"facts\":[\"The gym is FitOne\"]}"), true},
        {0, QString(), true},
        {-42, QStringLiteral("a/b \\ \"quoted\"\n\t\r\b\f") + QChar(0x01) + QChar(0x1F) + QChar(0x7F), true},
        {9007199254740992.0, QString::fromUtf8("caf\u00e9 \u2014 \U0001F600 \u2028"), true},
        {QStringLiteral("req-1 \"x\" \u00e9"), QStringLiteral("text"), true},
        {QString(), QStringLiteral("an empty id"), true},
        {1.5, QStringLiteral("a fraction of an id"), false},
        {1e300, QStringLiteral("a huge id"), false},
        {QJsonValue(QJsonValue::Null), QStringLiteral("no id"), false},
        {3, lone, false},
    };
    for (const Case &c : cases) {
        for (const bool isError : {false, true}) {
            const std::optional<QByteArray> written = MCPServer::textCallReply(c.id, c.text, isError);
            EXPECT_EQ(written.has_value(), c.written) << c.text.toStdString();
            if (written) {
                EXPECT_EQ(*written, writersCallReply(c.id, c.text, isError)) << c.text.toStdString();
            }
        }
    }
}
