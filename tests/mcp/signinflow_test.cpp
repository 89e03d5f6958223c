// The browser sign-in with its loopback listener, and the token holder's renewals.
#include "mcp/oauthform.h"
#include "mcp/remotetestsupport.h"
#include "mcp/signinbrowser.h"
#include "mcp/signintokens.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <iostream>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;
using MCPSignIn::Failure;
using Script = LoopbackServer::Script;

namespace {

// A token endpoint on loopback; `answer` decides each reply.
struct TokenEndpoint {
    LoopbackServer server;
    std::function<Script(const LoopbackServer::Request &)> answer = [](const LoopbackServer::Request &) {
        return jsonAnswer(200, {{QStringLiteral("access_token"), QStringLiteral("new-access")},
                                {QStringLiteral("refresh_token"), QStringLiteral("new-refresh")},
                                {QStringLiteral("expires_in"), 3600}});
    };
    TokenEndpoint()
    {
        server.route("/token", [this](const LoopbackServer::Request &request) { return answer(request); });
    }
    [[nodiscard]] int calls() const { return int(server.requests().size()); }
    [[nodiscard]] QList<MCPSignIn::QueryItem> form(qsizetype n) const
    {
        return MCPSignIn::queryItems("/?" + server.requests().at(n).body);
    }
};

// A token answer written after `delayMs`.
Script delayed(int status, const QJsonObject &body, int delayMs)
{
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return Script::raw().write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
                                   + QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n" + bytes,
                               delayMs);
}

struct SignInFixture {
    TokenEndpoint tokens;
    QNetworkAccessManager network;
    quint16 port = freePort();
    MCPSignIn::Server server = sampleServer(tokens.server.url());
    MCPSignIn::Client client{QStringLiteral("client-1"), std::nullopt};

    std::shared_ptr<ReplyingBrowser> browser(std::function<QByteArray(const QString &)> reply)
    {
        return std::make_shared<ReplyingBrowser>(port, std::move(reply));
    }
};

QByteArray codeReply(const QString &state)
{
    return "code=the-code&state=" + QUrl::toPercentEncoding(state);
}

} // namespace

TEST(BrowserSignIn, TheCodeIsExchangedAndOnlyThenTheBrowserHearsItWorked)
{
    SignInFixture f;
    auto browser = f.browser(codeReply);
    MCPSignIn::BrowserSignIn signIn(&f.network, browser, f.port);
    auto tokens = await(signIn.signIn(QStringLiteral("Linear"), f.server, f.client));
    ASSERT_TRUE(tokens) << tokens.error().message.toStdString();
    EXPECT_EQ(tokens->access, QStringLiteral("new-access"));
    EXPECT_EQ(tokens->refresh, QStringLiteral("new-refresh"));
    ASSERT_TRUE(spinUntil([&] { return !browser->pages.isEmpty(); }));
    const QByteArray page = browser->pages.first();
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200 OK\r\n")) << page.left(200).constData();
    const QByteArray head = page.left(page.indexOf("\r\n\r\n")).toLower();
    EXPECT_TRUE(head.contains("\r\ncontent-type: text/html; charset=utf-8")) << head.constData();
    EXPECT_TRUE(head.contains("\r\nconnection: close")) << head.constData();
    EXPECT_TRUE(browser->pages.first().contains("✅ Linear is connected to Mivel. You can close this tab."));

    // The authorization address: the service's own items, then ours in order.
    ASSERT_EQ(browser->opened.size(), 1);
    const QList<QPair<QString, QString>> items = QUrlQuery(browser->opened.first()).queryItems(QUrl::FullyDecoded);
    QStringList names;
    for (const auto &[name, value] : items)
        names << name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("response_type"), QStringLiteral("client_id"), QStringLiteral("redirect_uri"),
                                  QStringLiteral("code_challenge"), QStringLiteral("code_challenge_method"),
                                  QStringLiteral("state"), QStringLiteral("resource"), QStringLiteral("scope")}));
    const QUrlQuery asked(browser->opened.first());
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
              QStringLiteral("http://127.0.0.1:%1/callback").arg(f.port));

    // The exchange proves the verifier behind the challenge, with the same redirect address.
    ASSERT_EQ(f.tokens.calls(), 1);
    const QByteArray body = f.tokens.server.requests().first().body;
    EXPECT_TRUE(body.startsWith("client_id=client-1&code=the-code&code_verifier="));
    const auto form = f.tokens.form(0);
    EXPECT_EQ(MCPSignIn::pkceChallenge(*MCPSignIn::queryValue(form, QStringLiteral("code_verifier"))),
              asked.queryItemValue(QStringLiteral("code_challenge")));
    EXPECT_EQ(MCPSignIn::queryValue(form, QStringLiteral("redirect_uri")),
              asked.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    EXPECT_EQ(MCPSignIn::queryValue(form, QStringLiteral("resource")), f.server.resource);
    EXPECT_EQ(MCPSignIn::queryValue(form, QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
    EXPECT_FALSE(signIn.isWaiting());
}

TEST(BrowserSignIn, AFailedExchangeIsNeverShownAsConnected)
{
    SignInFixture f;
    f.tokens.answer = [](const LoopbackServer::Request &) {
        return jsonAnswer(400, {{QStringLiteral("error"), QStringLiteral("invalid_grant")}});
    };
    auto browser = f.browser(codeReply);
    MCPSignIn::BrowserSignIn signIn(&f.network, browser, f.port);
    auto tokens = await(signIn.signIn(QStringLiteral("Linear"), f.server, f.client));
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().kind, Failure::Kind::TokenRefused);
    EXPECT_EQ(tokens.error().status, 400);
    EXPECT_EQ(tokens.error().body, QStringLiteral(R"({"error":"invalid_grant"})"));
    ASSERT_TRUE(spinUntil([&] { return !browser->pages.isEmpty(); }));
    EXPECT_TRUE(browser->pages.first().contains("⚠️ Linear wasn't connected. You can close this tab."));
    EXPECT_FALSE(browser->pages.first().contains("is connected"));
}

TEST(BrowserSignIn, RepliesThatSayNo)
{
    struct Case {
        QByteArray reply;
        QString failure;
    };
    const QList<Case> cases{
        {"error=access_denied", QStringLiteral("The sign-in was cancelled.")},
        {"error=access_denied&error_description=You+said+no", QStringLiteral("You said no")},
        {"error=server_error", QStringLiteral("server_error")},
    };
    for (const Case &c : cases) {
        SignInFixture f;
        auto browser = f.browser([&](const QString &state) { return c.reply + "&state=" + QUrl::toPercentEncoding(state); });
        MCPSignIn::BrowserSignIn signIn(&f.network, browser, f.port);
        auto tokens = await(signIn.signIn(QStringLiteral("Sentry"), f.server, f.client));
        ASSERT_FALSE(tokens) << c.reply.constData();
        EXPECT_EQ(tokens.error().message, c.failure);
        ASSERT_TRUE(spinUntil([&] { return !browser->pages.isEmpty(); }));
        EXPECT_TRUE(browser->pages.first().contains("⚠️ Sentry wasn't connected. You can close this tab."));
        EXPECT_EQ(f.tokens.calls(), 0);
    }
}

TEST(BrowserSignIn, OtherRequestsAreAnsweredAndTheWaitGoesOn)
{
    SignInFixture f;
    QByteArray iconPage, strangerPage;
    auto browser = f.browser([&](const QString &state) {
        iconPage = rawRequest(f.port, "GET /favicon.ico HTTP/1.1\r\n\r\n");
        strangerPage = rawRequest(f.port, "GET /callback?code=x&state=wrong HTTP/1.1\r\n\r\n");
        return codeReply(state);
    });
    MCPSignIn::BrowserSignIn signIn(&f.network, browser, f.port);
    auto tokens = await(signIn.signIn(QStringLiteral("Notion"), f.server, f.client));
    ASSERT_TRUE(tokens);
    EXPECT_TRUE(iconPage.contains("⚠️ This isn't an Mivel sign-in."));
    EXPECT_TRUE(strangerPage.contains("⚠️ This isn't an Mivel sign-in."));
}

namespace {

// A browser that opens the page and never comes back.
struct SilentBrowser : MCPSignIn::SignInBrowser {
    bool open(const QUrl &address) override
    {
        opened << address;
        return true;
    }
    QList<QUrl> opened;
};

using SignInResult = std::optional<std::expected<MCPSignIn::Tokens, Failure>>;

QCoro::Task<void> signInInto(MCPSignIn::BrowserSignIn *signIn, QString service, MCPSignIn::Server server,
                             MCPSignIn::Client client, SignInResult *out)
{
    *out = co_await signIn->signIn(service, server, client);
}

} // namespace

TEST(BrowserSignIn, ANewerSignInTakesOver)
{
    SignInFixture f;
    auto browser = std::make_shared<SilentBrowser>();
    MCPSignIn::BrowserSignIn signIn(&f.network, browser, f.port, 60s);
    SignInResult older, newer;
    auto olderTask = signInInto(&signIn, QStringLiteral("Linear"), f.server, f.client, &older);
    ASSERT_TRUE(signIn.isWaiting());
    auto newerTask = signInInto(&signIn, QStringLiteral("Sentry"), f.server, f.client, &newer);
    ASSERT_TRUE(older.has_value());
    ASSERT_FALSE(*older);
    EXPECT_EQ(older->error().message, QStringLiteral("A newer sign-in took over from this one."));
    EXPECT_TRUE(signIn.isWaiting());
    EXPECT_FALSE(newer.has_value());
    EXPECT_EQ(browser->opened.size(), 2);
    // The newer one is the one the listener now answers.
    const QString state = QUrlQuery(browser->opened.last()).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    const QByteArray page = rawRequest(f.port, "GET /callback?" + codeReply(state) + " HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(page.contains("Sentry is connected"));
    ASSERT_TRUE(spinUntil([&] { return newer.has_value(); }));
    EXPECT_TRUE(*newer);
}

TEST(BrowserSignIn, NoReplyInTimeEndsTheSignIn)
{
    SignInFixture f;
    auto browser = f.browser([](const QString &) { return QByteArray("nothing=here"); });
    MCPSignIn::BrowserSignIn signIn(&f.network, browser, f.port, 300ms);
    auto tokens = await(signIn.signIn(QStringLiteral("Stripe"), f.server, f.client));
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().message, QStringLiteral("Stripe's sign-in didn't come back to Mivel — try Connect again."));
    EXPECT_FALSE(signIn.isWaiting());
}

TEST(BrowserSignIn, AListenerOrBrowserThatCantWorkSaysSoAtOnce)
{
    SignInFixture f;
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    auto browser = f.browser(codeReply);
    MCPSignIn::BrowserSignIn taken(&f.network, browser, squatter.serverPort(), 60s);
    QElapsedTimer clock;
    clock.start();
    auto tokens = await(taken.signIn(QStringLiteral("Linear"), f.server, f.client));
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().message, QStringLiteral("Mivel couldn't wait for Linear's sign-in on this computer: port %1 on "
                                                     "127.0.0.1 is in use by another program.")
                                          .arg(squatter.serverPort()));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(browser->opened.isEmpty());

    auto refusing = f.browser(codeReply);
    refusing->refuse = true;
    MCPSignIn::BrowserSignIn noBrowser(&f.network, refusing, f.port, 60s);
    tokens = await(noBrowser.signIn(QStringLiteral("Linear"), f.server, f.client));
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().message, QStringLiteral("Mivel couldn't open the browser for Linear's sign-in."));
    EXPECT_FALSE(noBrowser.isWaiting());
}

namespace {

// Whether a TCP connection to `address`:`port` is taken.
bool accepts(const QHostAddress &address, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    return socket.waitForConnected(2000);
}

} // namespace

TEST(BrowserSignIn, TheListenerAnswersOnLoopbackOnly)
{
    SignInFixture f;
    auto browser = std::make_shared<SilentBrowser>();
    MCPSignIn::BrowserSignIn signIn(&f.network, browser, f.port, 60s);
    SignInResult result;
    auto task = signInInto(&signIn, QStringLiteral("Linear"), f.server, f.client, &result);
    ASSERT_TRUE(signIn.isWaiting());

    EXPECT_TRUE(accepts(QHostAddress::LocalHost, f.port));
    EXPECT_FALSE(accepts(QHostAddress::LocalHostIPv6, f.port));
    int others = 0;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal())
            continue;
        ++others;
        EXPECT_FALSE(accepts(address, f.port)) << address.toString().toStdString();
    }
    if (others == 0)
        std::cout << "no address besides loopback on this machine: only ::1 was tried\n";

    // A reply with the wrong state is refused and the wait goes on.
    const QByteArray wrong = rawRequest(f.port, "GET /callback?code=x&state=not-it HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(wrong.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(wrong.contains("This isn't an Mivel sign-in."));
    EXPECT_TRUE(signIn.isWaiting());
    EXPECT_FALSE(result.has_value());

    // A request split over several writes is still read whole.
    const QString state = QUrlQuery(browser->opened.last()).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, f.port);
    ASSERT_TRUE(slow.waitForConnected(2000));
    const QByteArray request = "GET /callback?" + codeReply(state) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    QByteArray page;
    QObject::connect(&slow, &QTcpSocket::readyRead, [&] { page += slow.readAll(); });
    for (qsizetype at = 0; at < request.size(); at += 5) {
        slow.write(request.mid(at, 5));
        slow.flush();
        spinUntil([] { return false; }, 5);
    }
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    ASSERT_TRUE(spinUntil([&] { return page.contains("Linear is connected"); }));
}

TEST(BrowserSignIn, TheIssuerOfTheReplyIsChecked)
{
    MCPSignIn::Server server = sampleServer(QUrl(QStringLiteral("https://auth.example")));
    server.issuer = QStringLiteral("https://auth.example/");
    auto items = [](const QByteArray &query) { return MCPSignIn::queryItems("/callback?" + query); };
    const QString other = QStringLiteral("The sign-in reply came from another server than the one asked.");
    struct Case {
        bool sendsIssuer;
        QByteArray query;
        std::expected<QString, QString> result;
    };
    const QList<Case> cases{
        {false, "code=c&state=s", QStringLiteral("c")},
        {true, "code=c&state=s", std::unexpected(other)},
        {true, "code=c&state=s&iss=https%3A%2F%2Fauth.example%2F", QStringLiteral("c")},
        {false, "code=c&state=s&iss=https%3A%2F%2Fevil.example%2F", std::unexpected(other)},
        {false, "code=c&state=other", std::unexpected(QStringLiteral("The sign-in reply wasn't for this sign-in."))},
        {false, "state=s", std::unexpected(QStringLiteral("The sign-in came back without a code."))},
    };
    for (const Case &c : cases) {
        server.sendsIssuer = c.sendsIssuer;
        auto code = MCPSignIn::BrowserSignIn::checkReply(items(c.query), QStringLiteral("s"), server);
        if (c.result) {
            EXPECT_EQ(code.value_or(QString()), *c.result) << c.query.constData();
        } else {
            ASSERT_FALSE(code) << c.query.constData();
            EXPECT_EQ(code.error().message, c.result.error()) << c.query.constData();
        }
    }
}

// ---- token holder ----------------------------------------------------------------------------

namespace {

struct TokensFixture {
    TempFolder folder;
    TokenEndpoint endpoint;
    StoreFixture store{folder.path()};
    QNetworkAccessManager network;
    std::shared_ptr<MCPTokens> tokens = std::make_shared<MCPTokens>(store.store, &network);

    MCPSignIn::Saved saved(int expiresInSeconds)
    {
        MCPSignIn::Saved saved = sampleSaved(endpoint.server.url());
        saved.tokens->expires = QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds);
        return saved;
    }
};

} // namespace

TEST(MCPTokens, RenewsTokensThatAreAboutToExpire)
{
    TokensFixture f;
    f.store.put(QStringLiteral("linear"), f.saved(120));
    EXPECT_EQ(await(f.tokens->token(QStringLiteral("linear"), QDateTime::currentDateTimeUtc())).value(), QStringLiteral("access-1"));
    EXPECT_EQ(f.endpoint.calls(), 0);

    f.store.put(QStringLiteral("linear"), f.saved(30));
    EXPECT_EQ(await(f.tokens->token(QStringLiteral("linear"), QDateTime::currentDateTimeUtc())).value(), QStringLiteral("new-access"));
    ASSERT_EQ(f.endpoint.calls(), 1);
    const auto form = f.endpoint.form(0);
    EXPECT_EQ(MCPSignIn::queryValue(form, QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
    EXPECT_EQ(MCPSignIn::queryValue(form, QStringLiteral("refresh_token")), QStringLiteral("refresh-1"));
    EXPECT_EQ(MCPSignIn::queryValue(form, QStringLiteral("client_id")), QStringLiteral("client-1"));
    EXPECT_EQ(f.store.store->entry(QStringLiteral("linear"))->tokens->refresh, QStringLiteral("new-refresh"));
    // Saved: a restart finds the new tokens.
    EXPECT_TRUE(f.store.secrets->items().value(kSecretService + QStringLiteral("/connection.linear")).contains(u"new-access"));

    MCPSignIn::Saved lasting = f.saved(0);
    lasting.tokens->expires.reset();
    f.store.put(QStringLiteral("linear"), lasting);
    EXPECT_EQ(await(f.tokens->token(QStringLiteral("linear"), QDateTime::currentDateTimeUtc())).value(), QStringLiteral("access-1"));
    EXPECT_EQ(await(f.tokens->token(QStringLiteral("sentry"), QDateTime::currentDateTimeUtc())).error().message,
              MCPTokens::notConnectedMessage());
}

TEST(MCPTokens, CallersAtTheSameTimeShareOneRenewal)
{
    TokensFixture f;
    f.endpoint.answer = [](const LoopbackServer::Request &) {
        return delayed(200, {{QStringLiteral("access_token"), QStringLiteral("shared")}, {QStringLiteral("expires_in"), 3600}}, 200);
    };
    f.store.put(QStringLiteral("linear"), f.saved(10));
    auto ask = [](std::shared_ptr<MCPTokens> tokens, std::optional<QString> *out) -> QCoro::Task<void> {
        auto token = co_await tokens->token(QStringLiteral("linear"), QDateTime::currentDateTimeUtc());
        *out = token.value_or(QStringLiteral("failed"));
    };
    std::optional<QString> a, b;
    auto first = ask(f.tokens, &a);
    auto second = ask(f.tokens, &b);
    ASSERT_TRUE(spinUntil([&] { return a && b; }));
    EXPECT_EQ(*a, QStringLiteral("shared"));
    EXPECT_EQ(*b, QStringLiteral("shared"));
    EXPECT_EQ(f.endpoint.calls(), 1);
    // No new refresh token: the one sent stays, so renewals go on.
    EXPECT_EQ(f.store.store->entry(QStringLiteral("linear"))->tokens->refresh, QStringLiteral("refresh-1"));
}

TEST(MCPTokens, ARefusedRenewalMarksTheSignInExpired)
{
    TokensFixture f;
    f.endpoint.answer = [](const LoopbackServer::Request &) {
        return jsonAnswer(400, {{QStringLiteral("error"), QStringLiteral("invalid_grant")}});
    };
    f.store.put(QStringLiteral("linear"), f.saved(3600));
    auto renewed = await(f.tokens->refresh(QStringLiteral("linear")));
    ASSERT_FALSE(renewed);
    EXPECT_EQ(renewed.error().message, MCPTokens::expiredMessage());
    const auto entry = f.store.store->entry(QStringLiteral("linear"));
    EXPECT_EQ(entry->expired, true);
    EXPECT_EQ(entry->tokens->access, QStringLiteral("access-1"));
    EXPECT_FALSE(f.store.store->isConnected(QStringLiteral("linear")));
    // From now on without a request; the stored access token still serves until it is due.
    EXPECT_EQ(await(f.tokens->refresh(QStringLiteral("linear"))).error().message, MCPTokens::expiredMessage());
    EXPECT_EQ(f.endpoint.calls(), 1);
    EXPECT_EQ(await(f.tokens->token(QStringLiteral("linear"), QDateTime::currentDateTimeUtc())).value(), QStringLiteral("access-1"));
}

TEST(MCPTokens, BusyOrFailingServersLeaveTheSignInAsItWas)
{
    for (int status : {429, 503}) {
        TokensFixture f;
        f.endpoint.answer = [status](const LoopbackServer::Request &) { return jsonAnswer(status, {}); };
        f.store.put(QStringLiteral("linear"), f.saved(3600));
        const auto before = f.store.store->entry(QStringLiteral("linear"));
        auto renewed = await(f.tokens->refresh(QStringLiteral("linear")));
        ASSERT_FALSE(renewed);
        EXPECT_EQ(renewed.error().message, QStringLiteral("The service turned the sign-in down (%1).").arg(status));
        EXPECT_EQ(f.store.store->entry(QStringLiteral("linear")), before);
        EXPECT_FALSE(f.tokens->isRenewing(QStringLiteral("linear")));
        (void)await(f.tokens->refresh(QStringLiteral("linear")));
        EXPECT_EQ(f.endpoint.calls(), 2); // the next call tries again
    }
}

TEST(MCPTokens, ARenewalNeverOverwritesWhatCameAfterIt)
{
    for (const bool reconnect : {false, true}) {
        TokensFixture f;
        f.endpoint.answer = [](const LoopbackServer::Request &) {
            return delayed(200, {{QStringLiteral("access_token"), QStringLiteral("late")}, {QStringLiteral("refresh_token"), QStringLiteral("late-r")}},
                           300);
        };
        f.store.put(QStringLiteral("linear"), f.saved(3600));
        std::optional<std::expected<MCPSignIn::Tokens, Failure>> renewed;
        auto renew = [](std::shared_ptr<MCPTokens> tokens, std::optional<std::expected<MCPSignIn::Tokens, Failure>> *out)
            -> QCoro::Task<void> { *out = co_await tokens->refresh(QStringLiteral("linear")); };
        auto running = renew(f.tokens, &renewed);
        ASSERT_TRUE(f.endpoint.server.waitForRequests(1));
        MCPSignIn::Saved newer = f.saved(3600);
        newer.client->id = QStringLiteral("client-2");
        newer.tokens->access = QStringLiteral("fresh-access");
        newer.connected = QDateTime::currentDateTimeUtc();
        if (reconnect)
            f.store.put(QStringLiteral("linear"), newer);
        else
            f.store.store->modify([](MCPSignIn::SavedEntries &entries) { entries.erase(QStringLiteral("linear")); });
        ASSERT_TRUE(spinUntil([&] { return renewed.has_value(); }));
        ASSERT_TRUE(*renewed);
        EXPECT_EQ((*renewed)->access, QStringLiteral("late"));
        if (reconnect)
            EXPECT_EQ(f.store.store->entry(QStringLiteral("linear")), newer) << "the newer sign-in was overwritten";
        else
            EXPECT_FALSE(f.store.store->entry(QStringLiteral("linear")).has_value());
    }
}

TEST(MCPTokens, IncompleteSignInsCantBeRenewed)
{
    TokensFixture f;
    MCPSignIn::Saved noRefresh = f.saved(3600);
    noRefresh.tokens->refresh.reset();
    f.store.put(QStringLiteral("linear"), noRefresh);
    MCPSignIn::Saved noServer = f.saved(3600);
    noServer.server.reset();
    f.store.put(QStringLiteral("sentry"), noServer);
    for (const char *id : {"linear", "sentry", "notion"})
        EXPECT_EQ(await(f.tokens->refresh(QString::fromLatin1(id))).error().message, MCPTokens::expiredMessage()) << id;
    EXPECT_EQ(f.endpoint.calls(), 0);
}
