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
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

#include <gtest/gtest.h>
#include "support/wait.h"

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

TEST(GmailSignIn, AFailedProfileReadRevokesOnlyAGrantOfItsOwn)
{
    struct Case {
        const char *what;
        QString connectedFirst; // empty: no account is connected before
        QByteArray profile;     // the failing profile answer of the new sign-in
        int revokes;
    };
    const QList<Case> cases{
        {"alone", {}, R"({"emailAddress":"me@example.org"})", 1},
        {"another user connected", "other@example.org", R"({"emailAddress":"me@example.org"})", 1},
        {"the same user connected", "me@example.org", R"({"emailAddress":"ME@example.org"})", 0},
        {"someone connected, address unknown", "other@example.org", R"({"historyId":""})", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Google g;
        if (!c.connectedFirst.isEmpty()) {
            g.user = c.connectedFirst;
            ASSERT_TRUE(test::await(g.signIn->connectAnother()));
        }
        g.user = "me@example.org";
        g.profileAnswer = c.profile;
        const auto result = test::await(g.signIn->connectAnother());
        ASSERT_FALSE(result);
        if (c.revokes > 0)
            ASSERT_TRUE(test::waitUntil([&] { return g.revoked.size() == c.revokes; }));
        QTest::qWait(100);
        EXPECT_EQ(g.revoked.size(), c.revokes);
        if (!c.connectedFirst.isEmpty()) {
            // The connected account is untouched and the failed one left nothing behind.
            EXPECT_EQ(g.connector->accountIDs(), QStringList{"gmail"});
            EXPECT_EQ(g.settings.stringValue("gmail.address"), c.connectedFirst);
            EXPECT_EQ(test::await(g.connector->accessToken("gmail")).value(), "at-" + c.connectedFirst);
            EXPECT_FALSE(g.settings.contains("gmail-2.address"));
        } else {
            EXPECT_TRUE(g.connector->accountIDs().isEmpty());
        }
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
    bool ownSent = false;
    auto task = wait.code(QUrl("http://127.0.0.1/"), "/gmail", "S1", "Gmail", [&](const QUrl &) {
        get("/favicon.ico"); // another path: 404, the wait goes on
        // Another sign-in's answers: neither ends the wait nor has its words shown.
        get("/gmail?state=S2&error=access_denied&error_description=Pretend%20failure");
        get("/gmail?state=S2&code=4/theirs");
        return true;
    });
    // The browser's own answer comes once the strangers have been answered.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pages.size() == 3 && !ownSent) {
            ownSent = true;
            get("/gmail?state=S1&error_description=%3Cscript%3Ealert(1)%3C%2Fscript%3E");
        }
    });
    poll.start(10);
    auto result = test::await(std::move(task));
    ASSERT_FALSE(result);
    EXPECT_TRUE(ownSent);
    EXPECT_EQ(result.error().message, "Mivel couldn't connect Gmail: <script>alert(1)</script>.");
    ASSERT_TRUE(test::waitUntil([&] { return pages.size() == 4; }));
    EXPECT_EQ(std::count_if(pages.begin(), pages.end(), [](const auto &p) { return p.first == 404; }), 1);
    for (qsizetype i = 0; i < 3; ++i)
        EXPECT_FALSE(pages[i].second.contains("Pretend failure"));
    EXPECT_EQ(pages[3].first, 200);
    EXPECT_TRUE(pages[3].second.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_FALSE(pages[3].second.contains("<script>"));

    // A stranger's answer before the real one: the real code is the one given.
    const quint16 patientPort = freePort();
    CodeWait patient(patientPort, std::chrono::seconds(5));
    QList<int> answered;
    auto knock = [&](const QString &target, std::function<void()> then) {
        QNetworkReply *reply =
            browser.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1%2").arg(patientPort).arg(target))));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&answered, reply, then] {
            answered.push_back(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            reply->deleteLater();
            if (then)
                then();
        });
    };
    auto patientTask = patient.code(QUrl("http://127.0.0.1/"), "/gmail", "P1", "Gmail", [&](const QUrl &) {
        knock("/gmail?state=P2&code=4/theirs", [&] { knock("/gmail?state=P1&code=4/mine", {}); });
        return true;
    });
    const auto patientCode = test::await(std::move(patientTask));
    ASSERT_TRUE(patientCode) << patientCode.error().message.toStdString();
    EXPECT_EQ(*patientCode, "4/mine");
    ASSERT_TRUE(test::waitUntil([&] { return answered.size() == 2; }));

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
