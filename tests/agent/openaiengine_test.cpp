// The OpenAI-compatible engine and its Ollama paths against loopback servers.
#include "agent/engines/apierrors.h"
#include "agent/engines/conversationstore.h"
#include "agent/engines/keychain.h"
#include "agent/engines/ollama.h"
#include "agent/engines/openaicompatibleengine.h"

#include "enginetestsupport.h"
#include "platform/memorysecretstore.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

QByteArray chunk(const QJsonObject &delta, const QJsonValue &finish = QJsonValue::Null)
{
    const QJsonObject choice{{"index", 0}, {"delta", delta}, {"finish_reason", finish}};
    return QJsonDocument(QJsonObject{{"object", "chat.completion.chunk"}, {"choices", QJsonArray{choice}}}).toJson(QJsonDocument::Compact);
}

QJsonObject call(const QJsonValue &index, const QString &id, const QString &name, const QString &arguments)
{
    QJsonObject c;
    if (!index.isUndefined())
        c["index"] = index;
    if (!id.isEmpty())
        c["id"] = id;
    QJsonObject f;
    if (!name.isNull())
        f["name"] = name;
    if (!arguments.isNull())
        f["arguments"] = arguments;
    c["function"] = f;
    return c;
}

QJsonObject toolDelta(const QJsonArray &calls)
{
    return {{"tool_calls", calls}};
}

class OpenAIEngineTest : public HttpEngineTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(await(setKeychainValue(secrets, kOpenAIAccount, QStringLiteral("sk-openai"))));
        tools->tools = {toolSpec("find_files", "Find files"), toolSpec("storage_info", "Disk use")};
    }

    OpenAICompatibleEngine::Config config(const QString &kind = QStringLiteral("openai"), const QString &model = QStringLiteral("gpt-5"))
    {
        OpenAICompatibleEngine::Config c;
        c.id = kind;
        c.name = kind == "ollama" ? QStringLiteral("Ollama") : kind == "gemini" ? QStringLiteral("Gemini") : QStringLiteral("OpenAI");
        c.baseURL = server.url().toString() + "/v1";
        if (kind != "ollama")
            c.key = ApiKeySource{secrets, kind == "gemini" ? QString(kGeminiAccount) : QString(kOpenAIAccount)};
        c.models = {{model, model}};
        c.session = &session;
        c.tools = tools;
        c.inactivityTimeout = 5s;
        return c;
    }

    EngineRequest request(const QString &prompt = QStringLiteral("Where is my passport?"))
    {
        EngineRequest r;
        r.prompt = prompt;
        r.systemPrompt = QStringLiteral("You are Mivel.");
        r.model = QStringLiteral("ignored");
        r.runToken = QStringLiteral("run-1");
        r.allowComputer = true;
        r.resume = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return r;
    }

    static LoopbackServer::Script fixture(const QString &name) { return fixtureAnswer(name, 50); }
};

} // namespace

TEST_F(OpenAIEngineTest, StreamedToolCallsRunInIndexOrderAndGoBack)
{
    answers << fixture("openai-tool-calls.sse") << fixture("openai-text.sse");
    const EngineRequest r = request();
    const TurnRecord turn = runTurn(OpenAICompatibleEngine(config()).stream(r, RunHandle::make()));
    ASSERT_TRUE(turn.finished()) << turn.describe().join('\n').toStdString();
    EXPECT_EQ(turn.describe().mid(1),
              (QStringList{"toolStarted(\"call_abc123\", \"find_files\")", "toolFinished(\"call_abc123\", ok)",
                           "toolStarted(\"call_def456\", \"storage_info\")", "toolFinished(\"call_def456\", ok)",
                           "text(\"Your passport scan\")", "text(\" is in Documents.\")", "finished(\"gpt-5\", asked)"}));
    ASSERT_EQ(tools->calls.size(), 2);
    EXPECT_EQ(tools->calls[0].arguments, (QJsonObject{{"query", "passport"}}));
    EXPECT_EQ(tools->calls[1].arguments, QJsonObject{}); // empty arguments run as "{}"

    ASSERT_EQ(server.requests().size(), 2);
    const auto &first = server.requests()[0];
    EXPECT_EQ(first.path(), "/v1/chat/completions");
    EXPECT_EQ(first.header("authorization"), "Bearer sk-openai");
    const QJsonObject body = first.json();
    EXPECT_EQ(body["model"].toString(), "gpt-5"); // the configured model, not the request's
    EXPECT_TRUE(body["stream"].toBool());
    EXPECT_EQ(body["messages"].toArray()[0].toObject(), (QJsonObject{{"role", "system"}, {"content", "You are Mivel."}}));
    EXPECT_EQ(body["tools"].toArray().size(), 2);
    EXPECT_EQ(body["tools"].toArray()[0].toObject()["function"].toObject()["parameters"].toObject(), tools->tools[0].schema);

    const QJsonArray second = server.requests()[1].json()["messages"].toArray();
    ASSERT_EQ(second.size(), 5); // system, user, assistant, two tool messages
    const QJsonObject assistant = second[2].toObject();
    EXPECT_EQ(assistant["content"].toString(), "");
    EXPECT_EQ(assistant["tool_calls"].toArray()[0].toObject(),
              (QJsonObject{{"id", "call_abc123"}, {"type", "function"},
                           {"function", QJsonObject{{"name", "find_files"}, {"arguments", "{\"query\":\"passport\"}"}}}}));
    EXPECT_EQ(assistant["tool_calls"].toArray()[1].toObject()["function"].toObject()["arguments"].toString(), "{}");
    EXPECT_EQ(second[3].toObject(), (QJsonObject{{"role", "tool"}, {"tool_call_id", "call_abc123"}, {"content", "ran find_files"}}));

    const auto stored = loadConversation(*r.resume);
    ASSERT_EQ(stored.size(), 5); // no system message is stored
    EXPECT_EQ(stored[0]["role"].toString(), "user");
}

TEST_F(OpenAIEngineTest, ToolResultsStayTextEvenWithAPicture)
{
    // Chat completions take only text in a "tool" message: the reply's text names the file.
    tools->reply = [](const FakeToolHost::Call &c) {
        return ToolReply{QStringLiteral("looked ") + c.name, false,
                         ToolImage{QStringLiteral("/data/screens/screen-1.png"), "image/png", QByteArray(64, 'p')}};
    };
    answers << fixture("openai-tool-calls.sse") << fixture("openai-text.sse");
    const TurnRecord turn = runTurn(OpenAICompatibleEngine(config()).stream(request(), RunHandle::make()));
    ASSERT_TRUE(turn.finished()) << turn.describe().join('\n').toStdString();
    const QJsonArray second = server.requests()[1].json()["messages"].toArray();
    EXPECT_EQ(second[3].toObject(), (QJsonObject{{"role", "tool"}, {"tool_call_id", "call_abc123"}, {"content", "looked find_files"}}));
    EXPECT_FALSE(server.requests()[1].body.contains(QByteArray(64, 'p').toBase64()));
}

TEST_F(OpenAIEngineTest, CallsAreMatchedByIndexAndNamedByPosition)
{
    // Index 1 first, index 0 without an id; an id that comes later replaces the first one;
    // a call without an index counts as index 0.
    answers << sseAnswer({
        chunk(toolDelta({call(1, "first-id", "stor", "")})),
        chunk(toolDelta({call(1, "late-id", "age_info", QString())})),
        chunk(toolDelta({call(QJsonValue::Undefined, "", "find_", "{\"a\":")})),
        chunk(toolDelta({call(0, "", "files", "1}")}), "stop"),
    }) << fixture("openai-text.sse");
    const TurnRecord turn = runTurn(OpenAICompatibleEngine(config()).stream(request(), RunHandle::make()));
    ASSERT_TRUE(turn.finished());
    EXPECT_EQ(turn.all<EngineEvent::ToolStarted>(),
              (QList<EngineEvent::ToolStarted>{{"call_0", "find_files"}, {"late-id", "storage_info"}}));
    EXPECT_EQ(tools->calls[0].arguments, (QJsonObject{{"a", 1}}));
    const QJsonArray messages = server.requests()[1].json()["messages"].toArray();
    EXPECT_EQ(messages[3].toObject()["tool_call_id"].toString(), "call_0");
}

TEST_F(OpenAIEngineTest, FinishReasonsDecideWhetherCallsRun)
{
    struct Case {
        QJsonValue finish;
        bool runs;
    };
    for (const Case &c : {Case{"tool_calls", true}, Case{"stop", true}, Case{QJsonValue::Null, true}, Case{"length", false},
                          Case{"content_filter", false}}) {
        tools->calls.clear();
        answers.clear();
        answers << sseAnswer({chunk(toolDelta({call(0, "c1", "find_files", "{}")}), c.finish)}) << fixture("openai-text.sse");
        const TurnRecord turn = runTurn(OpenAICompatibleEngine(config()).stream(request(), RunHandle::make()));
        ASSERT_TRUE(turn.finished()) << c.finish.toString().toStdString();
        EXPECT_EQ(tools->calls.size(), c.runs ? 1 : 0) << c.finish.toString().toStdString();
    }
}

TEST_F(OpenAIEngineTest, OddChunksAreSkipped)
{
    answers << sseAnswer({"not json", R"({"object":"chat.completion.chunk"})", R"({"choices":[]})", chunk({{"content", ""}}),
                          chunk({{"content", QJsonValue::Null}}), chunk({{"content", "Hi"}}, "stop")});
    const EngineRequest r = request();
    const TurnRecord turn = runTurn(OpenAICompatibleEngine(config()).stream(r, RunHandle::make()));
    ASSERT_TRUE(turn.finished());
    EXPECT_EQ(turn.all<EngineEvent::Text>(), (QList<EngineEvent::Text>{{"Hi"}}));
    EXPECT_EQ(loadConversation(*r.resume).last(), (QJsonObject{{"role", "assistant"}, {"content", "Hi"}}));
}

TEST_F(OpenAIEngineTest, AnAnswerWithoutPayloadsStillFinishes)
{
    answers << LoopbackServer::Script::chunked(200, "text/event-stream").chunk(": nothing here\n\n").endChunks();
    const EngineRequest r = request();
    ASSERT_TRUE(runTurn(OpenAICompatibleEngine(config()).stream(r, RunHandle::make())).finished());
    EXPECT_EQ(loadConversation(*r.resume).last(), (QJsonObject{{"role", "assistant"}, {"content", ""}}));
}

TEST_F(OpenAIEngineTest, AModelThatAlwaysCallsToolsStopsAfterTwentyFiveRequests)
{
    for (int i = 0; i < 30; ++i)
        answers << sseAnswer({chunk(toolDelta({call(0, QStringLiteral("c%1").arg(i), "find_files", "{}")}), "tool_calls")});
    const EngineRequest r = request();
    const TurnRecord turn = runTurn(OpenAICompatibleEngine(config()).stream(r, RunHandle::make()));
    ASSERT_TRUE(turn.finished());
    EXPECT_EQ(server.requests().size(), 25);
    EXPECT_EQ(tools->calls.size(), 25);
    const auto stored = loadConversation(*r.resume);
    EXPECT_EQ(stored.last()["tool_call_id"].toString(), "c24");
    EXPECT_EQ(stored.first()["role"].toString(), "user"); // trimmed to a question, never to a tool message
}

TEST_F(OpenAIEngineTest, MissingKeyAndModel)
{
    auto c = config();
    c.key = ApiKeySource{std::make_shared<MemorySecretStore>(), kOpenAIAccount};
    TurnRecord turn = runTurn(OpenAICompatibleEngine(c).stream(request(), RunHandle::make()));
    EXPECT_TRUE(turn.events.isEmpty());
    EXPECT_EQ(turn.failure, EngineFailure::notSignedIn("Add your OpenAI API key in Mivel Settings → AI."));
    EXPECT_EQ(await(OpenAICompatibleEngine(c).health()),
              (EngineHealth{false, "No OpenAI key", apiKeyHowTo("openai")}));
    EXPECT_EQ(await(OpenAICompatibleEngine(config()).health()), (EngineHealth{true, "OpenAI", std::nullopt}));

    // No model chosen: the turn names where the user chooses one, for each engine of this kind.
    ASSERT_TRUE(await(setKeychainValue(secrets, kGeminiAccount, QStringLiteral("gm-key"))));
    for (const auto &[kind, expected] : {std::pair{"openai", "Choose a OpenAI model in Mivel Settings → AI."},
                                         std::pair{"gemini", "Choose a Gemini model in Mivel Settings → AI."},
                                         std::pair{"ollama", "Choose a Ollama model in Mivel Settings → AI."}}) {
        turn = runTurn(OpenAICompatibleEngine(config(kind, "")).stream(request(), RunHandle::make()));
        EXPECT_EQ(turn.failure, EngineFailure::failed(expected)) << kind;
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(OpenAIEngineTest, AnInvalidBaseFailsTheTurn)
{
    auto c = config();
    c.baseURL = QStringLiteral("not a url at all");
    const TurnRecord turn = runTurn(OpenAICompatibleEngine(c).stream(request(), RunHandle::make()));
    ASSERT_TRUE(turn.failure);
    EXPECT_EQ(turn.failure->kind, EngineFailure::Kind::Failed);
}

TEST_F(OpenAIEngineTest, StatusFailures)
{
    answers << LoopbackServer::Script::complete(429, R"({"error":{"message":"Rate limit reached","type":"requests"}})");
    TurnRecord turn = runTurn(OpenAICompatibleEngine(config()).stream(request(), RunHandle::make()));
    EXPECT_EQ(turn.failure, EngineFailure::rateLimited("The API is rate-limiting this key (429). Try again shortly. Rate limit reached"));
    answers << LoopbackServer::Script::complete(500, "oops", "text/plain");
    turn = runTurn(OpenAICompatibleEngine(config()).stream(request(), RunHandle::make()));
    EXPECT_EQ(turn.failure, EngineFailure::failed("The API answered 500: oops"));
}

TEST_F(OpenAIEngineTest, CancellingDuringAToolStopsBeforeTheNextOne)
{
    auto handle = RunHandle::make();
    tools->during = [handle](const FakeToolHost::Call &) { handle->cancel(); };
    answers << fixture("openai-tool-calls.sse");
    const EngineRequest r = request();
    const TurnRecord turn = runTurn(OpenAICompatibleEngine(config()).stream(r, handle));
    EXPECT_EQ(turn.all<EngineEvent::ToolFinished>(), (QList<EngineEvent::ToolFinished>{{"call_abc123", false}}));
    EXPECT_EQ(turn.failure, EngineFailure::cancelled());
    EXPECT_EQ(tools->calls.size(), 1);
    EXPECT_TRUE(loadConversation(*r.resume).isEmpty());
}

TEST_F(OpenAIEngineTest, ALeanTurnStoresNothingAndAResumedOneContinues)
{
    EngineRequest r = request();
    saveConversation(*r.resume, {QJsonObject{{"role", "user"}, {"content", "earlier"}}, QJsonObject{{"role", "assistant"}, {"content", "ok"}}});
    r.lean = true;
    answers << fixture("openai-text.sse");
    ASSERT_TRUE(runTurn(OpenAICompatibleEngine(config()).stream(r, RunHandle::make())).finished());
    EXPECT_EQ(server.requests()[0].json()["messages"].toArray()[1].toObject()["content"].toString(), "earlier");
    EXPECT_EQ(loadConversation(*r.resume).size(), 2);
}

// ---- Ollama ---------------------------------------------------------------------------------

TEST_F(OpenAIEngineTest, OllamaLeanTurnsUseTheNativeChat)
{
    server.route("/api/chat", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, readFixture("engines/ollama-chat.json"));
    });
    EngineRequest r = request("Where is my passport?");
    r.lean = true;
    const TurnRecord turn = runTurn(OpenAICompatibleEngine(config("ollama", "llama3.2")).stream(r, RunHandle::make()));
    EXPECT_EQ(turn.describe(), (QStringList{"text(\"Your passport scan is in Documents/Travel.\")", "finished(\"llama3.2\", asked)"}));
    ASSERT_EQ(server.requests().size(), 1);
    const auto &sent = server.requests()[0];
    EXPECT_EQ(sent.path(), "/api/chat");
    EXPECT_FALSE(sent.hasHeader("authorization"));
    EXPECT_EQ(sent.json(), (QJsonObject{{"model", "llama3.2"}, {"stream", false}, {"think", false},
                                        {"options", QJsonObject{{"num_ctx", 32768}}},
                                        {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", "You are Mivel."}},
                                                                QJsonObject{{"role", "user"}, {"content", "Where is my passport?"}}}}}));
}

TEST_F(OpenAIEngineTest, OllamaNativeChatEdgeAnswers)
{
    EngineRequest r = request();
    r.lean = true;
    server.route("/api/chat", [](const LoopbackServer::Request &) { return LoopbackServer::Script::complete(200, R"({"done":true})"); });
    TurnRecord turn = runTurn(OpenAICompatibleEngine(config("ollama", "llama3.2")).stream(r, RunHandle::make()));
    EXPECT_EQ(turn.describe(), (QStringList{"text(\"\")", "finished(\"llama3.2\", asked)"}));

    server.route("/api/chat", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(401, R"({"error":"unauthorized"})");
    });
    turn = runTurn(OpenAICompatibleEngine(config("ollama", "llama3.2")).stream(r, RunHandle::make()));
    // The status text, but never NotSignedIn on this path.
    EXPECT_EQ(turn.failure, EngineFailure::failed("The API key was refused (401). Check it in Mivel Settings → AI. "
                                                  "{\"error\":\"unauthorized\"}"));
}

TEST_F(OpenAIEngineTest, OllamaWithAnImageStreamsWithRelevantTools)
{
    TempFolder dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString path = dir.file("meal.png");
    ASSERT_TRUE(image.save(path));
    QList<ToolSpec> many{toolSpec("find_files", "Find files")};
    for (int i = 0; i < 25; ++i)
        many << toolSpec(QStringLiteral("photo_tool_%1").arg(i), "Reads a photo");
    many << toolSpec("lights", "Turn lamps on");
    tools->tools = many;

    EngineRequest r = request("What is on this photo?");
    r.lean = true;
    r.images = {path};
    answers << fixture("openai-text.sse");
    const TurnRecord turn = runTurn(OpenAICompatibleEngine(config("ollama", "llava")).stream(r, RunHandle::make()));
    ASSERT_TRUE(turn.finished());
    const auto &sent = server.requests()[0];
    EXPECT_EQ(sent.path(), "/v1/chat/completions");
    EXPECT_FALSE(sent.hasHeader("authorization"));
    const QJsonArray offered = sent.json()["tools"].toArray();
    EXPECT_EQ(offered.size(), 18);
    EXPECT_EQ(offered[0].toObject()["function"].toObject()["name"].toString(), "find_files"); // a core tool outranks one matched word
}

TEST_F(OpenAIEngineTest, OllamaHealth)
{
    server.route("/api/tags", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, readFixture("engines/ollama-tags.json"));
    });
    EXPECT_EQ(await(OpenAICompatibleEngine(config("ollama", "not-installed")).health()),
              (EngineHealth{true, "Ollama · not-installed", std::nullopt}));
    EXPECT_EQ(await(OpenAICompatibleEngine(config("ollama", "")).health()),
              (EngineHealth{false, "Pick an Ollama model", QStringLiteral("Installed: llama3.2:latest, qwen3:8b")}));

    server.route("/api/tags", [](const LoopbackServer::Request &) { return LoopbackServer::Script::complete(200, R"({"models":[]})"); });
    EXPECT_EQ(await(OpenAICompatibleEngine(config("ollama", "")).health()).fix, QStringLiteral("Installed: "));

    server.route("/api/tags", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, "<html>It works</html>", "text/html");
    });
    const EngineHealth down = await(OpenAICompatibleEngine(config("ollama", "llama3.2")).health());
    EXPECT_FALSE(down.ready);
    EXPECT_EQ(down.summary, "Ollama isn't running");
    EXPECT_EQ(down.fix, QStringLiteral("Install Ollama from https://ollama.com and run a model, e.g. “ollama pull llama3.2”."));
}

TEST_F(OpenAIEngineTest, OllamaModelList)
{
    server.route("/api/tags", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, readFixture("engines/ollama-tags.json"));
    });
    EXPECT_EQ(await(ollamaModels(&session, server.url().toString() + "/")), (QStringList{"llama3.2:latest", "qwen3:8b"}));
    EXPECT_EQ(server.requests().last().target, "/api/tags");
    EXPECT_TRUE(await(ollamaModels(&session, "not a url")).isEmpty());
    server.route("/api/tags", [](const LoopbackServer::Request &) { return LoopbackServer::Script::complete(200, "[1,2]"); });
    EXPECT_TRUE(await(ollamaModels(&session, server.url().toString())).isEmpty());
}

TEST(OllamaServerRoot, RemovesOnlyTheTrailingV1)
{
    EXPECT_EQ(ollamaServerRoot("http://localhost:11434/v1"), "http://localhost:11434");
    EXPECT_EQ(ollamaServerRoot("http://gpu.local/v1beta/proxy/v1"), "http://gpu.local/v1beta/proxy");
    EXPECT_EQ(ollamaServerRoot("http://host/api/v1x"), "http://host/api/v1x");
    EXPECT_EQ(ollamaTagsURL("//http://localhost:11434//"), "http://localhost:11434/api/tags");
}

// An Ollama address where nothing listens: the turn's failure and the health check name the
// engine and the address, so a wrong or stopped server is plain to see.
TEST_F(OpenAIEngineTest, OllamaNobodyListeningNamesTheEngineAndAddress)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString root = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    OpenAICompatibleEngine::Config c = config("ollama", "llama3.2");
    c.baseURL = root + "/v1";
    const QString expected = "Couldn't reach Ollama at " + root + ": connection refused.";
    for (const bool lean : {false, true}) {
        EngineRequest r = request();
        r.lean = lean;
        const TurnRecord turn = runTurn(OpenAICompatibleEngine(c).stream(r, RunHandle::make()));
        ASSERT_TRUE(turn.failure) << "lean " << lean;
        EXPECT_EQ(turn.failure->kind, EngineFailure::Kind::Offline);
        EXPECT_EQ(turn.failure->message, expected) << "lean " << lean;
    }
    const EngineHealth health = await(OpenAICompatibleEngine(c).health());
    EXPECT_FALSE(health.ready);
    EXPECT_EQ(health.summary, "Ollama isn't reachable");
    EXPECT_TRUE(health.fix.value_or(QString()).startsWith(expected)) << health.fix.value_or(QString()).toStdString();
}

// Only a failure to reach the server is reworded; a refusal by a server that answered is not.
TEST(NamedUnreachable, RewordsOnlyOfflineFailures)
{
    EXPECT_EQ(namedUnreachable("OpenAI", "https://api.openai.com", EngineFailure::offline("Host api.openai.com not found")).message,
              "Couldn't reach OpenAI at https://api.openai.com: host api.openai.com not found.");
    EXPECT_EQ(namedUnreachable("Ollama", "http://localhost:11434", EngineFailure::offline("The request timed out.")).message,
              "Couldn't reach Ollama at http://localhost:11434: the request timed out.");
    EXPECT_EQ(namedUnreachable("Ollama", "http://h", EngineFailure::offline("SSL handshake failed")).message,
              "Couldn't reach Ollama at http://h: SSL handshake failed.");
    const EngineFailure refused = EngineFailure::notSignedIn("The API key was refused (401).");
    const EngineFailure kept = namedUnreachable("OpenAI", "https://api.openai.com", refused);
    EXPECT_EQ(kept.kind, refused.kind);
    EXPECT_EQ(kept.message, refused.message);
}
