// Sign-in records and their store, the OAuth form and PKCE, discovery and registration.
#include "mcp/oauthform.h"
#include "mcp/remotetestsupport.h"
#include "mcp/signindiscovery.h"
#include "mcp/signinrecords.h"
#include "mcp/signinstore.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using MCPSignIn::Failure;

namespace {

QJsonObject readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList setAside(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("connections.unreadable-*"), QStringLiteral("connections.locked-*")},
                                  QDir::Files);
}

using Script = LoopbackServer::Script;

} // namespace

// ---- records -----------------------------------------------------------------------------

TEST(SignInRecords, AbsentFieldsAreLeftOutAndDatesAreSecondsSince1970)
{
    MCPSignIn::Saved saved;
    saved.server = sampleServer(QUrl(QStringLiteral("https://auth.example")));
    saved.client = MCPSignIn::Client{QStringLiteral("c"), std::nullopt};
    const QJsonObject object = json::toValue(saved)->toObject();
    EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("client"), QStringLiteral("server")}));

    MCPSignIn::Tokens tokens{QStringLiteral("a"), std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(json::encode(tokens).value(), QByteArray(R"({"access":"a"})"));
    EXPECT_EQ(json::decode<MCPSignIn::Tokens>(R"({"access":"a"})").value(), tokens);

    saved.connected = QDateTime::fromMSecsSinceEpoch(1767225600500, Qt::UTC);
    tokens.expires = QDateTime::fromSecsSinceEpoch(1767229200, Qt::UTC);
    saved.tokens = tokens;
    const QJsonObject dated = json::toValue(saved)->toObject();
    EXPECT_EQ(dated.value(u"connected").toDouble(), 1767225600.5);
    EXPECT_EQ(dated.value(u"tokens").toObject().value(u"expires").toDouble(), 1767229200.0);
}

TEST(SignInRecords, AServerWithoutRequiredKeysDoesNotDecode)
{
    QJsonObject server = json::toValue(sampleServer(QUrl(QStringLiteral("https://auth.example"))))->toObject();
    for (const char *key : {"sendsIssuer", "scopes", "authorize"}) {
        QJsonObject missing = server;
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(json::fromValue<MCPSignIn::Server>(missing)) << key;
    }
    EXPECT_TRUE(json::fromValue<MCPSignIn::Server>(server));
}

TEST(SignInRecords, ARefusedTokenSaysItsStatus)
{
    EXPECT_EQ(Failure::tokenRefused(0, {}).message, QStringLiteral("The service turned the sign-in down (0)."));
    const Failure refused = Failure::tokenRefused(400, QByteArray(300, 'x'));
    EXPECT_EQ(refused.message, QStringLiteral("The service turned the sign-in down (400)."));
    EXPECT_EQ(refused.body.size(), 200);
}

// ---- store -----------------------------------------------------------------------------------

TEST(SignInStore, SecretsGoToTheSecretStoreAndComeBackAfterARestart)
{
    TempFolder folder;
    StoreFixture fixture(folder.path());
    MCPSignIn::Saved saved = sampleSaved(QUrl(QStringLiteral("https://linear.example")));
    saved.client->secret = QStringLiteral("client-secret-1");
    fixture.put(QStringLiteral("linear"), saved);

    const QByteArray file = readBytes(fixture.file);
    EXPECT_FALSE(file.contains("access-1"));
    EXPECT_FALSE(file.contains("refresh-1"));
    EXPECT_FALSE(file.contains("client-secret-1"));
    EXPECT_TRUE(readJsonFile(fixture.file).value(u"linear").toObject().contains(u"server"));
    EXPECT_EQ(QFile(fixture.file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QString item = fixture.secrets->items().value(kSecretService + QStringLiteral("/connection.linear"));
    EXPECT_TRUE(item.contains(u"access-1") && item.contains(u"client-secret-1"));

    MCPSignIn::Store restarted(fixture.file, fixture.secrets, kSecretService);
    EXPECT_FALSE(restarted.isConnected(QStringLiteral("linear"))); // secrets not read yet
    await(restarted.loadSecrets());
    EXPECT_EQ(restarted.entry(QStringLiteral("linear")), saved);
    EXPECT_TRUE(restarted.isConnected(QStringLiteral("linear")));

    fixture.store->modify([](MCPSignIn::SavedEntries &entries) { entries.erase(QStringLiteral("linear")); });
    await(fixture.store->save());
    EXPECT_TRUE(fixture.secrets->items().isEmpty());
}

TEST(SignInStore, TokensStillInTheFileMoveToTheSecretStore)
{
    TempFolder folder;
    MCPSignIn::Saved saved = sampleSaved(QUrl(QStringLiteral("https://linear.example")));
    const QString path = folder.write(QStringLiteral("connections.json"),
                                      json::encode(std::map<QString, MCPSignIn::Saved>{{QStringLiteral("linear"), saved}}).value());
    auto secrets = std::make_shared<MemorySecretStore>();
    MCPSignIn::Store store(path, secrets, kSecretService);
    EXPECT_TRUE(store.isConnected(QStringLiteral("linear"))); // read with its tokens
    await(store.loadSecrets());
    EXPECT_FALSE(readBytes(path).contains("access-1"));
    EXPECT_TRUE(secrets->items().value(kSecretService + QStringLiteral("/connection.linear")).contains(u"refresh-1"));
    EXPECT_EQ(store.entry(QStringLiteral("linear")), saved);
}

// A keyring that reads but turns every write down, as a locked collection whose unlock the user
// cancelled.
namespace {
class RefusingSecretStore : public MemorySecretStore
{
public:
    QCoro::Task<std::expected<void, SecretFailure>> write(QString, QString, QString) override
    {
        co_return std::unexpected(SecretFailure{SecretFailure::Kind::Denied, QStringLiteral("The prompt was dismissed.")});
    }
};
} // namespace

TEST(SignInStore, TokensInTheFileStayThereUntilTheSecretStoreTakesThem)
{
    struct Case {
        const char *name;
        std::function<std::shared_ptr<MemorySecretStore>()> keyring;
    };
    const Case cases[] = {
        {"no keyring running",
         [] {
             auto secrets = std::make_shared<MemorySecretStore>();
             secrets->setUnavailable(true);
             return secrets;
         }},
        {"a keyring refusing writes", [] { return std::make_shared<RefusingSecretStore>(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        MCPSignIn::Saved saved = sampleSaved(QUrl(QStringLiteral("https://linear.example")));
        saved.client->secret = QStringLiteral("client-secret-1");
        const QString path = folder.write(
            QStringLiteral("connections.json"),
            json::encode(std::map<QString, MCPSignIn::Saved>{{QStringLiteral("linear"), saved}}).value());
        {
            MCPSignIn::Store store(path, c.keyring(), kSecretService);
            await(store.loadSecrets());
            EXPECT_TRUE(store.isConnected(QStringLiteral("linear")));
            const auto unkept = store.unkept(QStringLiteral("linear"));
            ASSERT_TRUE(unkept);
            EXPECT_TRUE(unkept->inFile);
        }
        for (const char *secret : {"access-1", "refresh-1", "client-secret-1"})
            EXPECT_TRUE(readBytes(path).contains(secret)) << secret;
        {
            MCPSignIn::Store again(path, c.keyring(), kSecretService);
            await(again.loadSecrets());
            EXPECT_EQ(again.entry(QStringLiteral("linear")), saved);
        }

        // A keyring that answers at a later start takes them, and the file lets them go.
        auto working = std::make_shared<MemorySecretStore>();
        MCPSignIn::Store moved(path, working, kSecretService);
        await(moved.loadSecrets());
        for (const char *secret : {"access-1", "refresh-1", "client-secret-1"})
            EXPECT_FALSE(readBytes(path).contains(secret)) << secret;
        EXPECT_TRUE(working->items().value(kSecretService + QStringLiteral("/connection.linear")).contains(u"refresh-1"));
        EXPECT_EQ(moved.entry(QStringLiteral("linear")), saved);
        EXPECT_FALSE(moved.unkept(QStringLiteral("linear")));
    }
}

TEST(SignInStore, OneBadEntryIsSetAsideAndTheOthersAreKept)
{
    TempFolder folder;
    const QUrl base(QStringLiteral("https://linear.example"));
    QJsonObject good = json::toValue(sampleSaved(base))->toObject();
    good.remove(u"tokens");
    QJsonObject bad = good;
    QJsonObject badServer = bad.value(u"server").toObject();
    badServer.remove(u"sendsIssuer");
    bad.insert(QStringLiteral("server"), badServer);
    const QString path = folder.write(QStringLiteral("connections.json"),
                                      QJsonDocument(QJsonObject{{QStringLiteral("linear"), good}, {QStringLiteral("sentry"), bad}})
                                          .toJson());
    auto secrets = std::make_shared<MemorySecretStore>();
    MCPSignIn::Store store(path, secrets, kSecretService);
    EXPECT_TRUE(store.entry(QStringLiteral("linear")).has_value());
    EXPECT_FALSE(store.entry(QStringLiteral("sentry")).has_value());

    const QStringList aside = setAside(folder.path());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(aside.first().startsWith(u"connections.unreadable-"));
    EXPECT_EQ(readJsonFile(folder.file(aside.first())), (QJsonObject{{QStringLiteral("sentry"), bad}}));

    await(store.loadSecrets()); // and the store's file is written without the bad entry
    EXPECT_EQ(readJsonFile(path).keys(), QStringList{QStringLiteral("linear")});
}

TEST(SignInStore, AFileThatIsNotAnObjectIsSetAsideWhole)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("connections.json"), "[1, 2");
    MCPSignIn::Store store(path, std::make_shared<MemorySecretStore>(), kSecretService);
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(setAside(folder.path()).size(), 1);
}

TEST(SignInStore, WithoutASecretStoreTokensStayInMemoryAndNeverReachTheFile)
{
    TempFolder folder;
    StoreFixture fixture(folder.path());
    fixture.secrets->setUnavailable(true);
    fixture.put(QStringLiteral("linear"), sampleSaved(QUrl(QStringLiteral("https://linear.example"))));
    EXPECT_TRUE(fixture.store->isConnected(QStringLiteral("linear")));
    EXPECT_TRUE(readJsonFile(fixture.file).contains(u"linear"));
    EXPECT_FALSE(readBytes(fixture.file).contains("access-1"));
}

// ---- form and PKCE ---------------------------------------------------------------------------

TEST(OAuthForm, EncodesLikePythonsQuoteWithTheUnreservedSet)
{
    const QStringList texts{QStringLiteral("http://127.0.0.1:8790/callback"), QStringLiteral("a b+c&d=e"),
                            QStringLiteral("é ü 日本"), QStringLiteral("-._~!*'()"), QStringLiteral("%41")};
    QStringList expected;
    if (QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QStringLiteral("import sys, urllib.parse\n"
                                                           "for line in sys.stdin.read().split('\\n'):\n"
                                                           "    print(urllib.parse.quote(line, safe='-._~'))")});
        python.write(texts.join(u'\n').toUtf8());
        python.closeWriteChannel();
        ASSERT_TRUE(python.waitForFinished(10000));
        expected = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    } else {
        expected = {QStringLiteral("http%3A%2F%2F127.0.0.1%3A8790%2Fcallback"), QStringLiteral("a%20b%2Bc%26d%3De"),
                    QStringLiteral("%C3%A9%20%C3%BC%20%E6%97%A5%E6%9C%AC"), QStringLiteral("-._~%21%2A%27%28%29"),
                    QStringLiteral("%2541")};
    }
    ASSERT_EQ(expected.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(QString::fromLatin1(QUrl::toPercentEncoding(texts[i])), expected[i]) << texts[i].toStdString();
}

TEST(OAuthForm, PairsAreSortedByName)
{
    const QByteArray body = MCPSignIn::formBody({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                                 {QStringLiteral("code"), QStringLiteral("c 1")},
                                                 {QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:8790/callback")},
                                                 {QStringLiteral("code_verifier"), QStringLiteral("v")},
                                                 {QStringLiteral("client_id"), QStringLiteral("id")},
                                                 {QStringLiteral("client_secret"), QStringLiteral("s")},
                                                 {QStringLiteral("resource"), QStringLiteral("https://x/mcp")}});
    EXPECT_EQ(body, QByteArray("client_id=id&client_secret=s&code=c%201&code_verifier=v&grant_type=authorization_code"
                               "&redirect_uri=http%3A%2F%2F127.0.0.1%3A8790%2Fcallback&resource=https%3A%2F%2Fx%2Fmcp"));
}

TEST(OAuthForm, PkceFollowsRfc7636)
{
    EXPECT_EQ(MCPSignIn::pkceChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const auto a = MCPSignIn::pkce();
    const auto b = MCPSignIn::pkce();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->verifier, b->verifier);
    EXPECT_EQ(a->verifier.size(), 43);
    EXPECT_EQ(a->challenge, MCPSignIn::pkceChallenge(a->verifier));
    static const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    EXPECT_TRUE(urlSafe.match(a->verifier).hasMatch());
    const QString state = MCPSignIn::freshState();
    EXPECT_EQ(state.size(), 48);
    EXPECT_TRUE(urlSafe.match(state).hasMatch());
    EXPECT_NE(state, MCPSignIn::freshState());
}

TEST(OAuthForm, QueryItemsOfABrowserReply)
{
    const auto items = MCPSignIn::queryItems("/callback?code=a%2Fb&state=s&error&error_description=Access+denied%21&x=");
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0], (MCPSignIn::QueryItem{QStringLiteral("code"), QStringLiteral("a/b")}));
    EXPECT_EQ(items[2], (MCPSignIn::QueryItem{QStringLiteral("error"), std::nullopt}));
    EXPECT_EQ(MCPSignIn::queryValue(items, QStringLiteral("error_description")), QStringLiteral("Access denied!"));
    EXPECT_EQ(MCPSignIn::queryValue(items, QStringLiteral("x")), QString());
    EXPECT_EQ(MCPSignIn::queryValue(items, QStringLiteral("error")), std::nullopt);
    EXPECT_TRUE(MCPSignIn::hasQueryItem(items, QStringLiteral("error")));
    EXPECT_TRUE(MCPSignIn::queryItems("/favicon.ico").isEmpty());
}

TEST(OAuthForm, TokensOfATokenAnswer)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    const MCPSignIn::Form sent{{QStringLiteral("refresh_token"), QStringLiteral("old")}};
    auto full = MCPSignIn::readTokens(R"({"access_token":"a","refresh_token":"r","expires_in":3600.5,"scope":"s"})", sent, now);
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (MCPSignIn::Tokens{QStringLiteral("a"), QStringLiteral("r"), now.addMSecs(3600500), QStringLiteral("s")}));
    auto bare = MCPSignIn::readTokens(R"({"access_token":"a","token_type":"bearer"})", {}, now);
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, (MCPSignIn::Tokens{QStringLiteral("a"), std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(MCPSignIn::readTokens(R"({"access_token":"a"})", sent, now)->refresh, QStringLiteral("old"));
    EXPECT_TRUE(MCPSignIn::readTokens(R"({"access_token":"a","expires_in":1e308})", {}, now)->expires->isValid());
    for (const char *body : {R"({"access_token":5})", "[]", "not json", R"({"error":"invalid_grant"})"})
        EXPECT_FALSE(MCPSignIn::readTokens(body, {}, now)) << body;
}

// ---- discovery -------------------------------------------------------------------------------

TEST(SignInDiscovery, WhereTheResourceMetadataIs)
{
    const QUrl mcp(QStringLiteral("https://mcp.linear.app/mcp?x=1"));
    EXPECT_EQ(MCPSignIn::resourceMetadataURL(QByteArray(R"(Bearer error="invalid_token", resource_metadata="https://meta.example/prm/mcp")"), mcp),
              QUrl(QStringLiteral("https://meta.example/prm/mcp")));
    EXPECT_EQ(MCPSignIn::resourceMetadataURL(QByteArray(R"(Bearer resource_metadata="")"), mcp),
              QUrl(QStringLiteral("https://mcp.linear.app/.well-known/oauth-protected-resource/mcp")));
    EXPECT_EQ(MCPSignIn::resourceMetadataURL(std::nullopt, QUrl(QStringLiteral("https://mcp.stripe.com"))),
              QUrl(QStringLiteral("https://mcp.stripe.com/.well-known/oauth-protected-resource")));
    EXPECT_EQ(MCPSignIn::resourceMetadataURL(std::nullopt, QUrl(QStringLiteral("https://api.example.com:8443/mcp/"))),
              QUrl(QStringLiteral("https://api.example.com:8443/.well-known/oauth-protected-resource/mcp")));
}

TEST(SignInDiscovery, CandidatesOfAnIssuer)
{
    EXPECT_EQ(MCPSignIn::metadataURLs(QStringLiteral("https://auth.example")),
              (QList<QUrl>{QUrl(QStringLiteral("https://auth.example/.well-known/oauth-authorization-server")),
                           QUrl(QStringLiteral("https://auth.example/.well-known/openid-configuration"))}));
    EXPECT_EQ(MCPSignIn::metadataURLs(QStringLiteral("https://auth.example/tenant/")),
              (QList<QUrl>{QUrl(QStringLiteral("https://auth.example/.well-known/oauth-authorization-server/tenant")),
                           QUrl(QStringLiteral("https://auth.example/.well-known/openid-configuration/tenant")),
                           QUrl(QStringLiteral("https://auth.example/tenant/.well-known/openid-configuration"))}));
    EXPECT_TRUE(MCPSignIn::metadataURLs(QStringLiteral("not a url")).isEmpty());
}

namespace {

QJsonObject serverMetadata(const QString &issuer)
{
    return {{QStringLiteral("issuer"), issuer},
            {QStringLiteral("authorization_endpoint"), issuer + QStringLiteral("authorize")},
            {QStringLiteral("token_endpoint"), issuer + QStringLiteral("token")},
            {QStringLiteral("registration_endpoint"), issuer + QStringLiteral("register")},
            {QStringLiteral("code_challenge_methods_supported"), QJsonArray{QStringLiteral("S256")}},
            {QStringLiteral("scopes_supported"), QJsonArray{QStringLiteral("server-scope")}}};
}

} // namespace

TEST(SignInDiscovery, TheMetadataIsCheckedBeforeItIsUsed)
{
    const QUrl mcp(QStringLiteral("https://mcp.example.com/mcp?read_only=true"));
    const QString issuer = QStringLiteral("https://auth.example.com/");
    const QJsonObject resource{{QStringLiteral("resource"), QStringLiteral("https://mcp.example.com/mcp")},
                               {QStringLiteral("authorization_servers"), QJsonArray{issuer}}};
    auto with = [](QJsonObject object, const char *key, const QJsonValue &value) {
        if (value.isUndefined())
            object.remove(QLatin1String(key));
        else
            object.insert(QLatin1String(key), value);
        return object;
    };
    const QString unsafe = QStringLiteral("mcp.example.com asks for the sign-in over an address that isn't safe (it must be https).");
    struct Case {
        const char *what;
        QJsonObject resource;
        QJsonObject server;
        std::optional<QString> failure;
    };
    const QList<Case> cases{
        {"all good", resource, serverMetadata(issuer), std::nullopt},
        {"no PKCE", resource, with(serverMetadata(issuer), "code_challenge_methods_supported", QJsonValue()),
         QStringLiteral("mcp.example.com doesn't support a safe sign-in (PKCE).")},
        {"plain PKCE", resource, with(serverMetadata(issuer), "code_challenge_methods_supported", QJsonArray{QStringLiteral("plain")}),
         QStringLiteral("mcp.example.com doesn't support a safe sign-in (PKCE).")},
        {"no token endpoint", resource, with(serverMetadata(issuer), "token_endpoint", QJsonValue()),
         QStringLiteral("mcp.example.com doesn't say where to sign in.")},
        {"resource of another host", with(resource, "resource", QStringLiteral("https://evil.example.com/mcp")),
         serverMetadata(issuer),
         QStringLiteral("mcp.example.com's sign-in details are for another address (https://evil.example.com/mcp).")},
        {"resource of a sibling path", with(resource, "resource", QStringLiteral("https://mcp.example.com/mc")),
         serverMetadata(issuer),
         QStringLiteral("mcp.example.com's sign-in details are for another address (https://mcp.example.com/mc).")},
        {"resource of the host's root", with(resource, "resource", QStringLiteral("https://mcp.example.com/")),
         serverMetadata(issuer), std::nullopt},
        {"issuer of another server", resource, with(serverMetadata(issuer), "issuer", QStringLiteral("https://other.example.com/")),
         QStringLiteral("mcp.example.com's sign-in server doesn't match the one it names.")},
        {"issuer without its slash", resource, with(serverMetadata(issuer), "issuer", QStringLiteral("https://auth.example.com")),
         std::nullopt},
        {"no issuer", resource, with(serverMetadata(issuer), "issuer", QJsonValue()),
         QStringLiteral("mcp.example.com's sign-in server doesn't match the one it names.")},
        {"plain http token endpoint", resource, with(serverMetadata(issuer), "token_endpoint", QStringLiteral("http://auth.example.com/token")),
         unsafe},
        {"plain http revocation", resource,
         with(serverMetadata(issuer), "revocation_endpoint", QStringLiteral("http://auth.example.com/revoke")), unsafe},
    };
    for (const Case &c : cases) {
        auto server = MCPSignIn::makeServer(c.resource, c.server, mcp, issuer);
        if (c.failure) {
            ASSERT_FALSE(server) << c.what;
            EXPECT_EQ(server.error().message, *c.failure) << c.what;
        } else {
            ASSERT_TRUE(server) << c.what << ": " << server.error().message.toStdString();
        }
    }

    auto server = MCPSignIn::makeServer(resource, serverMetadata(issuer), mcp, issuer).value();
    EXPECT_EQ(server.resource, QStringLiteral("https://mcp.example.com/mcp"));
    EXPECT_EQ(server.scopes, QStringList{QStringLiteral("server-scope")});
    EXPECT_FALSE(server.sendsIssuer);
    EXPECT_EQ(server.registration, QUrl(QStringLiteral("https://auth.example.com/register")));
    EXPECT_EQ(server.revoke, std::nullopt);
    auto withoutResource = MCPSignIn::makeServer(with(resource, "resource", QJsonValue()), serverMetadata(issuer), mcp, issuer);
    EXPECT_EQ(withoutResource->resource, mcp.toString(QUrl::FullyEncoded));
    auto scoped = MCPSignIn::makeServer(with(resource, "scopes_supported", QJsonArray{QStringLiteral("own")}),
                                        with(serverMetadata(issuer), "authorization_response_iss_parameter_supported", true),
                                        mcp, issuer);
    EXPECT_EQ(scoped->scopes, QStringList{QStringLiteral("own")});
    EXPECT_TRUE(scoped->sendsIssuer);
}

namespace {

// A service on loopback whose refusal names its metadata, and its authorization server.
struct FakeService {
    LoopbackServer server;
    QString base() const { return server.url().toString(); }
    QString issuer() const { return base() + QStringLiteral("/"); }
    QUrl mcp() const { return QUrl(base() + QStringLiteral("/mcp")); }

    void challenge(const QByteArray &metadataPath)
    {
        server.route("/mcp", [this, metadataPath](const LoopbackServer::Request &) {
            return Script::complete(401, "{}", "application/json",
                                    {{"WWW-Authenticate", "Bearer error=\"invalid_token\", resource_metadata=\"" + base().toUtf8() + metadataPath + "\""}});
        });
    }
    void resourceAt(const QByteArray &path)
    {
        server.route(path, [this](const LoopbackServer::Request &) {
            return jsonAnswer(200, {{QStringLiteral("resource"), mcp().toString()},
                              {QStringLiteral("authorization_servers"), QJsonArray{issuer()}}});
        });
    }
};

} // namespace

TEST(SignInDiscovery, FollowsTheChallengeToTheMetadataAndTriesCandidatesInOrder)
{
    FakeService service;
    service.challenge("/meta/resource");
    service.resourceAt("/meta/resource");
    service.server.route("/.well-known/oauth-authorization-server", [](const LoopbackServer::Request &) {
        return Script::complete(404, "not here", "text/plain");
    });
    service.server.route("/.well-known/openid-configuration", [&](const LoopbackServer::Request &) {
        return jsonAnswer(200, serverMetadata(service.issuer()));
    });
    QNetworkAccessManager network;
    auto server = await(MCPSignIn::discover(&network, service.mcp()));
    ASSERT_TRUE(server) << server.error().message.toStdString();
    EXPECT_EQ(server->token, QUrl(service.issuer() + QStringLiteral("token")));
    EXPECT_EQ(server->resource, service.mcp().toString());

    QList<QByteArray> paths;
    for (const auto &request : service.server.requests())
        paths << request.method + ' ' + request.target;
    EXPECT_EQ(paths, (QList<QByteArray>{"POST /mcp", "GET /meta/resource", "GET /.well-known/oauth-authorization-server",
                                        "GET /.well-known/openid-configuration"}));
    EXPECT_EQ(service.server.requests().first().body, QByteArray(R"({"jsonrpc":"2.0","id":0,"method":"ping"})"));
}

TEST(SignInDiscovery, FailuresSayWhatWentWrong)
{
    QNetworkAccessManager network;
    {
        // Nothing listens: the probe's failure is passed over, the metadata's is the answer.
        const QUrl dead(QStringLiteral("http://127.0.0.1:%1/mcp").arg(freePort()));
        auto server = await(MCPSignIn::discover(&network, dead));
        ASSERT_FALSE(server);
        EXPECT_TRUE(server.error().message.startsWith(u"Couldn't reach 127.0.0.1")) << server.error().message.toStdString();
    }
    {
        FakeService service; // no challenge: the well-known address under the host
        service.server.route("/.well-known/oauth-protected-resource/mcp", [](const LoopbackServer::Request &) {
            return jsonAnswer(200, {{QStringLiteral("authorization_servers"), QJsonArray{}}});
        });
        auto server = await(MCPSignIn::discover(&network, service.mcp()));
        ASSERT_FALSE(server);
        EXPECT_EQ(server.error().message, QStringLiteral("127.0.0.1 doesn't name where to sign in."));
    }
    {
        FakeService service;
        service.resourceAt("/.well-known/oauth-protected-resource/mcp");
        auto server = await(MCPSignIn::discover(&network, service.mcp()));
        ASSERT_FALSE(server);
        EXPECT_EQ(server.error().message, QStringLiteral("127.0.0.1's sign-in couldn't be found."));
    }
    auto refused = await(MCPSignIn::discover(&network, QUrl(QStringLiteral("http://mcp.example.com/mcp"))));
    EXPECT_EQ(refused.error().message,
              QStringLiteral("mcp.example.com asks for the sign-in over an address that isn't safe (it must be https)."));
}

TEST(SignInRegistration, RegistersAsAPublicClientComingBackToTheLoopback)
{
    LoopbackServer server;
    server.route("/register", [](const LoopbackServer::Request &) {
        return jsonAnswer(201, {{QStringLiteral("client_id"), QStringLiteral("issued-1")}});
    });
    MCPSignIn::Server signIn = sampleServer(server.url());
    QNetworkAccessManager network;
    auto client = await(MCPSignIn::registerClient(&network, signIn));
    ASSERT_TRUE(client);
    EXPECT_EQ(*client, (MCPSignIn::Client{QStringLiteral("issued-1"), std::nullopt}));
    const QJsonObject sent = server.requests().first().json();
    EXPECT_EQ(sent.value(u"redirect_uris").toArray(), QJsonArray{QStringLiteral("http://127.0.0.1:8790/callback")});
    EXPECT_EQ(sent.value(u"token_endpoint_auth_method").toString(), QStringLiteral("none"));
    EXPECT_EQ(sent.value(u"grant_types").toArray(),
              (QJsonArray{QStringLiteral("authorization_code"), QStringLiteral("refresh_token")}));
    EXPECT_EQ(sent.value(u"scope").toString(), QStringLiteral("read"));
    EXPECT_EQ(sent.value(u"client_name").toString(), QStringLiteral("Mivel"));
    EXPECT_FALSE(server.requests().first().hasHeader("accept"));

    const QByteArray long400 = R"({"error":"invalid_client_metadata","error_description":")" + QByteArray(300, 'x') + "\"}";
    server.route("/register", [&](const LoopbackServer::Request &) { return Script::complete(400, long400); });
    auto refused = await(MCPSignIn::registerClient(&network, signIn));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, QStringLiteral("The service didn't let Mivel register: ") + QString::fromUtf8(long400.left(160)));

    signIn.registration.reset();
    EXPECT_EQ(await(MCPSignIn::registerClient(&network, signIn)).error().message,
              QStringLiteral("This service doesn't let apps register themselves yet, so Mivel can't sign in to it."));
}
