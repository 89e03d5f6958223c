// The remote MCP client against loopback services that speak the streamable HTTP transport.
#include "agent/engines/runhandle.h"
#include "mcp/remotehttp.h"
#include "mcp/remotemcp.h"
#include "mcp/remotetestsupport.h"
#include "mcp/signintokens.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;
using Script = LoopbackServer::Script;
using Request = LoopbackServer::Request;

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject rpcResult(const QJsonValue &id, const QJsonObject &result)
{
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id}, {QStringLiteral("result"), result}};
}

QByteArray event(const QJsonObject &message)
{
    return "event: message\ndata: " + compact(message) + "\n\n";
}

Script eventStream(const QByteArray &events, const QList<std::pair<QByteArray, QByteArray>> &headers = {})
{
    return Script::complete(200, events, "text/event-stream", headers);
}

// A remote MCP service on loopback, with a token endpoint beside it. By default it does the
// handshake (session "s1", version "2025-03-26") and answers every other request through
// `answer`.
struct FakeService {
    TempFolder folder;
    LoopbackServer server;
    StoreFixture store{folder.path()};
    QNetworkAccessManager network;
    std::shared_ptr<MCPTokens> tokens = std::make_shared<MCPTokens>(store.store, &network);
    std::shared_ptr<RemoteMCP> client;
    std::function<Script(const QJsonObject &body, const Request &request)> answer;
    int tokenCalls = 0;

    FakeService()
    {
        store.put(QStringLiteral("linear"), sampleSaved(server.url()));
        client = std::make_shared<RemoteMCP>(QStringLiteral("linear"), QUrl(server.url().toString() + QStringLiteral("/mcp")),
                                             tokens, &network);
        server.route("/token", [this](const Request &) {
            ++tokenCalls;
            return jsonAnswer(200, {{QStringLiteral("access_token"), QStringLiteral("access-%1").arg(tokenCalls + 1)},
                                    {QStringLiteral("expires_in"), 3600}});
        });
        server.route("/mcp", [this](const Request &request) {
            const QJsonObject body = request.json();
            const QString method = body.value(u"method").toString();
            if (method == u"initialize")
                return jsonAnswer(200, rpcResult(body.value(u"id"), {{QStringLiteral("protocolVersion"), QStringLiteral("2025-03-26")}}),
                                  {{"Mcp-Session-Id", "s1"}});
            if (method == u"notifications/initialized")
                return Script::complete(202, {}, {});
            if (answer)
                return answer(body, request);
            return jsonAnswer(200, rpcResult(body.value(u"id"), {}));
        });
    }

    // The JSON-RPC requests the service received at /mcp, in order.
    [[nodiscard]] QList<Request> calls() const
    {
        QList<Request> calls;
        for (const Request &request : server.requests())
            if (request.path() == "/mcp")
                calls << request;
        return calls;
    }
};

QList<QString> methods(const QList<Request> &calls)
{
    QList<QString> names;
    for (const Request &call : calls)
        names << call.json().value(u"method").toString();
    return names;
}

} // namespace

TEST(RemoteMCP, HandshakeHeadersAndIds)
{
    FakeService f;
    auto tools = await(f.client->listTools());
    ASSERT_TRUE(tools) << tools.error().message.toStdString();
    const QList<Request> calls = f.calls();
    ASSERT_EQ(methods(calls), (QList<QString>{QStringLiteral("initialize"), QStringLiteral("notifications/initialized"),
                                              QStringLiteral("tools/list")}));
    const QJsonObject initialize = calls[0].json();
    EXPECT_EQ(initialize.value(u"id").toInt(), 1);
    EXPECT_EQ(initialize.value(u"params").toObject().value(u"protocolVersion").toString(), QStringLiteral("2025-06-18"));
    EXPECT_EQ(initialize.value(u"params").toObject().value(u"clientInfo").toObject().value(u"name").toString(), QStringLiteral("Mivel"));
    EXPECT_FALSE(calls[0].hasHeader("mcp-protocol-version"));
    EXPECT_FALSE(calls[0].hasHeader("mcp-session-id"));
    EXPECT_EQ(calls[0].header("authorization"), QByteArray("Bearer access-1"));
    EXPECT_EQ(calls[0].header("accept"), QByteArray("application/json, text/event-stream"));
    EXPECT_EQ(calls[0].header("content-type"), QByteArray("application/json"));

    EXPECT_FALSE(calls[1].json().contains(u"id"));
    EXPECT_FALSE(calls[1].json().contains(u"params"));
    EXPECT_EQ(calls[1].header("mcp-protocol-version"), QByteArray("2025-03-26"));
    EXPECT_EQ(calls[1].header("mcp-session-id"), QByteArray("s1"));
    EXPECT_EQ(calls[2].json().value(u"id").toInt(), 2);
    EXPECT_EQ(calls[2].json().value(u"params").toObject(), QJsonObject());
    EXPECT_EQ(calls[2].header("mcp-protocol-version"), QByteArray("2025-03-26"));

    // Initialized: the next call skips the handshake.
    (void)await(f.client->callTool(QStringLiteral("echo"), {}));
    EXPECT_EQ(f.calls().size(), 4);
    EXPECT_EQ(f.client->counter(), 3);
}

TEST(RemoteMCP, ASessionIdOnAFailedAnswerStillReplacesTheSession)
{
    FakeService f;
    f.answer = [](const QJsonObject &, const Request &) { return Script::complete(500, "oops", "text/plain", {{"Mcp-Session-Id", "s2"}}); };
    auto result = await(f.client->callTool(QStringLiteral("echo"), {}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("The service answered 500: oops"));
    EXPECT_EQ(f.client->session(), QStringLiteral("s2"));
}

TEST(RemoteMCP, EventStreamAnswers)
{
    const QJsonObject note{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("method"), QStringLiteral("notifications/progress")}};
    struct Case {
        const char *what;
        std::function<QByteArray(const QJsonValue &id)> stream;
        std::optional<QString> failure; // none: the result {"ok": true}
    };
    const QJsonObject ok{{QStringLiteral("ok"), true}};
    const QList<Case> cases{
        {"notification first", [&](const QJsonValue &id) { return event(note) + event(rpcResult(id, ok)); }, std::nullopt},
        {"data over two lines, CRLF",
         [&](const QJsonValue &id) {
             QByteArray json = compact(rpcResult(id, ok));
             const qsizetype half = json.indexOf(',') + 1;
             return QByteArray(": ping\r\nid: 7\r\ndata: ") + json.left(half) + "\r\ndata:\t" + json.mid(half) + "\r\n\r\n";
         },
         std::nullopt},
        {"answer without a blank line at the end", [&](const QJsonValue &id) { return "data: " + compact(rpcResult(id, ok)); },
         RemoteMCP::noAnswerMessage()},
        {"only notifications", [&](const QJsonValue &) { return event(note) + event(note); }, RemoteMCP::noAnswerMessage()},
        {"another id", [&](const QJsonValue &id) { return event(rpcResult(id.toInt() + 10, ok)); }, RemoteMCP::noAnswerMessage()},
        {"an id as text", [&](const QJsonValue &id) { return event(rpcResult(QString::number(id.toInt()), ok)); }, RemoteMCP::noAnswerMessage()},
    };
    for (const Case &c : cases) {
        FakeService f;
        f.answer = [&](const QJsonObject &body, const Request &) { return eventStream(c.stream(body.value(u"id"))); };
        auto result = await(f.client->request(QStringLiteral("tools/call"), {}, RemoteMCP::Attempt::First));
        if (c.failure) {
            ASSERT_FALSE(result) << c.what;
            EXPECT_EQ(result.error().message, *c.failure) << c.what;
        } else {
            ASSERT_TRUE(result) << c.what << ": " << result.error().message.toStdString();
            EXPECT_EQ(*result, ok) << c.what;
        }
    }
}

TEST(RemoteMCP, TheEventStreamReaderDoesNotCareHowBytesArrive)
{
    const QByteArray stream = ": hello\r\n\r\nevent: message\r\ndata: {\"jsonrpc\":\"2.0\",\"method\":\"x\"}\r\n\r\n"
                              "data: {\"jsonrpc\":\"2.0\",\r\ndata: \"id\":4,\"result\":{\"n\":1}}\r\n\r\n";
    for (qsizetype size : {1, 2, 3, 7, 1000}) {
        RemoteEventStream reader(4);
        std::optional<QJsonObject> found;
        for (qsizetype at = 0; at < stream.size() && !found; at += size)
            found = reader.feed(QByteArrayView(stream).sliced(at, qMin(size, stream.size() - at)));
        ASSERT_TRUE(found) << size;
        EXPECT_EQ(found->value(u"result").toObject().value(u"n").toInt(), 1) << size;
    }
}

TEST(RemoteMCP, ErrorsInAnswers)
{
    FakeService f;
    f.answer = [](const QJsonObject &body, const Request &) {
        return jsonAnswer(200, {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), body.value(u"id")},
                                {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), -32601}}}});
    };
    EXPECT_EQ(await(f.client->callTool(QStringLiteral("x"), {})).error().message, QStringLiteral("The service said no."));
    f.answer = [](const QJsonObject &body, const Request &) {
        return jsonAnswer(200, {{QStringLiteral("id"), body.value(u"id")},
                                {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), QStringLiteral("No such tool")}}}});
    };
    EXPECT_EQ(await(f.client->callTool(QStringLiteral("x"), {})).error().message, QStringLiteral("No such tool"));
    f.answer = [](const QJsonObject &body, const Request &) {
        return jsonAnswer(200, {{QStringLiteral("id"), body.value(u"id")}, {QStringLiteral("error"), QStringLiteral("text")}});
    };
    EXPECT_EQ(await(f.client->request(QStringLiteral("x"), {}, RemoteMCP::Attempt::First)).value(), QJsonObject());
    f.answer = [](const QJsonObject &, const Request &) { return Script::complete(200, "[1]", "application/json"); };
    EXPECT_EQ(await(f.client->callTool(QStringLiteral("x"), {})).error().message, QStringLiteral("The service's answer couldn't be read."));
    f.answer = [](const QJsonObject &, const Request &) { return Script::complete(202, {}, {}); };
    EXPECT_EQ(await(f.client->callTool(QStringLiteral("x"), {})).error().message, QStringLiteral("The service answered 202: "));
}

TEST(RemoteMCP, A401RenewsTheSignInOnce)
{
    FakeService f;
    int refusals = 1;
    f.answer = [&](const QJsonObject &body, const Request &request) {
        if (refusals > 0 && request.header("authorization") == "Bearer access-1") {
            --refusals;
            return Script::complete(401, "{}", "application/json");
        }
        return jsonAnswer(200, rpcResult(body.value(u"id"), {{QStringLiteral("content"), QJsonArray{}}}));
    };
    auto output = await(f.client->callTool(QStringLiteral("echo"), {}));
    ASSERT_TRUE(output) << output.error().message.toStdString();
    EXPECT_EQ(f.tokenCalls, 1);
    const QList<Request> calls = f.calls();
    EXPECT_EQ(calls.last().json().value(u"id").toInt(), 3); // the repeat has the next id
    EXPECT_EQ(calls.last().header("authorization"), QByteArray("Bearer access-2"));

    f.answer = [](const QJsonObject &, const Request &) { return Script::complete(401, "{}", "application/json"); };
    EXPECT_EQ(await(f.client->callTool(QStringLiteral("echo"), {})).error().message, RemoteMCP::turnedDownMessage());
    EXPECT_EQ(f.tokenCalls, 2);

    f.answer = [](const QJsonObject &, const Request &) { return Script::complete(403, "{}", "application/json"); };
    EXPECT_EQ(await(f.client->callTool(QStringLiteral("echo"), {})).error().message, RemoteMCP::turnedDownMessage());
    EXPECT_EQ(f.tokenCalls, 2); // a 403 never renews
}

TEST(RemoteMCP, AForgottenSessionIsStartedAgain)
{
    FakeService f;
    bool forgotten = false;
    f.answer = [&](const QJsonObject &body, const Request &) {
        if (!forgotten) {
            forgotten = true;
            return Script::complete(404, "Session not found", "text/plain");
        }
        return jsonAnswer(200, rpcResult(body.value(u"id"), {{QStringLiteral("content"), QJsonArray{}}}));
    };
    ASSERT_TRUE(await(f.client->callTool(QStringLiteral("echo"), {})));
    EXPECT_EQ(methods(f.calls()),
              (QList<QString>{QStringLiteral("initialize"), QStringLiteral("notifications/initialized"), QStringLiteral("tools/call"),
                              QStringLiteral("initialize"), QStringLiteral("notifications/initialized"),
                              QStringLiteral("tools/call")}));
    EXPECT_EQ(f.calls()[2].header("mcp-session-id"), QByteArray("s1"));
    EXPECT_FALSE(f.calls()[3].hasHeader("mcp-session-id"));
    EXPECT_FALSE(f.calls()[3].hasHeader("mcp-protocol-version"));
    EXPECT_EQ(f.calls()[5].header("mcp-session-id"), QByteArray("s1"));

    FakeService fresh; // a 404 without a session is the service's answer
    fresh.server.route("/mcp", [](const Request &) { return Script::complete(404, "nothing", "text/plain"); });
    EXPECT_EQ(await(fresh.client->callTool(QStringLiteral("echo"), {})).error().message, QStringLiteral("The service answered 404: nothing"));
    EXPECT_FALSE(fresh.client->version().has_value());
}

TEST(RemoteMCP, ToolsWithBlankNamesAreNotListed)
{
    // A service listing a tool named "" gave the model a tool nobody could call.
    for (const QString &name : {QString(), QStringLiteral(" "), QStringLiteral("\t\n")})
        EXPECT_FALSE(RemoteMCP::readTool({{QStringLiteral("name"), name}, {QStringLiteral("description"), QStringLiteral("d")}}))
            << name.size();
    EXPECT_TRUE(RemoteMCP::readTool({{QStringLiteral("name"), QStringLiteral("x")}}));
}

TEST(RemoteMCP, ListedToolsAndToolResults)
{
    const QJsonObject schema{{QStringLiteral("type"), QStringLiteral("object")},
                             {QStringLiteral("properties"), QJsonObject{{QStringLiteral("q"), QJsonObject{}}}}};
    EXPECT_FALSE(RemoteMCP::readTool({{QStringLiteral("description"), QStringLiteral("no name")}}));
    auto bare = RemoteMCP::readTool({{QStringLiteral("name"), QStringLiteral("t")}, {QStringLiteral("readOnlyHint"), true}});
    EXPECT_EQ(*bare, (RemoteMCP::Tool{QStringLiteral("t"), std::nullopt, QString(), R"({"type":"object"})", std::nullopt, std::nullopt}));
    auto full = RemoteMCP::readTool({{QStringLiteral("name"), QStringLiteral("t")},
                                     {QStringLiteral("description"), QStringLiteral("d")},
                                     {QStringLiteral("inputSchema"), schema},
                                     {QStringLiteral("annotations"), QJsonObject{{QStringLiteral("title"), QStringLiteral("T")},
                                                                                 {QStringLiteral("readOnlyHint"), true},
                                                                                 {QStringLiteral("destructiveHint"), false}}}});
    EXPECT_EQ(*full, (RemoteMCP::Tool{QStringLiteral("t"), QStringLiteral("T"), QStringLiteral("d"), compact(schema), true, false}));
    // The cache keeps them as listed; the schema as Base64.
    const QByteArray coded = json::encode(*full).value();
    EXPECT_TRUE(coded.contains("\"schema\":\"" + compact(schema).toBase64() + "\""));
    EXPECT_EQ(json::decode<RemoteMCP::Tool>(coded).value(), *full);

    const QJsonObject result{{QStringLiteral("content"),
                              QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), QStringLiteral("one")}},
                                         QJsonObject{{QStringLiteral("type"), QStringLiteral("image")}, {QStringLiteral("data"), QStringLiteral("AAAA")}},
                                         QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), QStringLiteral("two")}}}},
                             {QStringLiteral("structuredContent"), QJsonObject{{QStringLiteral("n"), 2}}}};
    const RemoteMCP::Output output = RemoteMCP::readOutput(result);
    EXPECT_EQ(output.text, QStringLiteral("one\ntwo"));
    EXPECT_EQ(output.structured, QByteArray(R"({"n":2})"));
    EXPECT_FALSE(output.isError);
    EXPECT_TRUE(RemoteMCP::readOutput({{QStringLiteral("isError"), true}}).isError);
}

TEST(RemoteMCP, PagingFollowsCursorsWithinItsLimits)
{
    struct Case {
        const char *what;
        std::function<QJsonObject(int page)> page; // page numbers from 1
        int wantedPages;
        int wantedTools;
    };
    auto tools = [](int count, int page) {
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("t%1_%2").arg(page).arg(i)}});
        return list;
    };
    const QList<Case> cases{
        {"three pages", [&](int page) {
             QJsonObject result{{QStringLiteral("tools"), tools(2, page)}};
             if (page < 3)
                 result.insert(QStringLiteral("nextCursor"), QStringLiteral("c%1").arg(page));
             return result;
         }, 3, 6},
        {"500 tools", [&](int page) {
             return QJsonObject{{QStringLiteral("tools"), tools(200, page)}, {QStringLiteral("nextCursor"), QStringLiteral("c%1").arg(page)}};
         }, 3, 600},
        {"empty pages forever", [&](int page) {
             return QJsonObject{{QStringLiteral("tools"), QJsonArray{}}, {QStringLiteral("nextCursor"), QStringLiteral("c%1").arg(page)}};
         }, RemoteMCP::kMaxPages, 0},
        {"the same cursor again", [&](int page) {
             return QJsonObject{{QStringLiteral("tools"), tools(1, page)}, {QStringLiteral("nextCursor"), QStringLiteral("again")}};
         }, 2, 2},
        {"a cursor that isn't text", [&](int page) {
             return QJsonObject{{QStringLiteral("tools"), tools(1, page)}, {QStringLiteral("nextCursor"), 5}};
         }, 1, 1},
    };
    for (const Case &c : cases) {
        FakeService f;
        int page = 0;
        QStringList cursors;
        f.answer = [&](const QJsonObject &body, const Request &) {
            ++page;
            cursors << body.value(u"params").toObject().value(u"cursor").toString();
            return jsonAnswer(200, rpcResult(body.value(u"id"), c.page(page)));
        };
        auto listed = await(f.client->listTools());
        ASSERT_TRUE(listed) << c.what;
        EXPECT_EQ(page, c.wantedPages) << c.what;
        EXPECT_EQ(listed->size(), c.wantedTools) << c.what;
        if (std::string_view(c.what) == "three pages") {
            EXPECT_EQ(cursors, (QStringList{QString(), QStringLiteral("c1"), QStringLiteral("c2")}));
        }
    }
}

TEST(RemoteMCP, AnswersAreCappedAndStreamsEndAtTheDeadline)
{
    FakeService f;
    f.answer = [](const QJsonObject &, const Request &) {
        return Script::complete(200, QByteArray(RemoteMCP::kMaxAnswerBytes + 10, ' '), "application/json");
    };
    const QString tooLarge = QStringLiteral("The answer from 127.0.0.1 was too large.");
    EXPECT_EQ(await(f.client->callTool(QStringLiteral("big"), {})).error().message, tooLarge);

    // A stream kept alive with pings still ends at the deadline of the whole answer.
    LoopbackServer pinging;
    pinging.setHandler([](const Request &) {
        Script script = Script::chunked(200, "text/event-stream");
        for (int i = 0; i < 100; ++i)
            script.chunk(": ping\n\n", 50);
        return script.stayOpen();
    });
    QNetworkAccessManager network;
    HttpRequest request;
    request.url = pinging.url();
    request.deadline = 600ms;
    request.maxBody = 1 << 20;
    QElapsedTimer clock;
    clock.start();
    auto answer = await(httpFetch(&network, request));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message(), QStringLiteral("127.0.0.1 didn't answer in time."));
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(RemoteMCP, AnAnswerEndsTheStreamThatCarriesIt)
{
    FakeService f;
    f.answer = [](const QJsonObject &body, const Request &) {
        // The answer, then nothing more on a stream that stays open.
        return Script::chunked(200, "text/event-stream").chunk(event(rpcResult(body.value(u"id"), {}))).stayOpen();
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(await(f.client->callTool(QStringLiteral("echo"), {})));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(RemoteMCP, ACallCanBeStopped)
{
    FakeService f;
    f.answer = [](const QJsonObject &, const Request &) { return Script::chunked(200, "text/event-stream").stayOpen(); };
    auto stop = RunHandle::make();
    QTimer::singleShot(200, [stop] { stop->cancel(); });
    auto result = await(f.client->callTool(QStringLiteral("slow"), {}, stop));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("The request to 127.0.0.1 was stopped."));
}

TEST(RemoteMCP, TokensGoOnlyToSafeAddresses)
{
    FakeService f;
    auto unsafe = std::make_shared<RemoteMCP>(QStringLiteral("linear"), QUrl(QStringLiteral("http://mcp.example.com/mcp")), f.tokens,
                                              &f.network);
    auto result = await(unsafe->listTools());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("mcp.example.com can't be used over an address that isn't safe (it must be https)."));
    EXPECT_TRUE(isSafeEndpoint(QUrl(QStringLiteral("http://localhost:3000/mcp"))));
    EXPECT_TRUE(isSafeEndpoint(QUrl(QStringLiteral("http://[::1]:3000/mcp"))));
    EXPECT_TRUE(isSafeEndpoint(QUrl(QStringLiteral("https://mcp.linear.app/mcp"))));
    EXPECT_FALSE(isSafeEndpoint(QUrl(QStringLiteral("http://127.0.0.1.evil.example/mcp"))));
    EXPECT_FALSE(isSafeEndpoint(QUrl(QStringLiteral("https://user:pw@mcp.linear.app/mcp"))));
    EXPECT_FALSE(isSafeEndpoint(QUrl(QStringLiteral("ftp://mcp.linear.app/mcp"))));
}
