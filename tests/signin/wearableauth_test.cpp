// The wearables' token clients against loopback stand-ins of WHOOP's and Fitbit's sign-in and
// token endpoints: the whole browser sign-in with PKCE checked by the server, the tokens kept in
// the secret store only, one renewal for many callers, a renewal after a 401, and which answers
// make a sign-in refused (and tell it once).

#include "signin/healthsynclog.h"
#include "signin/wearableauth.h"
#include "signin/wearablesignins.h"
#include "wearables/fitbitauth.h"
#include "wearables/whoopauth.h"

#include "app/settingsstore.h"
#include "mcp/oauthform.h"
#include "platform/memorysecretstore.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QUrlQuery>

#include <vector>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::signin;
using mivel::test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

enum class Service { Whoop, Fitbit };

struct Wearable {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), "wearableauthtest"};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    WearableSignIns signIns{secrets, folder.path(), folder.path()};
    QNetworkAccessManager network;
    QNetworkAccessManager browser;
    LoopbackServer server;
    std::unique_ptr<WearableAuth> auth;
    Service service;
    quint16 port = freePort();

    // What the stand-in saw and says.
    QString challenge;
    QString redirect;
    int refreshes = 0;
    QList<LoopbackServer::Request> tokenRequests;
    std::function<Script(const QUrlQuery &form)> refreshAnswer;
    QByteArray exchangeAnswer = R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3600})";
    int notices = 0;

    explicit Wearable(Service s)
        : service(s)
    {
        test::await(signIns.load({"whoop", "fitbit"}));
        WearableAuth::Services services;
        services.network = &network;
        services.settings = &settings;
        services.signIns = &signIns;
        services.port = port;
        services.timeout = std::chrono::seconds(10);
        services.notify = [this](const QString &, const QString &) { ++notices; };
        services.hooks.openBrowser = [this](const QUrl &address) {
            QNetworkReply *reply = browser.get(QNetworkRequest(address)); // follows the redirect
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        };
        if (s == Service::Whoop) {
            auth = wearables::makeWhoopAuth({server.url(), "127.0.0.1", "https://developer.example.org"}, services);
        } else {
            auth = wearables::makeFitbitAuth(
                {server.url(), server.url(), "127.0.0.1", "https://dev.example.org/apps/new"}, services);
        }
        auth->setClientID("  client-42\t");
        auth->setSecret("s3cret");
        const QByteArray authorizePath = s == Service::Whoop ? "/oauth/oauth2/auth" : "/oauth2/authorize";
        const QByteArray tokenPath = s == Service::Whoop ? "/oauth/oauth2/token" : "/oauth2/token";
        server.route(authorizePath, [this](const LoopbackServer::Request &r) {
            const QUrlQuery query(QUrl::fromEncoded("http://x" + r.target));
            challenge = query.queryItemValue("code_challenge", QUrl::FullyDecoded);
            redirect = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
            QUrl back(redirect);
            QUrlQuery answer;
            answer.addQueryItem("code", "code-7");
            answer.addQueryItem("state", query.queryItemValue("state"));
            back.setQuery(answer);
            return Script::complete(302, {}, "text/plain", {{"Location", back.toEncoded()}});
        });
        server.route(tokenPath, [this](const LoopbackServer::Request &r) {
            tokenRequests << r;
            const QUrlQuery form(QString::fromUtf8(r.body));
            if (!clientAuthenticated(r, form))
                return Script::complete(401, R"({"error":"invalid_client"})");
            if (form.queryItemValue("grant_type") == "refresh_token") {
                ++refreshes;
                if (refreshAnswer)
                    return refreshAnswer(form);
                return Script::complete(200, R"({"access_token":"at-new","refresh_token":"rt-2","expires_in":3600})");
            }
            const QString verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded);
            const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            if (verifier.size() < 43 || digest != challenge.toUtf8() || form.queryItemValue("code") != "code-7"
                || form.queryItemValue("redirect_uri", QUrl::FullyDecoded) != redirect)
                return Script::complete(400, R"({"error":"invalid_grant","error_description":"PKCE failed"})");
            return Script::complete(200, exchangeAnswer);
        });
    }

    // WHOOP reads the client from the form, Fitbit from Basic authentication.
    bool clientAuthenticated(const LoopbackServer::Request &r, const QUrlQuery &form) const
    {
        if (form.queryItemValue("client_id") != "client-42")
            return false;
        if (service == Service::Whoop)
            return form.queryItemValue("client_secret") == "s3cret" && !r.hasHeader("authorization");
        return r.header("authorization") == "Basic " + QByteArray("client-42:s3cret").toBase64()
            && !form.hasQueryItem("client_secret");
    }

    void expire(const QString &access = "at-old", std::optional<QString> refresh = QString("rt-old"))
    {
        auth->saveTokens(WearableTokens{access, refresh, QDateTime::currentDateTimeUtc().addSecs(-5)});
    }

    [[nodiscard]] QString log() const
    {
        flushHealthSyncLog();
        QFile file(folder.file("health-sync.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

TEST(WearableAuth, PkceFollowsRfc7636AppendixB)
{
    EXPECT_EQ(MCPSignIn::pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    Wearable w(Service::Fitbit);
    const QUrl address = w.auth->authorizationAddress("id 1", "challenge", "STATE");
    const QUrlQuery query(address);
    QStringList names;
    for (const auto &[name, value] : query.queryItems())
        names << name;
    EXPECT_EQ(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                  "code_challenge_method", "state"}));
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");
    EXPECT_TRUE(address.toEncoded().contains("scope=activity%20heartrate%20sleep"));
    EXPECT_TRUE(address.toEncoded().contains("client_id=id%201"));
    const QString state = freshSignInState();
    EXPECT_EQ(state.size(), 32);
    EXPECT_EQ(state, state.toUpper());
}

// The whole sign-in of each service: the browser comes back to the loopback wait, the code is
// exchanged with the verifier the server checks against the challenge, and the tokens live in
// the secret store only.
TEST(WearableAuth, ConnectsThroughTheBrowserWithPkceAndKeepsTokensInTheSecretStore)
{
    for (const Service service : {Service::Whoop, Service::Fitbit}) {
        Wearable w(service);
        const QString key = service == Service::Whoop ? "whoop" : "fitbit";
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(w.settings.stringValue(key + ".clientID"), "client-42"); // trimmed
        const auto connected = test::await(w.auth->connect());
        ASSERT_TRUE(connected) << connected.error().toStdString();
        EXPECT_EQ(w.redirect, QString("http://localhost:%1/%2").arg(w.port).arg(key));
        EXPECT_EQ(test::await(w.auth->accessToken()).value_or("none"), "at-1");
        const auto stored = w.auth->storedTokens();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->refresh, "rt-1");
        EXPECT_NEAR(double(QDateTime::currentDateTimeUtc().secsTo(stored->expires)), 3540.0, 5.0);

        const QString item = w.secrets->items().value(WearableSignIns::secretService(key) + '/' + key);
        EXPECT_TRUE(item.contains("at-1"));
        EXPECT_TRUE(item.contains("s3cret"));
        QFile file(w.folder.file(key + "-sign-in.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), R"({"imported":true})"); // nothing secret in the file
        EXPECT_EQ(QFileInfo(file).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFileDevice::Permissions());
        EXPECT_TRUE(w.log().contains("connected: a new sign-in"));
        EXPECT_FALSE(w.log().contains("at-1"));
    }
}

// Four callers that find the token run out share one renewal; three that got a 401 with the same
// token share one too, and a caller that comes after gets the renewed token without another.
TEST(WearableAuth, OneRenewalForEveryCallerAndOnceAfterA401)
{
    for (const Service service : {Service::Whoop, Service::Fitbit}) {
        Wearable w(service);
        w.expire();
        std::vector<QCoro::Task<AccessTokenResult>> calls;
        for (int i = 0; i < 4; ++i)
            calls.push_back(w.auth->accessToken());
        for (auto &call : calls)
            EXPECT_EQ(test::await(std::move(call)).value_or("failed"), "at-new");
        EXPECT_EQ(w.refreshes, 1);
        EXPECT_EQ(w.auth->storedTokens()->refresh, "rt-2");
        const QUrlQuery form(QString::fromUtf8(w.tokenRequests.last().body));
        EXPECT_EQ(form.queryItemValue("refresh_token"), "rt-old");
        EXPECT_EQ(form.hasQueryItem("scope"), service == Service::Whoop);

        // A refresh answer without a refresh token keeps the one sent.
        w.refreshAnswer = [](const QUrlQuery &) {
            return Script::complete(200, R"({"access_token":"at-401","expires_in":3600})");
        };
        std::vector<QCoro::Task<AccessTokenResult>> rejected;
        for (int i = 0; i < 3; ++i)
            rejected.push_back(w.auth->renewedToken("at-new"));
        for (auto &call : rejected)
            EXPECT_EQ(test::await(std::move(call)).value_or("failed"), "at-401");
        EXPECT_EQ(w.refreshes, 2);
        EXPECT_EQ(w.auth->storedTokens()->refresh, "rt-2");
        EXPECT_EQ(test::await(w.auth->renewedToken("at-new")).value_or("failed"), "at-401");
        EXPECT_EQ(w.refreshes, 2);
    }
}

// Only a grant the service turned down makes the sign-in refused: told once, and no more
// renewals until a new sign-in; everything else is tried again at the next call. The log names
// the status and the OAuth error, never the body's words or a token.
TEST(WearableAuth, OnlyATurnedDownGrantMakesTheSignInRefused)
{
    struct Case {
        int status;
        QByteArray body;
        bool refused;
    };
    const QList<Case> cases{
        {400, R"({"error":"invalid_grant","error_description":"SECRETBODY revoked"})", true},
        {401, "", true},
        {401, R"({"errors":[{"errorType":"invalid_grant","message":"SECRETBODY"}],"success":false})", true},
        {400, R"({"error":"invalid_request","error_description":"SECRETBODY"})", false},
        {404, "<html>SECRETBODY</html>", false},
        {408, "", false},
        {429, R"({"error":"rate_limited"})", false},
        {500, "SECRETBODY", false},
        {200, R"({"token_type":"bearer"})", false},
    };
    for (const Service service : {Service::Whoop, Service::Fitbit}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.status) + " " + c.body.toStdString());
            Wearable w(service);
            w.refreshAnswer = [&c](const QUrlQuery &) { return Script::complete(c.status, c.body); };
            w.expire();
            const AccessTokenResult first = test::await(w.auth->accessToken());
            ASSERT_FALSE(first);
            const AccessTokenResult second = test::await(w.auth->accessToken());
            ASSERT_FALSE(second);
            const QString label = service == Service::Whoop ? "WHOOP" : "Fitbit";
            EXPECT_EQ(w.auth->signInRefused(), c.refused);
            EXPECT_EQ(w.refreshes, c.refused ? 1 : 2);
            EXPECT_EQ(w.notices, c.refused ? 1 : 0);
            if (c.refused) {
                EXPECT_EQ(second.error(), refusedText(label));
                EXPECT_EQ(w.log().count("turned down the renewal"), 1);
            } else {
                EXPECT_TRUE(first.error().startsWith(label + " refused the sign-in: ")) << first.error().toStdString();
            }
            EXPECT_TRUE(w.log().contains(QString("token (refresh_token) → %1").arg(c.status))) << w.log().toStdString();
            EXPECT_FALSE(w.log().contains("SECRETBODY"));
            EXPECT_FALSE(w.log().contains("rt-old"));
            EXPECT_FALSE(w.log().contains("s3cret"));
        }
    }
}

TEST(WearableAuth, TokenLifetimesAndAMissingRefreshToken)
{
    struct Case {
        QByteArray answer;
        double whoopSeconds;
        double fitbitSeconds;
    };
    const QList<Case> cases{
        {R"({"access_token":"a","refresh_token":"r","expires_in":3600})", 3540, 3540},
        {R"({"access_token":"a","refresh_token":"r"})", 3540, 28740},
        {R"({"access_token":"a","refresh_token":"r","expires_in":120})", 60, 60},
        {R"({"access_token":"a","refresh_token":"r","expires_in":"soon"})", 3540, 28740},
    };
    for (const Service service : {Service::Whoop, Service::Fitbit})
        for (const Case &c : cases) {
            Wearable w(service);
            w.exchangeAnswer = c.answer;
            ASSERT_TRUE(test::await(w.auth->connect()));
            const double seconds = double(QDateTime::currentDateTimeUtc().secsTo(w.auth->storedTokens()->expires));
            EXPECT_NEAR(seconds, service == Service::Whoop ? c.whoopSeconds : c.fitbitSeconds, 5.0) << c.answer.toStdString();
        }
    // Run out without a refresh token: signed out, with no request.
    Wearable w(Service::Fitbit);
    w.expire("at-old", std::nullopt);
    EXPECT_EQ(test::await(w.auth->accessToken()).error(), "Fitbit needs signing in again (Settings → Health).");
    EXPECT_FALSE(w.auth->connected());
    EXPECT_EQ(w.refreshes, 0);
    EXPECT_TRUE(test::await(w.auth->accessToken()).error().startsWith("Fitbit isn't connected."));
}

// A keyring that refuses the tokens fails the sign-in: nothing goes to a file instead.
TEST(WearableAuth, AKeyringThatRefusesFailsTheSignIn)
{
    Wearable w(Service::Whoop);
    w.secrets->setUnavailable(true);
    const auto connected = test::await(w.auth->connect());
    ASSERT_FALSE(connected);
    EXPECT_TRUE(connected.error().startsWith("Mivel couldn't keep the WHOOP sign-in in your keyring")) << connected.error().toStdString();
    QFile file(w.folder.file("whoop-sign-in.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("at-1"));

    Wearable none(Service::Whoop);
    none.auth->setSecret("   ");
    EXPECT_EQ(test::await(none.auth->connect()).error(), "Add your WHOOP Client ID and Secret first.");
}

// A keyring that can't be read at launch leaves the record without its secrets: nothing is
// written over its item meanwhile, and once it reads again the tokens come back beside what the
// user typed since.
TEST(WearableSignIns, AKeyringUnreadableAtLaunchIsReadAgainAndNeverWrittenOver)
{
    test::TempFolder folder;
    auto secrets = std::make_shared<MemorySecretStore>();
    const QString tokens = R"({"access_token":"at-1","refresh_token":"rt-1"})";
    {
        WearableSignIns first(secrets, folder.path(), folder.path());
        test::await(first.load({"whoop"}));
        first.save("whoop", WearableSignIn{tokens, QString("s3cret"), true, std::nullopt});
        EXPECT_FALSE(test::await(first.flush()));
    }
    const QString itemKey = WearableSignIns::secretService("whoop") + "/whoop";
    const QString before = secrets->items().value(itemKey);
    ASSERT_TRUE(before.contains("at-1"));

    secrets->setUnavailable(true);
    WearableSignIns later(secrets, folder.path(), folder.path());
    test::await(later.load({"whoop"}));
    EXPECT_TRUE(later.unread("whoop"));
    EXPECT_FALSE(later.record("whoop").tokens);
    // the secret typed again while the keyring still can't be read replaces nothing
    later.save("whoop", WearableSignIn{std::nullopt, QString("s3cret2"), true, std::nullopt});
    const std::optional<QString> failed = test::await(later.flush());
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->contains("couldn't be read")) << failed->toStdString();
    secrets->setUnavailable(false);
    EXPECT_EQ(secrets->items().value(itemKey), before);

    // the next write reads it first: the tokens stay, with the new secret
    later.save("whoop", WearableSignIn{std::nullopt, QString("s3cret2"), true, std::nullopt});
    EXPECT_FALSE(test::await(later.flush()));
    EXPECT_FALSE(later.unread("whoop"));
    EXPECT_EQ(later.record("whoop").tokens, tokens);
    EXPECT_EQ(later.record("whoop").secret, QString("s3cret2"));
    const QString after = secrets->items().value(itemKey);
    EXPECT_TRUE(after.contains("at-1") && after.contains("s3cret2")) << after.toStdString();
}

// A renewed sign-in the keyring refuses to keep is told, not only logged.
TEST(WearableAuth, ARenewalTheKeyringRefusesIsTold)
{
    Wearable w(Service::Whoop);
    w.expire();
    EXPECT_FALSE(test::await(w.signIns.flush()));
    w.secrets->setUnavailable(true);
    EXPECT_EQ(test::await(w.auth->accessToken()).value_or("failed"), "at-new");
    EXPECT_EQ(w.notices, 1);
    w.secrets->setUnavailable(false);
    // a kept renewal tells nothing
    w.expire("at-new", QString("rt-2"));
    EXPECT_FALSE(test::await(w.signIns.flush()));
    EXPECT_EQ(test::await(w.auth->accessToken()).value_or("failed"), "at-new");
    EXPECT_EQ(w.notices, 1);
}
