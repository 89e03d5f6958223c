#include "app/httpexchange.h"

#include "support/coro.h"
#include "support/loopbackserver.h"

#include <QNetworkAccessManager>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::LoopbackServer;
using namespace std::chrono_literals;

namespace {

using Kind = HttpError::Kind;

// A stop that can be pulled from the test.
class TestStop : public StopSource
{
public:
    void addStopAction(std::function<void()> action) override
    {
        if (m_stopped)
            action();
        else
            m_actions.push_back(std::move(action));
    }
    void stop()
    {
        m_stopped = true;
        for (auto &action : m_actions)
            action();
        m_actions.clear();
    }

private:
    bool m_stopped = false;
    std::vector<std::function<void()>> m_actions;
};

HttpRequest get(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    request.deadline = 5s;
    return request;
}

} // namespace

TEST(HttpExchange, ReadsAWholeAnswerOfAnyStatusWithItsHeaders)
{
    LoopbackServer server;
    server.route("/ok", [](const auto &) { return LoopbackServer::Script::complete(200, "{\"a\":1}", "application/json", {{"X-Thing", "yes"}}); });
    server.route("/missing", [](const auto &) { return LoopbackServer::Script::complete(404, "gone"); });
    QNetworkAccessManager network;

    const auto ok = test::await(httpFetch(&network, get(server.url().resolved(QUrl("/ok")))));
    ASSERT_TRUE(ok.has_value()) << ok.error().message().toStdString();
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "{\"a\":1}");
    EXPECT_EQ(ok->header("x-thing"), QByteArray("yes"));
    EXPECT_TRUE(ok->isSuccess());

    const auto missing = test::await(httpFetch(&network, get(server.url().resolved(QUrl("/missing")))));
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "gone");
}

TEST(HttpExchange, SendsTheVerbHeadersAndBody)
{
    LoopbackServer server;
    server.setHandler([](const auto &) { return LoopbackServer::Script::complete(200, "{}"); });
    QNetworkAccessManager network;
    HttpRequest request = get(server.url());
    request.verb = "DELETE";
    request.headers = {{"Authorization", "Bearer t"}};
    request.body = "payload";
    ASSERT_TRUE(test::await(httpFetch(&network, request)).has_value());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "DELETE");
    EXPECT_EQ(server.requests()[0].header("authorization"), "Bearer t");
    EXPECT_EQ(server.requests()[0].body, "payload");
}

TEST(HttpExchange, TheDeadlineEndsAStreamThatKeepsSendingPings)
{
    LoopbackServer server;
    server.setHandler([](const auto &) {
        auto script = LoopbackServer::Script::chunked(200, "text/event-stream");
        for (int i = 0; i < 40; ++i)
            script.chunk(": ping\n\n", 50);
        return script.endChunks();
    });
    QNetworkAccessManager network;
    HttpRequest request = get(server.url());
    request.deadline = 400ms;
    request.inactivity = 300ms; // never reached: pings keep coming
    const auto started = std::chrono::steady_clock::now();
    const auto answer = test::await(httpFetch(&network, request));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().kind, Kind::TimedOut);
    EXPECT_EQ(answer.error().message(), QStringLiteral("127.0.0.1 didn't answer in time."));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
}

TEST(HttpExchange, InactivityEndsAPeerThatGoesQuiet)
{
    LoopbackServer server;
    server.setHandler([](const auto &) { return LoopbackServer::Script::chunked(200, "text/plain").chunk("part").stayOpen(); });
    QNetworkAccessManager network;
    HttpRequest request = get(server.url());
    request.deadline = 0ms;
    request.inactivity = 200ms;
    const auto answer = test::await(httpFetch(&network, request));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().kind, Kind::TimedOut);
}

TEST(HttpExchange, ABodyOverTheCapFails)
{
    LoopbackServer server;
    server.setHandler([](const auto &) { return LoopbackServer::Script::complete(200, QByteArray(5000, 'x')); });
    QNetworkAccessManager network;
    HttpRequest request = get(server.url());
    request.maxBody = 4096;
    const auto over = test::await(httpFetch(&network, request));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().kind, Kind::TooLarge);
    EXPECT_EQ(over.error().message(), QStringLiteral("The answer from 127.0.0.1 was too large."));

    request.maxBody = 5000; // exactly the cap is fine
    const auto exact = test::await(httpFetch(&network, request));
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->body.size(), 5000);
}

TEST(HttpExchange, RedirectsFollowTheRequestsPolicy)
{
    LoopbackServer server;
    server.route("/from", [&server](const auto &) {
        return LoopbackServer::Script::complete(302, "", "text/plain", {{"Location", server.url().resolved(QUrl("/to")).toEncoded()}});
    });
    server.route("/to", [](const auto &) { return LoopbackServer::Script::complete(200, "arrived"); });
    QNetworkAccessManager network;
    const QUrl from = server.url().resolved(QUrl("/from"));

    // None: the redirect is the answer and is not followed.
    HttpRequest request = get(from);
    const auto none = test::await(httpFetch(&network, request));
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->status, 302);
    EXPECT_TRUE(none->header("location").has_value());
    EXPECT_EQ(server.requests().size(), 1);

    // SameOrigin: followed to the same origin.
    request.redirects = HttpRequest::Redirects::SameOrigin;
    const auto same = test::await(httpFetch(&network, request));
    ASSERT_TRUE(same.has_value()) << same.error().message().toStdString();
    EXPECT_EQ(same->status, 200);
    EXPECT_EQ(same->body, "arrived");

    // HttpsOnly: a plain-http redirect is refused, and the target never asked.
    const qsizetype before = server.requests().size();
    request.redirects = HttpRequest::Redirects::HttpsOnly;
    const auto https = test::await(httpFetch(&network, request));
    ASSERT_FALSE(https.has_value());
    EXPECT_EQ(https.error().kind, Kind::Redirect);
    EXPECT_EQ(server.requests().size(), before + 1);
    EXPECT_EQ(server.requests().last().path(), "/from");
}

TEST(HttpExchange, ASameOriginRedirectToAnotherPortIsRefused)
{
    LoopbackServer other;
    other.setHandler([](const auto &) { return LoopbackServer::Script::complete(200, "elsewhere"); });
    LoopbackServer server;
    server.setHandler([&other](const auto &) {
        return LoopbackServer::Script::complete(301, "", "text/plain", {{"Location", other.url().toEncoded()}});
    });
    QNetworkAccessManager network;
    HttpRequest request = get(server.url());
    request.redirects = HttpRequest::Redirects::SameOrigin;
    const auto answer = test::await(httpFetch(&network, request));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().kind, Kind::Redirect);
    EXPECT_TRUE(other.requests().isEmpty());
}

TEST(HttpExchange, AStopEndsTheExchangeAndAnEarlierStopNeverSends)
{
    LoopbackServer server;
    server.setHandler([](const auto &) { return LoopbackServer::Script::chunked(200, "text/plain").chunk("part").stayOpen(); });
    QNetworkAccessManager network;
    HttpRequest request = get(server.url());
    request.deadline = 0ms;
    auto stop = std::make_shared<TestStop>();
    QTimer::singleShot(150, [stop] { stop->stop(); });
    const auto started = std::chrono::steady_clock::now();
    const auto answer = test::await(httpFetch(&network, request, stop));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error().kind, Kind::Stopped);
    EXPECT_EQ(answer.error().message(), QStringLiteral("The request to 127.0.0.1 was stopped."));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s); // the open stream had no deadline of its own
    EXPECT_TRUE(server.waitForNoConnections(2000));

    const auto again = test::await(httpFetch(&network, get(server.url()), stop));
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().kind, Kind::Stopped);
}

TEST(HttpExchange, TransportFailuresAreTyped)
{
    quint16 closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    LoopbackServer cut;
    cut.setHandler([](const auto &) { return LoopbackServer::Script::raw().close(); });
    QNetworkAccessManager network;
    QUrl refused(QStringLiteral("http://127.0.0.1"));
    refused.setPort(closedPort);

    struct Case {
        const char *name;
        QNetworkAccessManager *network;
        QUrl url;
        Kind kind;
    };
    const Case cases[] = {
        {"no session", nullptr, refused, Kind::Closed},
        {"refused", &network, refused, Kind::Unreachable},
        {"closed before answering", &network, cut.url(), Kind::Unreachable},
    };
    for (const Case &c : cases) {
        const auto answer = test::await(httpFetch(c.network, get(c.url)));
        ASSERT_FALSE(answer.has_value()) << c.name;
        EXPECT_EQ(answer.error().kind, c.kind) << c.name << ": " << answer.error().message().toStdString();
    }
}

TEST(HttpExchange, AReaderEndsTheExchangeOnceItHasWhatItNeeds)
{
    LoopbackServer server;
    server.setHandler([](const auto &) { return LoopbackServer::Script::chunked(200, "text/plain").chunk("head|").stayOpen(); });
    QNetworkAccessManager network;
    const auto answer = test::await(httpFetch(&network, get(server.url()), nullptr,
                                              [](QByteArrayView, const HttpAnswer &soFar) { return soFar.body.contains('|'); }));
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->endedEarly);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "head|");
}
