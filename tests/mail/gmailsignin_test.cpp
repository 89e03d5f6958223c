// Signing Gmail accounts in and out against a loopback OAuth server and Gmail API, with a
// "browser" that follows the authorization address like a real one.

#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmaillog.h"
#include "mail/gmail/gmailsignin.h"
#include "mail/gmail/gmailsignins.h"

#include "app/settingsstore.h"
#include "mcp/oauthform.h"
#include "platform/memorysecretstore.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::gmail;
using mivel::test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Google {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), "gmailsignintest"};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    SignInStore signIns{secrets, folder.path()};
    QNetworkAccessManager network;
    QNetworkAccessManager browserNetwork;
    LoopbackServer server;
    std::unique_ptr<Connector> connector;
    std::unique_ptr<GoogleSignIn> signIn;

    // What the fake Google does.
    QString user = "me@example.org";
    QString challenge;
    int code = 0;
    QList<QUrl> opened;
    QList<QByteArray> revoked;
    QByteArray profileAnswer;
    QString authError; // when set, the browser is sent back with this error

    Google()
    {
        settings.setValue(kApiHostKey, server.url().toString());
        settings.setValue(kTokenHostKey, server.url().toString());
        settings.setValue(kAuthHostKey, server.url().toString());
        saveClientID(settings, "123-abc.apps.googleusercontent.com");
        connector = std::make_unique<Connector>(Connector::Services{&network, &settings, &signIns, {}});
        connector->saveClientSecret("s3cret");
        signIn = std::make_unique<GoogleSignIn>(connector.get(), [this](const QUrl &address) {
            opened.push_back(address);
            QNetworkReply *reply = browserNetwork.get(QNetworkRequest(address)); // follows the redirect
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        }, freePort(), std::chrono::seconds(10));

        server.route("/o/oauth2/v2/auth", [this](const LoopbackServer::Request &r) {
            const QUrlQuery query(QUrl::fromEncoded("http://x" + r.target));
            challenge = query.queryItemValue("code_challenge", QUrl::FullyDecoded);
            QUrl back(query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            QUrlQuery answer;
            if (authError.isEmpty())
                answer.addQueryItem("code", QString("4/code-%1").arg(++code));
            else
                answer.addQueryItem("error", authError);
            answer.addQueryItem("state", query.queryItemValue("state"));
            back.setQuery(answer);
            return Script::complete(302, {}, "text/plain", {{"Location", back.toEncoded()}});
        });
        server.route("/token", [this](const LoopbackServer::Request &r) {
            const QUrlQuery form(QString::fromUtf8(r.body));
            const QString verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded);
            const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            if (digest != challenge.toUtf8() || form.queryItemValue("client_secret") != "s3cret")
                return Script::complete(400, R"({"error":"invalid_grant","error_description":"Bad verifier"})");
            return Script::complete(200, R"({"access_token":"at-)" + user.toUtf8() + R"(","refresh_token":"rt-)" + user.toUtf8()
                                             + R"(","expires_in":3599,"scope":"https://www.googleapis.com/auth/gmail.readonly"})");
        });
        server.route("/revoke", [this](const LoopbackServer::Request &r) {
            revoked.push_back(r.body);
            return Script::complete(200, "{}");
        });
        server.route("/gmail/v1/users/me/profile", [this](const LoopbackServer::Request &) {
            if (!profileAnswer.isEmpty())
                return Script::complete(200, profileAnswer);
            return Script::complete(200, R"({"emailAddress":")" + user.toUtf8() + R"(","historyId":"4242"})");
        });
    }
};

} // namespace

TEST(GmailSignIn, PkceFollowsRfc7636AppendixB)
{
    EXPECT_EQ(MCPSignIn::pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const auto pair = MCPSignIn::pkce(48);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->verifier.size(), 64);
    EXPECT_EQ(pair->challenge.size(), 43);
}

TEST(GmailSignIn, FirstAccountThenAnotherThenTheSameAgain)
{
    Google g;
    auto first = test::await(g.signIn->connectAnother());
    ASSERT_TRUE(first) << first.error().message.toStdString();
    EXPECT_EQ(*first, "gmail");
    ASSERT_EQ(g.opened.size(), 1);
    const QUrlQuery query(g.opened[0]);
    EXPECT_EQ(g.opened[0].path(), "/o/oauth2/v2/auth");
    EXPECT_EQ(query.queryItemValue("prompt", QUrl::FullyDecoded), "consent");
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), "https://www.googleapis.com/auth/gmail.readonly");
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");
    EXPECT_EQ(query.queryItemValue("state").size(), 32);
    EXPECT_FALSE(query.hasQueryItem("login_hint"));
    EXPECT_TRUE(g.opened[0].toEncoded().contains("prompt=consent&code_challenge="));
    EXPECT_EQ(g.settings.stringValue("gmail.address"), "me@example.org");
    EXPECT_EQ(g.settings.stringValue("gmail.historyID"), "4242");
    EXPECT_FALSE(g.settings.contains(kAccountsKey));
    EXPECT_EQ(test::await(g.connector->accessToken("gmail")).value(), "at-me@example.org");

    g.user = "other@example.org";
    auto second = test::await(g.signIn->connectAnother());
    ASSERT_TRUE(second) << second.error().message.toStdString();
    EXPECT_EQ(*second, "gmail-2");
    EXPECT_EQ(QUrlQuery(g.opened[1]).queryItemValue("prompt", QUrl::FullyDecoded), "select_account consent");
    EXPECT_EQ(g.connector->accountIDs(), (QStringList{"gmail", "gmail-2"}));
    EXPECT_EQ(g.connector->connectedAddresses(), (QStringList{"me@example.org", "other@example.org"}));

    // The same user again (any letter case): refused, nothing revoked, the first still works.
    g.user = "ME@example.org";
    auto again = test::await(g.signIn->connectAnother());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, "ME@example.org is already connected. To add another, pick a different account on Google's page.");
    QTest::qWait(100);
    EXPECT_TRUE(g.revoked.isEmpty());
    EXPECT_EQ(g.settings.object(kAccountsKey)->toList(), QVariantList{"gmail-2"});
    EXPECT_FALSE(g.connector->savedTokens("gmail-3"));
    EXPECT_EQ(test::await(g.connector->accessToken("gmail")).value(), "at-me@example.org");
}

TEST(GmailSignIn, DisconnectRevokesAndForgets)
{
    Google g;
    ASSERT_TRUE(test::await(g.signIn->connectAnother()));
    g.user = "two@example.org";
    ASSERT_TRUE(test::await(g.signIn->connectAnother()));
    g.signIn->disconnect("gmail-2");
    ASSERT_TRUE(g.server.waitForRequests(g.server.requests().size() + 1, 3000) || !g.revoked.isEmpty());
    QTest::qWait(100);
    ASSERT_EQ(g.revoked.size(), 1);
    EXPECT_EQ(g.revoked[0], "token=rt-two%40example.org");
    EXPECT_FALSE(g.settings.contains(kAccountsKey)); // the last further id: the setting goes
    EXPECT_FALSE(g.settings.contains("gmail-2.address"));
    EXPECT_FALSE(g.settings.contains("gmail-2.historyID"));
    EXPECT_EQ(g.connector->accountIDs(), QStringList{"gmail"});
    // The client stays.
    EXPECT_EQ(g.signIns.record("gmail").secret, "s3cret");
}

TEST(GmailSignIn, FailuresLeaveNothingBehind)
{
    {
        Google g; // a profile without a history id undoes the sign-in
        g.profileAnswer = R"({"emailAddress":"me@example.org"})";
        auto result = test::await(g.signIn->connect("gmail", false));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, "Gmail didn't say where your mailbox is now. Try again in a minute.");
        EXPECT_FALSE(g.connector->savedTokens("gmail"));
        EXPECT_FALSE(g.settings.contains("gmail.address"));
        EXPECT_FALSE(g.settings.contains("gmail.historyID"));
    }
    {
        Google g; // Google sends the browser back with an error
        g.authError = "access_denied";
        auto result = test::await(g.signIn->connect("gmail", false));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().message.startsWith("Mivel couldn't connect Gmail: access_denied"));
    }
    {
        Google g; // no client, or not a Google client id: the browser never opens
        g.connector->saveClientSecret("");
        EXPECT_EQ(test::await(g.signIn->connect("gmail", false)).error().message,
                  "Add your Google Client ID and Client Secret first.");
        g.connector->saveClientSecret("s");
        saveClientID(g.settings, "123.example.com");
        EXPECT_TRUE(test::await(g.signIn->connect("gmail", false)).error().message.startsWith("That isn't a Google Client ID"));
        EXPECT_TRUE(g.opened.isEmpty());
    }
}

TEST(GmailSignIn, TheListenerTakesOnlyItsOwnRedirect)
{
    const quint16 port = freePort();
    CodeWait wait(port, std::chrono::seconds(5));
    QNetworkAccessManager browser;
    QList<std::pair<int, QByteArray>> pages;
    auto get = [&](const QString &target) {
        QNetworkReply *reply = browser.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1%2").arg(port).arg(target))));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&pages, reply] {
            pages.push_back({reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()});
            reply->deleteLater();
        });
    };
    auto task = wait.code(QUrl("http://127.0.0.1/"), "/gmail", "S1", "Gmail", [&](const QUrl &) {
        get("/favicon.ico"); // another path: 404, the wait goes on
        get("/gmail?state=S2&error_description=%3Cscript%3Ealert(1)%3C%2Fscript%3E");
        return true;
    });
    auto result = test::await(std::move(task));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Mivel couldn't connect Gmail: <script>alert(1)</script>");
    QTRY_COMPARE(pages.size(), 2);
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages[0].first, 200);
    EXPECT_TRUE(pages[0].second.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_FALSE(pages[0].second.contains("<script>"));
    EXPECT_EQ(pages[1].first, 404);

    // A newer wait ends an older one.
    CodeWait older(freePort(), std::chrono::seconds(5));
    CodeWait newer(freePort(), std::chrono::seconds(5));
    auto olderTask = older.code(QUrl("http://127.0.0.1/"), "/gmail", "A", "Gmail", [](const QUrl &) { return true; });
    auto newerTask = newer.code(QUrl("http://127.0.0.1/"), "/gmail", "B", "Gmail", [](const QUrl &) { return true; });
    EXPECT_EQ(test::await(std::move(olderTask)).error().message, "A newer sign-in took over from this one.");
    newer.end(Failure::problem("done"));
    EXPECT_EQ(test::await(std::move(newerTask)).error().message, "done");

    // A port taken by someone else is said plainly.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    CodeWait blocked(taken.serverPort(), std::chrono::seconds(5));
    auto failed = test::await(blocked.code(QUrl("http://127.0.0.1/"), "/gmail", "C", "Gmail", [](const QUrl &) { return true; }));
    EXPECT_TRUE(failed.error().message.startsWith(QString("Mivel couldn't listen on port %1 for Gmail's reply: ").arg(taken.serverPort())));
}
