// The one loopback wait of the browser sign-ins, with real HTTP requests written to its port as
// raw bytes: wrong paths and states, a request split across writes, an oversized one, two
// sign-ins one after another, the browser's error page, the time-out.

#include "signin/codewait.h"
#include "signin/loopbackrequest.h"

#include "support/coro.h"
#include "support/wait.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::signin;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool hasIPv6Loopback()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHostIPv6, 0);
}

// A client that writes a request in pieces (each after `gapMs`) and reads the answer to its end.
struct Client {
    QTcpSocket socket;
    QByteArray answer;
    bool closed = false;

    Client(quint16 port, const QList<QByteArray> &pieces, int gapMs = 0,
           const QHostAddress &host = QHostAddress::LocalHost)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { answer += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] {
            answer += socket.readAll();
            closed = true;
        });
        socket.connectToHost(host, port);
        if (!socket.waitForConnected(3000))
            return;
        for (const QByteArray &piece : pieces) {
            if (gapMs > 0)
                QTest::qWait(gapMs);
            socket.write(piece);
            socket.flush();
        }
    }
    [[nodiscard]] bool done() const { return closed; }
    [[nodiscard]] int status() const
    {
        const QList<QByteArray> line = answer.left(answer.indexOf("\r\n")).split(' ');
        return line.size() > 1 ? line[1].toInt() : 0;
    }
    [[nodiscard]] QString body() const
    {
        const qsizetype start = answer.indexOf("\r\n\r\n");
        return start < 0 ? QString() : QString::fromUtf8(answer.mid(start + 4));
    }
};

QByteArray get(const QByteArray &target, const QByteArray &method = "GET")
{
    return method + ' ' + target + " HTTP/1.1\r\nHost: localhost\r\nUser-Agent: test\r\n\r\n";
}

WaitFor whoopWait(const QString &state)
{
    return WaitFor{QUrl("http://127.0.0.1/authorize"), "/whoop", state, "WHOOP", "WHOOP didn't send you back to Mivel. Advice.",
                   {}};
}

WaitHooks opens(std::function<void()> then = {})
{
    return WaitHooks{[then](const QUrl &) {
                         if (then)
                             then();
                         return true;
                     },
                     {}};
}

} // namespace

// Requests that are not this sign-in's answer get their page and leave the wait as it was; the
// answer, split across two writes, gives its code.
TEST(CodeWait, OnlyTheWholeAnswerOnItsExactPathWithItsStateEndsTheWait)
{
    const quint16 port = freePort();
    CodeWait wait(port, std::chrono::seconds(20));
    QCoro::Task<CodeResult> task = wait.code(whoopWait("S1"), opens());
    ASSERT_TRUE(wait.waiting());

    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        int status;
        const char *shown;    // in the page
        const char *notShown; // never in the page
    };
    const QByteArray huge = "GET /whoop?code=c&state=S1&pad=" + QByteArray(17000, 'x') + " HTTP/1.1\r\n\r\n";
    const QList<Case> cases{
        {"favicon", {get("/favicon.ico")}, 404, "", ""},
        {"a longer path", {get("/whoopx?code=c&state=S1")}, 404, "", ""},
        {"a path below", {get("/whoop/extra?code=c&state=S1")}, 404, "", ""},
        {"another method", {get("/whoop?code=c&state=S1", "POST")}, 404, "", ""},
        {"no state", {get("/whoop?code=theirs")}, 200, "still waiting for WHOOP", ""},
        {"a wrong state with a code", {get("/whoop?code=theirs&state=S2")}, 200, "still waiting for WHOOP", "theirs"},
        {"a wrong state with an error",
         {get("/whoop?state=S2&error=access_denied&error_description=%3Cb%3EPretend%3C%2Fb%3E")},
         200,
         "still waiting",
         "Pretend"},
        {"not HTTP", {"HELLO THERE\r\n\r\n"}, 400, "", ""},
        {"too large", {huge}, 400, "", ""},
        {"chunked", {"GET /whoop?code=c&state=S1 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"}, 400, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Client client(port, c.pieces);
        ASSERT_TRUE(test::waitUntil([&] { return client.done(); }));
        EXPECT_EQ(client.status(), c.status);
        if (*c.shown) {
            EXPECT_TRUE(client.body().contains(QString::fromUtf8(c.shown))) << client.body().toStdString();
        }
        if (*c.notShown) {
            EXPECT_FALSE(client.body().contains(QString::fromUtf8(c.notShown)));
        }
        EXPECT_TRUE(wait.waiting());
    }

    // The real answer, its request line cut in the middle of the state and its head sent later.
    Client browser(port, {"GET /whoop?code=4%2Fmine&st", "ate=S1&code=second HTTP/1.1\r\nHost: local", "host\r\n\r\n"}, 60);
    const CodeResult result = test::await(std::move(task));
    ASSERT_TRUE(result) << result.error().toStdString();
    EXPECT_EQ(*result, "4/mine"); // the first code item counts
    ASSERT_TRUE(test::waitUntil([&] { return browser.done(); }));
    EXPECT_EQ(browser.status(), 200);
    EXPECT_TRUE(browser.body().contains("✅ WHOOP is connected to Mivel. You can close this tab."));
    // The listener is gone with the wait.
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(late.waitForConnected(500));
}

// The service's failure on the right path ends the wait with its words, escaped on the page;
// the answer reaches the wait over IPv6's loopback too.
TEST(CodeWait, AFailedAnswerEndsTheWaitAndIsShownAsText)
{
    struct Case {
        const char *query;
        const char *message;
    };
    const QList<Case> cases{
        {"state=S&error=access_denied", "Mivel couldn't connect WHOOP: access_denied."},
        {"state=S&error=access_denied&error_description=User+denied", "Mivel couldn't connect WHOOP: User denied."},
        {"state=S&error_description=%3Cscript%3Ealert('x')%3C%2Fscript%3E",
         "Mivel couldn't connect WHOOP: <script>alert('x')</script>."},
        {"state=S", "Mivel couldn't connect WHOOP: no code."},
        {"state=S&code=", "Mivel couldn't connect WHOOP: no code."},
    };
    const bool v6 = hasIPv6Loopback();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const quint16 port = freePort();
        CodeWait wait(port, std::chrono::seconds(20));
        QCoro::Task<CodeResult> task = wait.code(whoopWait("S"), opens());
        const QHostAddress host = v6 && n++ % 2 == 1 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost;
        Client browser(port, {get(QByteArray("/whoop?") + c.query)}, 0, host);
        const CodeResult result = test::await(std::move(task));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), QString::fromUtf8(c.message));
        ASSERT_TRUE(test::waitUntil([&] { return browser.done(); }));
        EXPECT_EQ(browser.status(), 200);
        EXPECT_FALSE(browser.body().contains("<script>"));
        EXPECT_TRUE(browser.body().contains(u"\u26A0\uFE0F"));
        if (QString(c.query).contains("%3Cscript")) {
            EXPECT_TRUE(browser.body().contains("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;")) << browser.body().toStdString();
        }
    }
}

// A newer sign-in ends the older one and closes its listeners before it listens itself: the
// older one's answer can't come in any more.
TEST(CodeWait, ANewerSignInEndsTheOlderOne)
{
    const quint16 port = freePort();
    CodeWait fitbit(port, std::chrono::seconds(20));
    QCoro::Task<CodeResult> older =
        fitbit.code(WaitFor{QUrl("http://127.0.0.1/a"), "/fitbit", "F", "Fitbit", "late", {}}, opens());
    EXPECT_EQ(CodeWait::current(), &fitbit);
    CodeWait whoop(port, std::chrono::seconds(20));
    QCoro::Task<CodeResult> newer = whoop.code(whoopWait("W"), opens());
    EXPECT_EQ(CodeWait::current(), &whoop);
    const CodeResult ended = test::await(std::move(older));
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error(), QString::fromLatin1(kNewerSignIn));

    Client stale(port, {get("/fitbit?code=old&state=F")});
    ASSERT_TRUE(test::waitUntil([&] { return stale.done(); }));
    EXPECT_EQ(stale.status(), 404); // the port is the newer wait's now
    Client browser(port, {get("/whoop?code=new&state=W")});
    const CodeResult code = test::await(std::move(newer));
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, "new");
    EXPECT_EQ(CodeWait::current(), nullptr);
}

// The ends that come from outside the browser's answer: the time-out with the caller's advice,
// a port held by another program, a browser that doesn't open, the service's error page.
TEST(CodeWait, EndsWithAdviceWhenTheAnswerDoesNotCome)
{
    {
        CodeWait wait(freePort(), std::chrono::milliseconds(200));
        const CodeResult result = test::await(wait.code(whoopWait("S"), opens()));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "WHOOP didn't send you back to Mivel. Advice.");
    }
    {
        QTcpServer taken;
        ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
        CodeWait wait(taken.serverPort(), std::chrono::seconds(5));
        bool opened = false;
        const CodeResult result = test::await(wait.code(whoopWait("S"), opens([&] { opened = true; })));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().startsWith(QString("Mivel couldn't listen on port %1 for WHOOP's reply: ").arg(taken.serverPort())));
        EXPECT_FALSE(opened); // nothing is opened for a sign-in that can't come back
    }
    if (hasIPv6Loopback()) {
        // Someone else on ::1 would be given the code by a browser that goes there first; nor is
        // 127.0.0.1 left listening. Another program of the machine may hold the same number on
        // 127.0.0.1 by chance (taking a port on ::1 doesn't keep it on 127.0.0.1), so a listener
        // found there counts only when it is found on each of three ports.
        bool leftListening = true;
        for (int attempt = 0; attempt < 3 && leftListening; ++attempt) {
            QTcpServer taken;
            ASSERT_TRUE(taken.listen(QHostAddress::LocalHostIPv6, 0));
            CodeWait wait(taken.serverPort(), std::chrono::seconds(5));
            const CodeResult result = test::await(wait.code(whoopWait("S"), opens()));
            ASSERT_FALSE(result);
            EXPECT_TRUE(result.error().startsWith("Mivel couldn't listen on port"));
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, taken.serverPort());
            leftListening = probe.waitForConnected(300);
        }
        EXPECT_FALSE(leftListening);
    }
    {
        CodeWait wait(freePort(), std::chrono::seconds(5));
        const CodeResult result = test::await(wait.code(whoopWait("S"), WaitHooks{[](const QUrl &) { return false; }, {}}));
        EXPECT_EQ(result.error(), "Mivel couldn't open your browser for WHOOP.");
    }
    {
        // The browser shows an unrelated page first, then the service's error page.
        int looks = 0;
        WaitFor what = whoopWait("S");
        what.problem = [](const QUrl &page) -> std::optional<QString> {
            if (page.host() == "id.example.org")
                return "The redirect address doesn't match.";
            return std::nullopt;
        };
        WaitHooks hooks = opens();
        hooks.frontPage = [&looks]() -> QCoro::Task<std::optional<QUrl>> {
            ++looks;
            co_return looks < 3 ? QUrl("https://news.example.org/") : QUrl("https://id.example.org/oauth2/fallbacks/error");
        };
        CodeWait wait(freePort(), std::chrono::seconds(20), std::chrono::milliseconds(30));
        const CodeResult result = test::await(wait.code(std::move(what), std::move(hooks)));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "The redirect address doesn't match.");
        EXPECT_EQ(looks, 3);
        QTest::qWait(100);
        EXPECT_EQ(looks, 3); // the watch stops with the wait
    }
}

TEST(LoopbackRequest, ReadsTheWholeRequestAndNothingElse)
{
    using State = LoopbackRequest::State;
    struct Case {
        QByteArray bytes;
        State state;
        QByteArray path;
    };
    const QList<Case> cases{
        {"GET /whoop?code=a&state=b HTTP/1.1\r\nHost: x\r\n\r\n", State::Complete, "/whoop"},
        {"GET /whoop?code=a HTTP/1.1\r\nHost: x\r\n", State::Incomplete, ""},
        {"GET /who", State::Incomplete, ""},
        {"G\x01T / HTTP/1.1\r\n", State::Bad, ""},
        {"GET /a#frag HTTP/1.1\r\n\r\n", State::Complete, "/a"},
        {"GET whoop HTTP/1.1\r\n\r\n", State::Bad, ""},
        {"GET /whoop HTTP/2\r\n\r\n", State::Bad, ""},
        {"POST /whoop HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", State::Incomplete, ""},
        {"POST /whoop HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde", State::Complete, "/whoop"},
        {"POST /whoop HTTP/1.1\r\nContent-Length: -1\r\n\r\n", State::Bad, ""},
        {"GET / HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\n\r\n", State::Bad, ""},
        {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", State::Bad, ""},
        {QByteArray(kLargestRequest, 'G'), State::Bad, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.left(60).toStdString());
        const LoopbackRequest request = readLoopbackRequest(c.bytes);
        EXPECT_EQ(request.state, c.state);
        EXPECT_EQ(request.path, c.path);
    }
    const LoopbackRequest read = readLoopbackRequest("GET /whoop?code=4%2Fx&state=S&code=y HTTP/1.1\r\n\r\n");
    ASSERT_EQ(read.query.size(), 3);
    EXPECT_EQ(read.query[0].value, "4/x");
}
