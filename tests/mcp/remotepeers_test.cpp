// The remote client against independent peers run by node: the reference MCP server
// (server-everything) in its streamable-HTTP mode, and remote-peer.mjs, which serves the same
// tools behind the official SDK's OAuth authorization server.
#include "agent/tools/toolregistry.h"
#include "app/undojournal.h"
#include "mcp/connectionsactions.h"
#include "mcp/remotetestsupport.h"
#include "mcp/remotetools.h"
#include "mcp/signinbrowser.h"
#include "mcp/signintokens.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QString kPeers = QStringLiteral(MIVEL_REMOTE_PEERS);

bool peersInstalled()
{
    return !QStringLiteral(MIVEL_NODE).isEmpty()
           && QFile::exists(kPeers + QStringLiteral("/node_modules/@modelcontextprotocol/server-everything/dist/index.js"));
}

struct Approving : ToolContext {
    QCoro::Task<void> show(Card) override { co_return; }
    QCoro::Task<bool> confirm(ConfirmRequest request) override
    {
        asked << request;
        co_return true;
    }
    UndoJournal &journal() override { return m_journal; }
    QString origin() const override { return QStringLiteral("test"); }
    QList<ConfirmRequest> asked;

private:
    UndoJournal m_journal{std::nullopt};
};

// One of the services of these tests, with everything the app keeps for it.
struct App {
    TempFolder folder;
    StoreFixture store{folder.path()};
    QNetworkAccessManager network;
    std::shared_ptr<ConnectionCatalogue> catalogue = std::make_shared<ConnectionCatalogue>();
    std::shared_ptr<MCPTokens> tokens = std::make_shared<MCPTokens>(store.store, &network);
    std::shared_ptr<RemoteTools> tools = std::make_shared<RemoteTools>(catalogue, store.store, tokens, &network,
                                                                       folder.file(QStringLiteral("connections-tools.json")));
    std::shared_ptr<FollowingBrowser> browser = std::make_shared<FollowingBrowser>();
    std::shared_ptr<MCPSignIn::BrowserSignIn> signIn =
        std::make_shared<MCPSignIn::BrowserSignIn>(&network, browser, freePort());
    ConnectionsActions actions{store.store, tools, signIn, &network, nullptr};
    ToolRegistry registry{{}, ToolRegistry::Connection::Connected, {tools->provider(), {}, {}}};

    ToolReply run(const QString &name, const QJsonObject &arguments)
    {
        return await(registry.run(name, arguments, std::make_shared<Approving>()));
    }
};

// GETs or POSTs to the peer's control routes.
QJsonObject control(QNetworkAccessManager &network, const QUrl &url, bool post)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = post ? network.post(request, QByteArray("{}")) : network.get(request);
    spinUntil([reply] { return reply->isFinished(); });
    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return object;
}

} // namespace

TEST(RemotePeers, TheReferenceServerOverStreamableHttp)
{
    if (!peersInstalled())
        GTEST_FAIL() << "node or the npm peers are missing";
    const quint16 port = freePort();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PORT"), QString::number(port));
    NodePeer peer;
    ASSERT_TRUE(peer.start(kPeers,
                           {kPeers + QStringLiteral("/node_modules/@modelcontextprotocol/server-everything/dist/index.js"),
                            QStringLiteral("streamableHttp")},
                           "listening on port", environment))
        << peer.output().constData();

    App app;
    const QUrl address(QStringLiteral("http://127.0.0.1:%1/mcp").arg(port));
    ASSERT_TRUE(app.catalogue->setAddress(QStringLiteral("linear"), address));
    app.store.put(QStringLiteral("linear"), sampleSaved(address)); // the reference server asks for no sign-in
    await(app.tools->refreshAll());

    const auto listed = app.tools->cached(QStringLiteral("linear"));
    ASSERT_TRUE(listed) << peer.output().constData();
    QStringList names;
    for (const RemoteMCP::Tool &tool : *listed)
        names << tool.name;
    EXPECT_TRUE(names.contains(QStringLiteral("echo")) && names.contains(QStringLiteral("get-sum"))) << names.join(u' ').toStdString();
    const auto echo = std::find_if(listed->begin(), listed->end(), [](const RemoteMCP::Tool &t) { return t.name == u"echo"; });
    EXPECT_EQ(echo->title, QStringLiteral("Echo Tool"));
    EXPECT_EQ(echo->readOnly, true);
    EXPECT_EQ(echo->destructive, false);
    EXPECT_TRUE(QJsonDocument::fromJson(echo->schema).object().value(u"properties").toObject().contains(u"message"));

    EXPECT_EQ(app.run(QStringLiteral("linear__echo"), {{QStringLiteral("message"), QStringLiteral("hello")}}),
              (ToolReply{QStringLiteral("Echo: hello"), false}));
    EXPECT_EQ(app.run(QStringLiteral("linear__get-sum"), {{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}}).text,
              QStringLiteral("The sum of 2 and 3 is 5."));
    // Arguments the server refuses come back as the tool's error, and the turn goes on.
    const ToolReply refused = app.run(QStringLiteral("linear__get-sum"), {{QStringLiteral("a"), QStringLiteral("two")}});
    EXPECT_TRUE(refused.isError) << refused.text.toStdString();

    auto client = app.tools->client(QStringLiteral("linear"));
    auto structured = await(client->callTool(QStringLiteral("get-structured-content"), {{QStringLiteral("location"), QStringLiteral("New York")}}));
    ASSERT_TRUE(structured) << structured.error().message.toStdString();
    EXPECT_TRUE(structured->structured.has_value());
    EXPECT_TRUE(client->session().has_value());
    EXPECT_EQ(client->version(), QStringLiteral("2025-06-18"));
}

namespace {

struct OAuthPeer {
    NodePeer process;
    quint16 port = 0;
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)); }
    QUrl at(const QString &path) const { return QUrl(base().toString() + path); }

    bool start(const QStringList &options = {})
    {
        if (!process.start(kPeers, QStringList{kPeers + QStringLiteral("/remote-peer.mjs")} + options, "READY "))
            return false;
        port = quint16(process.readyLine().trimmed().split(' ').last().toUInt());
        return port != 0;
    }
};

} // namespace

TEST(RemotePeers, SignInUseRenewReconnectAndDisconnectWithTheSdksOAuthServer)
{
    if (!peersInstalled())
        GTEST_FAIL() << "node or the npm peers are missing";
    OAuthPeer peer;
    ASSERT_TRUE(peer.start()) << peer.process.output().constData();
    App app;
    ASSERT_TRUE(app.catalogue->setAddress(QStringLiteral("linear"), peer.at(QStringLiteral("/mcp"))));

    // Connect: discovery, registration, the browser sign-in, the tool list.
    auto connected = await(app.actions.connect(*app.catalogue->find(QStringLiteral("linear"))));
    ASSERT_TRUE(connected) << connected.error().message.toStdString() << "\n" << peer.process.output().constData();
    ASSERT_FALSE(app.browser->pages.isEmpty());
    EXPECT_TRUE(app.browser->pages.last().contains("Linear is connected to Mivel")) << app.browser->pages.last().constData();
    const MCPSignIn::Saved saved = app.store.store->entry(QStringLiteral("linear")).value();
    EXPECT_EQ(saved.server->resource, peer.at(QStringLiteral("/mcp")).toString());
    EXPECT_EQ(saved.server->issuer, peer.base().toString() + u'/');
    EXPECT_TRUE(saved.server->revoke.has_value());
    EXPECT_TRUE(saved.tokens->refresh.has_value());
    EXPECT_TRUE(app.store.store->isConnected(QStringLiteral("linear")));
    QFile file(app.store.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(saved.tokens->access.toUtf8()));
    ASSERT_TRUE(app.tools->cached(QStringLiteral("linear")).has_value());

    QJsonObject stats = control(app.network, peer.at(QStringLiteral("/control/stats")), false);
    EXPECT_EQ(stats.value(u"registrations").toInt(), 1);
    EXPECT_EQ(stats.value(u"codeExchanges").toInt(), 1);

    EXPECT_EQ(app.run(QStringLiteral("linear__echo"), {{QStringLiteral("message"), QStringLiteral("one")}}).text, QStringLiteral("Echo: one"));

    // The service forgets the access token: 401, a renewal with the refresh token, the call again.
    control(app.network, peer.at(QStringLiteral("/control/expire-access")), true);
    EXPECT_EQ(app.run(QStringLiteral("linear__echo"), {{QStringLiteral("message"), QStringLiteral("two")}}).text, QStringLiteral("Echo: two"));
    stats = control(app.network, peer.at(QStringLiteral("/control/stats")), false);
    EXPECT_EQ(stats.value(u"refreshes").toInt(), 1);
    const MCPSignIn::Saved renewed = app.store.store->entry(QStringLiteral("linear")).value();
    EXPECT_NE(renewed.tokens->access, saved.tokens->access);
    EXPECT_NE(renewed.tokens->refresh, saved.tokens->refresh); // the server rotates them

    // The service forgets the session: 404, a new handshake, the call again.
    auto client = app.tools->client(QStringLiteral("linear"));
    const auto oldSession = client->session();
    control(app.network, peer.at(QStringLiteral("/control/forget-sessions")), true);
    EXPECT_EQ(app.run(QStringLiteral("linear__echo"), {{QStringLiteral("message"), QStringLiteral("three")}}).text, QStringLiteral("Echo: three"));
    EXPECT_NE(client->session(), oldSession);

    // A paged tool list (the SDK's low-level server, plain JSON answers) under the same sign-in.
    ASSERT_TRUE(app.catalogue->setAddress(QStringLiteral("sentry"), peer.at(QStringLiteral("/paged/mcp"))));
    app.store.put(QStringLiteral("sentry"), renewed);
    await(app.tools->refresh(*app.catalogue->find(QStringLiteral("sentry"))));
    ASSERT_TRUE(app.tools->cached(QStringLiteral("sentry")).has_value());
    EXPECT_EQ(app.tools->cached(QStringLiteral("sentry"))->size(), 7);
    EXPECT_EQ(app.run(QStringLiteral("sentry__list_page_item_7"), {}).text, QStringLiteral("called list_page_item_7"));

    // Disconnect revokes the refresh token at the service and forgets everything here.
    const QString refresh = *app.store.store->entry(QStringLiteral("linear"))->tokens->refresh;
    await(app.actions.disconnect(*app.catalogue->find(QStringLiteral("linear"))));
    stats = control(app.network, peer.at(QStringLiteral("/control/stats")), false);
    EXPECT_TRUE(stats.value(u"revoked").toArray().contains(refresh));
    EXPECT_FALSE(app.store.store->entry(QStringLiteral("linear")));
    EXPECT_TRUE(app.run(QStringLiteral("linear__echo"), {}).isError);
}

TEST(RemotePeers, ShortLivedTokensAreRenewedBeforeTheyRunOut)
{
    if (!peersInstalled())
        GTEST_FAIL() << "node or the npm peers are missing";
    OAuthPeer peer;
    // Tokens that live 30 seconds are always within the renewal margin; the reply names its issuer.
    ASSERT_TRUE(peer.start({QStringLiteral("--token-lifetime"), QStringLiteral("30"), QStringLiteral("--send-iss")}))
        << peer.process.output().constData();
    App app;
    ASSERT_TRUE(app.catalogue->setAddress(QStringLiteral("notion"), peer.at(QStringLiteral("/mcp"))));
    auto connected = await(app.actions.connect(*app.catalogue->find(QStringLiteral("notion"))));
    ASSERT_TRUE(connected) << connected.error().message.toStdString();
    const int before = control(app.network, peer.at(QStringLiteral("/control/stats")), false).value(u"refreshes").toInt();
    EXPECT_GE(before, 1); // the tool list after connecting already renewed
    EXPECT_EQ(app.run(QStringLiteral("notion__echo"), {{QStringLiteral("message"), QStringLiteral("x")}}).text, QStringLiteral("Echo: x"));
    const QJsonObject stats = control(app.network, peer.at(QStringLiteral("/control/stats")), false);
    EXPECT_EQ(stats.value(u"refreshes").toInt(), before + 1);
    EXPECT_EQ(stats.value(u"codeExchanges").toInt(), 1);
}
