// The server-sent event reader and the failure texts of unsuccessful answers.
#include "agent/engines/apierrors.h"
#include "agent/engines/sse.h"

#include "enginetestsupport.h"
#include "support/coro.h"
#include "support/loopbackserver.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>

#include "platform/signalwait.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

struct Payloads {
    QStringList payloads;
    std::optional<EngineFailure> failure;
};

// Reads every payload; a slow reader pauses after every `pauseEvery` payloads.
QCoro::Task<Payloads> drain(QCoro::AsyncGenerator<PayloadResult> stream, int pauseEvery = 0)
{
    Payloads out;
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        if (!*it) {
            out.failure = (*it).error();
            co_return out;
        }
        out.payloads.append(**it);
        if (pauseEvery > 0 && out.payloads.size() % pauseEvery == 0)
            co_await mivel::sleepFor(20ms);
    }
    co_return out;
}

class StreamLinesTest : public ::testing::Test
{
protected:
    Payloads read(std::chrono::milliseconds inactivity = 5s, std::shared_ptr<RunHandle> handle = RunHandle::make(),
                  qsizetype maxLine = EventStreamReader::kDefaultMaxEventBytes, int pauseEvery = 0)
    {
        HttpRequest request = apiRequest(QUrl(server.url().toString() + "/v1/messages"), "{}", inactivity);
        return await(drain(streamEvents(&session, request, std::move(handle), maxLine), pauseEvery));
    }

    LoopbackServer server;
    QNetworkAccessManager session;
};

} // namespace

TEST_F(StreamLinesTest, CrLfAndLfGiveTheSamePayloadsInAnyChunking)
{
    for (bool crlf : {false, true}) {
        server.setHandler([crlf](const LoopbackServer::Request &) {
            return LoopbackServer::Script::chunked(200, "text/event-stream")
                .chunks(pieces(sseFixture("anthropic-text.sse", crlf), 7))
                .endChunks();
        });
        const Payloads got = read();
        ASSERT_FALSE(got.failure) << got.failure->description().toStdString();
        ASSERT_EQ(got.payloads.size(), 8) << crlf;
        EXPECT_EQ(got.payloads[2], "{\"type\": \"ping\"}");
        EXPECT_TRUE(got.payloads.last().contains("message_stop"));
    }
}

TEST_F(StreamLinesTest, DoneEndsThePayloadsAndALastEventWithoutBlankLineIsDropped)
{
    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "text/event-stream")
            .chunk("data: 1\n\ndata: [DONE]\n\ndata: 2\n\n")
            .endChunks();
    });
    EXPECT_EQ(read().payloads, QStringList{"1"});

    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "text/event-stream").chunk("data: 1\n\ndata: last").endChunks();
    });
    EXPECT_EQ(read().payloads, QStringList{"1"});

    // Data lines of one event are one payload.
    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "text/event-stream").chunk("data: {\"a\":\ndata: 1}\n\n").endChunks();
    });
    EXPECT_EQ(read().payloads, QStringList{"{\"a\":\n1}"});
}

TEST_F(StreamLinesTest, UnsuccessfulStatusesBecomeFailuresWithTheirText)
{
    struct Case {
        int status;
        QByteArray body;
        EngineFailure expected;
    };
    const QByteArray longBody(400, 'z');
    const QList<Case> cases{
        {401, R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})",
         EngineFailure::notSignedIn("The API key was refused (401). Check it in Mivel Settings → AI. invalid x-api-key")},
        {403, longBody,
         EngineFailure::notSignedIn("The API key was refused (403). Check it in Mivel Settings → AI. " + QString(300, 'z'))},
        {429, R"({"error":{"message":"Rate limited"}})",
         EngineFailure::rateLimited("The API is rate-limiting this key (429). Try again shortly. Rate limited")},
        {500, R"({"error":"boom","message":"Internal error"})", EngineFailure::failed("The API answered 500: Internal error")},
        {502, "", EngineFailure::failed("The API answered 502: ")},
        {529, R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})",
         EngineFailure::failed("The API answered 529: Overloaded")},
    };
    for (const Case &c : cases) {
        server.setHandler([&c](const LoopbackServer::Request &) { return LoopbackServer::Script::complete(c.status, c.body); });
        const Payloads got = read();
        ASSERT_TRUE(got.failure) << c.status;
        EXPECT_EQ(*got.failure, c.expected) << got.failure->message.toStdString();
        EXPECT_TRUE(got.payloads.isEmpty());
    }
}

TEST_F(StreamLinesTest, ErrorBodiesAreJoinedWithoutLineBreaksAndReadOnlyInPart)
{
    // A multi-line JSON error body still parses once its lines are joined.
    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(400, "{\n  \"error\": {\n    \"message\": \"bad request\"\n  }\n}\n");
    });
    EXPECT_EQ(read().failure, EngineFailure::failed("The API answered 400: bad request"));

    // A huge error body that never ends: reading stops after about 2000 characters.
    server.setHandler([](const LoopbackServer::Request &) {
        auto script = LoopbackServer::Script::chunked(500, "text/plain");
        for (int i = 0; i < 30; ++i)
            script.chunk(QByteArray(100, 'e') + "\n");
        return script.stayOpen();
    });
    QElapsedTimer timer;
    timer.start();
    const Payloads got = read(10s);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(got.failure, EngineFailure::failed("The API answered 500: " + QString(300, 'e')));
}

TEST_F(StreamLinesTest, AConnectionCutMidStreamIsAFailureAfterThePayloadsSoFar)
{
    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "text/event-stream").chunk("data: 1\n\n").chunk("data: 2\n\nda", 20).close(20);
    });
    const Payloads got = read();
    EXPECT_EQ(got.payloads, (QStringList{"1", "2"}));
    ASSERT_TRUE(got.failure);
    EXPECT_EQ(got.failure->kind, EngineFailure::Kind::Offline) << got.failure->message.toStdString();
}

TEST_F(StreamLinesTest, ALargeBufferedAnswerEndsWithoutWaitingForMore)
{
    // The payloads arrive at once and the end of the reply shortly after, while a slow reader
    // is still taking the buffered payloads: the end must not be missed.
    QByteArray body;
    for (int i = 0; i < 1000; ++i)
        body += "data: " + QByteArray::number(i) + "\n\n";
    server.setHandler([&body](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "text/event-stream").chunk(body).endChunks(50);
    });
    QElapsedTimer timer;
    timer.start();
    const Payloads got = read(3s, RunHandle::make(), EventStreamReader::kDefaultMaxEventBytes, 100); // ~200 ms of pauses
    EXPECT_FALSE(got.failure);
    EXPECT_EQ(got.payloads.size(), 1000);
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST_F(StreamLinesTest, AnIdleStreamTimesOut)
{
    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "text/event-stream").chunk("data: 1\n\n").stayOpen();
    });
    QElapsedTimer timer;
    timer.start();
    const Payloads got = read(300ms);
    EXPECT_EQ(got.payloads, QStringList{"1"});
    EXPECT_EQ(got.failure, timedOutFailure());
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST_F(StreamLinesTest, HeadersThatNeverComeTimeOutToo)
{
    server.setHandler([](const LoopbackServer::Request &) { return LoopbackServer::Script::raw().stayOpen(); });
    EXPECT_EQ(read(200ms).failure, timedOutFailure());
}

TEST_F(StreamLinesTest, SteadyDataKeepsTheStreamAliveBeyondTheTimeout)
{
    server.setHandler([](const LoopbackServer::Request &) {
        auto script = LoopbackServer::Script::chunked(200, "text/event-stream");
        for (int i = 0; i < 8; ++i)
            script.chunk("data: " + QByteArray::number(i) + "\n\n", 60);
        return script.endChunks();
    });
    const Payloads got = read(200ms); // the whole stream takes ~480 ms, no gap exceeds 200 ms
    EXPECT_FALSE(got.failure);
    EXPECT_EQ(got.payloads.size(), 8);
}

TEST_F(StreamLinesTest, AnEventLongerThanTheCapFailsTheStream)
{
    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "text/event-stream").chunk("data: " + QByteArray(5000, 'x')).stayOpen();
    });
    const Payloads got = read(5s, RunHandle::make(), 1024);
    EXPECT_EQ(got.failure, eventTooLongFailure());
}

TEST_F(StreamLinesTest, CancellingTheHandleAbortsTheRequest)
{
    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "text/event-stream").chunk("data: 1\n\n").stayOpen();
    });
    auto handle = RunHandle::make();
    QTimer::singleShot(100, [handle] { handle->cancel(); });
    const Payloads got = read(10s, handle);
    ASSERT_TRUE(got.failure);
    EXPECT_TRUE(handle->isCancelled());
    EXPECT_TRUE(server.waitForNoConnections());
}

TEST_F(StreamLinesTest, DroppingTheStreamClosesTheConnection)
{
    server.setHandler([](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "text/event-stream").chunk("data: 1\n\n").stayOpen();
    });
    {
        auto stream = streamEvents(&session, apiRequest(server.url(), "{}", 10s), RunHandle::make());
        auto first = [](QCoro::AsyncGenerator<PayloadResult> &s) -> QCoro::Task<QString> {
            auto it = co_await s.begin();
            co_return **it;
        };
        EXPECT_EQ(await(first(stream)), "1");
        ASSERT_EQ(server.openConnections(), 1);
    }
    EXPECT_TRUE(server.waitForNoConnections());
}

TEST(ApiFailureText, FallsBackToTheTopLevelMessage)
{
    EXPECT_EQ(apiErrorMessage(QJsonObject{{"error", "text"}, {"message", "top"}}), "top");
    EXPECT_EQ(apiErrorMessage(QJsonObject{{"error", QJsonObject{{"message", "inner"}}}, {"message", "top"}}), "inner");
    EXPECT_FALSE(apiErrorMessage(QJsonObject{{"error", 5}}));
    EXPECT_EQ(failureForStatus(429, "").kind, EngineFailure::Kind::RateLimited);
    EXPECT_EQ(failureForStatus(401, "").kind, EngineFailure::Kind::NotSignedIn);
    EXPECT_EQ(failureForStatus(500, "").kind, EngineFailure::Kind::Failed);
}
