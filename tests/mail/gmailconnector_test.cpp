// The Gmail connector's tokens and REST client against loopback fakes of Google's token endpoint
// and Gmail API (answers shaped as the Gmail API reference gives them).

#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmaillookback.h"
#include "mail/gmail/gmaillog.h"
#include "mail/gmail/gmailsignins.h"

#include "app/settingsstore.h"
#include "platform/memorysecretstore.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::gmail;
using mivel::test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

struct Fixture {
    test::TempFolder folder;
    SettingsStore settings{folder.path(), "gmailtest"};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    SignInStore signIns{secrets, folder.path()};
    QNetworkAccessManager network;
    LoopbackServer server;
    QList<std::pair<QString, QString>> notices;
    std::unique_ptr<Connector> connector;

    Fixture()
    {
        network.setCookieJar(nullptr);
        settings.setValue(kApiHostKey, server.url().toString());
        settings.setValue(kTokenHostKey, server.url().toString());
        saveClientID(settings, "  client-1.apps.googleusercontent.com \n");
        connector = std::make_unique<Connector>(Connector::Services{&network, &settings, &signIns,
                                                                    [this](const QString &t, const QString &b) {
                                                                        notices.push_back({t, b});
                                                                    }});
        connector->saveClientSecret(" secret-1 ");
        connector->setTiming({std::chrono::seconds(30), std::chrono::minutes(15), std::chrono::milliseconds(50),
                              std::chrono::milliseconds(150)});
    }

    void connect(const QString &account, const QString &access, std::optional<QString> refresh, int expiresIn)
    {
        connector->saveTokens(account, Tokens{access, refresh, QDateTime::currentDateTimeUtc().addSecs(expiresIn)});
    }

    QList<LoopbackServer::Request> requestsTo(const QByteArray &path) const
    {
        QList<LoopbackServer::Request> found;
        for (const auto &r : server.requests())
            if (r.path() == path)
                found.push_back(r);
        return found;
    }
};

QByteArray jsonBytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString logText()
{
    flushLog();
    QFile file(logFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QByteArray metadataMessage(const QString &id)
{
    return jsonBytes({{"id", id},
                 {"threadId", id},
                 {"internalDate", "1700000000000"},
                 {"payload",
                  QJsonObject{{"mimeType", "multipart/alternative"},
                              {"headers", QJsonArray{QJsonObject{{"name", "Subject"}, {"value", "Subject " + id}},
                                                     QJsonObject{{"name", "From"}, {"value", "A <a@x.org>"}}}}}}});
}

} // namespace

TEST(GmailTokens, TheCodeExchangeSendsItsFieldsInNameOrder)
{
    Fixture f;
    f.server.route("/token", [](const LoopbackServer::Request &) {
        return Script::complete(200, R"({"access_token":"at","refresh_token":"rt","expires_in":3599,
            "scope":"openid https://www.googleapis.com/auth/gmail.readonly","token_type":"Bearer"})");
    });
    const QDateTime before = QDateTime::currentDateTimeUtc();
    auto tokens = test::await(f.connector->requestTokens({{"grant_type", "authorization_code"}, {"code", "c d"},
                                                         {"redirect_uri", "http://127.0.0.1:8789"}, {"code_verifier", "v"}}));
    ASSERT_TRUE(tokens) << tokens.error().message.toStdString();
    EXPECT_EQ(tokens->refresh, "rt");
    EXPECT_NEAR(double(before.secsTo(tokens->expires)), 3539, 2);
    const auto request = f.server.requests().value(0);
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "client_id=client-1.apps.googleusercontent.com&client_secret=secret-1&code=c%20d&"
                            "code_verifier=v&grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A8789");
}

TEST(GmailTokens, TokenAnswersAndTheirTexts)
{
    struct Case {
        const char *grant;
        int status;
        QByteArray body;
        Failure::Kind kind;
        const char *text; // the start of the failure's text; empty for success
    };
    const Case cases[] = {
        {"authorization_code", 200, R"({"access_token":"a","scope":"openid email"})", Failure::Kind::Problem,
         "Google didn't give Mivel permission to read your mail."},
        {"authorization_code", 200, R"({"access_token":"a"})", Failure::Kind::Problem, ""},
        {"authorization_code", 401, R"({"error":"unauthorized"})", Failure::Kind::Problem,
         "Google didn't accept the Client ID and Secret."},
        {"authorization_code", 400, R"({"error":"invalid_client"})", Failure::Kind::Problem,
         "Google didn't accept the Client ID and Secret."},
        {"authorization_code", 400, R"({"error":"invalid_grant","error_description":"Bad Request"})",
         Failure::Kind::Problem, "Google refused the sign-in: Bad Request"},
        {"refresh_token", 200, R"({"scope":"x"})", Failure::Kind::Problem,
         "Google couldn't renew the Gmail sign-in just now (error 200)."},
        {"refresh_token", 503, "<html>down</html>", Failure::Kind::Problem,
         "Google couldn't renew the Gmail sign-in just now (error 503)."},
        {"refresh_token", 429, "{}", Failure::Kind::Problem, "Google couldn't renew the Gmail sign-in just now (error 429)."},
        {"refresh_token", 400, R"({"error":"invalid_grant"})", Failure::Kind::Expired, "Gmail needs you to connect again"},
        {"refresh_token", 200, R"({"access_token":"new","scope":"openid"})", Failure::Kind::Problem, ""},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.server.route("/token", [&c](const LoopbackServer::Request &) { return Script::complete(c.status, c.body); });
        auto tokens = test::await(f.connector->requestTokens({{"grant_type", c.grant}, {"refresh_token", "old"}}));
        if (!*c.text) {
            ASSERT_TRUE(tokens) << c.body.constData();
            if (QByteArray(c.grant) == "refresh_token")
                EXPECT_EQ(tokens->refresh, "old"); // a renewal keeps its refresh token
            const QDateTime now = QDateTime::currentDateTimeUtc();
            EXPECT_NEAR(double(now.secsTo(tokens->expires)), 3540, 2); // no expires_in
            continue;
        }
        ASSERT_FALSE(tokens) << c.body.constData();
        EXPECT_EQ(tokens.error().kind, c.kind) << c.body.constData();
        EXPECT_TRUE(tokens.error().message.startsWith(QString::fromUtf8(c.text))) << tokens.error().message.toStdString();
    }
    // Without the client, nothing is asked.
    Fixture f;
    f.connector->saveClientSecret("  ");
    auto tokens = test::await(f.connector->requestTokens({{"grant_type", "refresh_token"}}));
    ASSERT_FALSE(tokens);
    EXPECT_TRUE(tokens.error().message.startsWith("Mivel doesn't have your Google Client ID and Client Secret."));
    EXPECT_TRUE(f.server.requests().isEmpty());
}

TEST(GmailTokens, ConcurrentCallersShareOneRenewal)
{
    Fixture f;
    f.connect("gmail", "old", "rt", -10);
    f.server.route("/token", [](const LoopbackServer::Request &) {
        return Script::complete(200, R"({"access_token":"fresh","expires_in":3600})").write({}, 100);
    });
    auto first = f.connector->accessToken("gmail");
    auto second = f.connector->accessToken("gmail");
    auto a = test::await(std::move(first));
    auto b = test::await(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, "fresh");
    EXPECT_EQ(*b, "fresh");
    EXPECT_EQ(f.requestsTo("/token").size(), 1);
    EXPECT_EQ(f.connector->savedTokens("gmail")->refresh, "rt");
    EXPECT_EQ(f.connector->savedTokens("gmail")->access, "fresh");
    // Valid now: no further request.
    EXPECT_EQ(test::await(f.connector->accessToken("gmail")).value(), "fresh");
    EXPECT_EQ(f.requestsTo("/token").size(), 1);
}

TEST(GmailTokens, ARefusedRenewalExpiresTheAccountOnce)
{
    Fixture f;
    f.settings.setValue("gmail.address", "me@example.org");
    f.connect("gmail", "old", "rt", -10);
    f.server.route("/token", [](const LoopbackServer::Request &) {
        return Script::complete(400, R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})");
    });
    auto first = test::await(f.connector->accessToken("gmail"));
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind, Failure::Kind::Expired);
    EXPECT_TRUE(f.connector->signInRefused("gmail"));
    EXPECT_EQ(f.connector->readableAccounts(), QStringList());
    EXPECT_EQ(f.connector->accountIDs(), QStringList{"gmail"});
    auto second = test::await(f.connector->accessToken("gmail"));
    EXPECT_EQ(second.error().kind, Failure::Kind::Expired);
    EXPECT_EQ(f.requestsTo("/token").size(), 1);
    f.connector->noteRenewalRefused("gmail", "rt");
    ASSERT_EQ(f.notices.size(), 1);
    EXPECT_EQ(f.notices[0].first, "Gmail sign-in expired");
    EXPECT_EQ(f.notices[0].second, "Connect me@example.org again in Mivel Settings → Mail to keep reading it.");
    EXPECT_EQ(logText().count("Google turned down the renewal"), 1);
    EXPECT_TRUE(logText().contains("token (refresh_token) → 400: invalid_grant Token has been expired or revoked."));

    // The refused token and the tokens are in the secret store, never in a file.
    ASSERT_TRUE(test::await(f.signIns.flush()));
    const QString item = f.secrets->items().value("Mivel Gmail/gmail");
    EXPECT_TRUE(item.contains("\"refused\":\"rt\"")) << item.toStdString();
    EXPECT_TRUE(item.contains("secret-1"));
    EXPECT_FALSE(QFile::exists(f.signIns.fileOf("gmail")));
}

TEST(GmailTokens, TemporaryRenewalFailuresRestBeforeAskingAgain)
{
    Fixture f;
    f.connect("gmail", "old", "rt", -10);
    f.server.route("/token", [](const LoopbackServer::Request &) { return Script::complete(503, "busy", "text/plain"); });
    for (int i = 0; i < 3; ++i) {
        auto token = test::await(f.connector->accessToken("gmail"));
        ASSERT_FALSE(token);
        EXPECT_EQ(token.error().message, "Google couldn't renew the Gmail sign-in just now (error 503). Mivel tries again later.");
    }
    EXPECT_EQ(f.requestsTo("/token").size(), 1);
    EXPECT_FALSE(f.connector->signInRefused("gmail"));
    EXPECT_EQ(f.connector->savedTokens("gmail")->refresh, "rt"); // the tokens are kept

    Fixture g; // once the rest is over, the next call asks again
    g.connector->setTiming({std::chrono::milliseconds(100), std::chrono::seconds(1), std::chrono::milliseconds(1),
                            std::chrono::milliseconds(1)});
    g.connect("gmail", "old", "rt", -10);
    int calls = 0;
    g.server.route("/token", [&calls](const LoopbackServer::Request &) {
        return ++calls == 1 ? Script::complete(500, "{}") : Script::complete(200, R"({"access_token":"ok"})");
    });
    EXPECT_FALSE(test::await(g.connector->accessToken("gmail")));
    QTest::qWait(150);
    EXPECT_EQ(test::await(g.connector->accessToken("gmail")).value(), "ok");
}

TEST(GmailTokens, AccountLists)
{
    Fixture f;
    f.settings.setValue(kAccountsKey, QVariantList{"gmail-2", "gmail-3", "../x", "gmail-4"});
    f.connect("gmail", "a", "r1", 600);
    f.connect("gmail-3", "b", "r3", 600);
    f.connect("gmail-4", "c", std::nullopt, 600);
    f.settings.setValue("gmail-2.address", "two@x.org"); // listed, but no tokens
    f.settings.setValue("gmail-3.address", "three@x.org");
    EXPECT_EQ(f.connector->accountIDs(), (QStringList{"gmail", "gmail-3", "gmail-4"}));
    EXPECT_EQ(f.connector->connectedAddresses(), QStringList{"three@x.org"});
    SignIn refused = f.signIns.record("gmail-3");
    refused.refused = "r3";
    f.signIns.save("gmail-3", refused);
    EXPECT_EQ(f.connector->readableAccounts(), (QStringList{"gmail", "gmail-4"}));
}

TEST(GmailTokens, SignInsSurviveARestartThroughTheSecretStore)
{
    Fixture f;
    f.connect("gmail-2", "a", "r", 600);
    SignIn record = f.signIns.record("gmail-2");
    record.imported = true;
    f.signIns.save("gmail-2", record);
    ASSERT_TRUE(test::await(f.signIns.flush()));
    QFile file(f.signIns.fileOf("gmail-2"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), R"({"imported":true})");
    EXPECT_EQ(file.permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);

    SignInStore again(f.secrets, f.folder.path());
    test::await(again.load({"gmail", "gmail-2"}));
    EXPECT_EQ(again.record("gmail-2"), f.signIns.record("gmail-2"));
    EXPECT_EQ(again.record("gmail").secret, "secret-1");
    EXPECT_EQ(decodeTokens(*again.record("gmail-2").tokens)->access, "a");
}

TEST(GmailTokens, TokensJsonUsesSecondsSince2001)
{
    const Tokens tokens{"a", std::nullopt, QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC)};
    EXPECT_EQ(encodeTokens(tokens), R"({"access":"a","expires":60})");
    EXPECT_EQ(decodeTokens(R"({"access":"a","expires":60})"), tokens);
    EXPECT_FALSE(decodeTokens(R"({"access":"a"})"));
    EXPECT_FALSE(decodeTokens(R"({"access":"a","expires":1,"refresh":3})"));
}

TEST(GmailClient, RequestsCarryTheTokenAndRenewOnceAfter401)
{
    Fixture f;
    f.connect("gmail-2", "stale", "rt", 600);
    f.server.route("/token", [](const LoopbackServer::Request &r) {
        EXPECT_TRUE(r.body.contains("refresh_token=rt"));
        return Script::complete(200, R"({"access_token":"fresh","expires_in":3600})");
    });
    f.server.route("/gmail/v1/users/me/profile", [](const LoopbackServer::Request &r) {
        if (r.header("authorization") != "Bearer fresh")
            return Script::complete(401, R"({"error":{"code":401,"message":"Invalid Credentials","status":"UNAUTHENTICATED"}})");
        EXPECT_EQ(r.header("accept"), "application/json");
        return Script::complete(200, R"({"emailAddress":"two@x.org","messagesTotal":3,"threadsTotal":2,"historyId":"99"})");
    });
    auto profile = test::await(f.connector->readProfile("gmail-2"));
    ASSERT_TRUE(profile) << profile.error().message.toStdString();
    EXPECT_EQ(profile->emailAddress, "two@x.org");
    EXPECT_EQ(profile->historyId, "99");
    EXPECT_EQ(f.connector->savedTokens("gmail-2")->access, "fresh");

    // A second 401 after the renewal is the sign-in text, logged once.
    f.server.route("/gmail/v1/users/me/profile", [](const LoopbackServer::Request &) {
        return Script::complete(401, R"({"error":{"code":401,"message":"Invalid Credentials","status":"UNAUTHENTICATED"}})");
    });
    f.connect("gmail-2", "stale", "rt", 600);
    auto refused = test::await(f.connector->readProfile("gmail-2"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Google didn't accept the Gmail sign-in. Connect Gmail again in Settings → Mail.");
    EXPECT_EQ(logText().count("/profile → 401: UNAUTHENTICATED Invalid Credentials"), 1);
}

TEST(GmailClient, SlowDownsAreRepeatedTwiceThenFail)
{
    struct Case {
        int status;
        QByteArray body;
        int sends;
    };
    const Case cases[] = {
        {429, R"({"error":{"code":429,"message":"Too many","status":"RESOURCE_EXHAUSTED"}})", 3},
        {403, R"({"error":{"code":403,"message":"x","errors":[{"reason":"userRateLimitExceeded"}]}})", 3},
        {403, R"({"error":{"code":403,"message":"x","errors":[{"reason":"forbidden"}]}})", 1},
        {503, "<html>unavailable</html>", 3},
        {501, "{}", 1},
        {204, "", 1},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.connect("gmail", "at", "rt", 600);
        f.server.setHandler([&c](const LoopbackServer::Request &) { return Script::complete(c.status, c.body); });
        QElapsedTimer timer;
        timer.start();
        auto body = test::await(f.connector->request("gmail", "/messages/abc?format=full", std::chrono::seconds(30)));
        ASSERT_FALSE(body);
        EXPECT_EQ(f.server.requests().size(), c.sends) << c.status;
        if (c.sends == 3)
            EXPECT_GE(timer.elapsed(), 190); // 50 ms, then 150 ms
        EXPECT_EQ(logText().count("/messages/abc → " + QString::number(c.status) + ": "), 1) << c.status;
        EXPECT_FALSE(logText().contains("format=full"));
        QFile::remove(logFile());
    }
}

TEST(GmailClient, SearchPagesDeduplicatesAndKeepsSixInFlight)
{
    Fixture f;
    f.connect("gmail", "at", "rt", 600);
    int inFlight = 0;
    int most = 0;
    f.server.setHandler([&](const LoopbackServer::Request &r) {
        const QString path = QString::fromUtf8(r.path());
        if (path == "/gmail/v1/users/me/messages") {
            const QUrlQuery query(QUrl::fromEncoded("http://x" + r.target));
            EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded), "from:a b");
            QJsonArray ids;
            const bool second = query.hasQueryItem("pageToken");
            for (int i = second ? 40 : 0; i < (second ? 80 : 50); ++i)
                ids.append(QJsonObject{{"id", QString("m%1").arg(i)}, {"threadId", "t"}});
            QJsonObject page{{"messages", ids}, {"resultSizeEstimate", 80}};
            if (!second)
                page.insert("nextPageToken", "p2");
            return Script::complete(200, jsonBytes(page));
        }
        const QString id = path.section('/', -1);
        if (id == "m7")
            return Script::complete(404, R"({"error":{"code":404,"message":"Requested entity was not found."}})");
        ++inFlight;
        most = std::max(most, inFlight);
        QTimer::singleShot(20, [&inFlight] { --inFlight; });
        const QByteArray body = metadataMessage(id);
        return Script::raw().write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                       + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body,
                                   20);
    });
    auto headers = test::await(f.connector->search("gmail", "from:a b", 60));
    ASSERT_TRUE(headers) << headers.error().message.toStdString();
    ASSERT_EQ(headers->size(), 59); // 60 ids, one gone
    EXPECT_EQ(headers->value(0).subject, "Subject m0");
    EXPECT_EQ(headers->value(7).subject, "Subject m8");
    EXPECT_LE(f.connector->mostHeaderFetchesInFlight(), 6);
    EXPECT_LE(most, 6);
    EXPECT_GE(most, 2); // they do run side by side
    const auto lists = f.requestsTo("/gmail/v1/users/me/messages");
    ASSERT_EQ(lists.size(), 2);
    EXPECT_TRUE(lists[0].target.contains("maxResults=60"));
    EXPECT_TRUE(lists[1].target.contains("maxResults=10&pageToken=p2")); // only what is missing
    EXPECT_TRUE(f.server.requests().last().target.contains(
        "?format=metadata&metadataHeaders=Subject&metadataHeaders=From&metadataHeaders=Date&metadataHeaders=Message-ID"));
}

TEST(GmailClient, SearchLimitsAndFailures)
{
    Fixture f;
    f.connect("gmail", "at", "rt", 600);
    f.server.setHandler([](const LoopbackServer::Request &r) {
        if (r.path().endsWith("/messages"))
            return Script::complete(200, R"({"resultSizeEstimate":0})");
        return Script::complete(500, "{}");
    });
    EXPECT_TRUE(test::await(f.connector->search("gmail", "x", 0))->isEmpty());
    EXPECT_TRUE(f.server.requests()[0].target.contains("maxResults=1"));
    EXPECT_TRUE(test::await(f.connector->search("gmail", "x", 1000))->isEmpty());
    EXPECT_TRUE(f.server.requests()[1].target.contains("maxResults=500"));
    EXPECT_EQ(f.server.requests().size(), 2);

    // One message failing three times fails the whole search.
    f.server.setHandler([](const LoopbackServer::Request &r) {
        if (r.path().endsWith("/messages"))
            return Script::complete(200, R"({"messages":[{"id":"a"},{"id":"b"}]})");
        if (r.path().endsWith("/b"))
            return Script::complete(500, "{}");
        return Script::complete(200, metadataMessage("a"));
    });
    auto failed = test::await(f.connector->search("gmail", "x", 5));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message.startsWith("Gmail said (500)"));
}

TEST(GmailClient, MessagesAttachmentsAndAuthenticationResults)
{
    Fixture f;
    f.connect("gmail", "at", "rt", 600);
    f.server.setHandler([](const LoopbackServer::Request &r) {
        if (r.path().endsWith("/attachments/ANG_x-1"))
            return Script::complete(200, R"({"size":3})");
        if (r.path().contains("/gone"))
            return Script::complete(404, "{}");
        if (r.target.contains("/m?format=metadata&metadataHeaders=Authentication-Results"))
            return Script::complete(200, R"({"id":"m","payload":{"headers":[{"name":"Authentication-Results","value":"mx.google.com; dkim=pass"},{"name":"x"},{"name":"Authentication-Results","value":"b"}]}})");
        return Script::complete(200, R"({"id":"m"})");
    });
    EXPECT_EQ(test::await(f.connector->fetchAttachment("gmail", "m", "ANG_x-1")).value(), "");
    auto gone = test::await(f.connector->fetchMessage("gmail", "gone"));
    EXPECT_EQ(gone.error().message, "That email isn't in Gmail anymore.");
    EXPECT_EQ(test::await(f.connector->fetchAttachment("gmail", "gone", "a")).error().kind, Failure::Kind::NotFound);
    EXPECT_EQ(test::await(f.connector->authenticationResults("gmail", "m")).value(),
              "Authentication-Results: mx.google.com; dkim=pass\nAuthentication-Results: b");
    EXPECT_EQ(test::await(f.connector->authenticationResults("gmail", "nopayload")).value(), "");
    const qsizetype before = f.server.requests().size();
    for (const char *bad : {"", "..", "a/b"})
        EXPECT_EQ(test::await(f.connector->fetchMessage("gmail", bad)).error().message, "That isn't a Gmail message.");
    EXPECT_EQ(f.server.requests().size(), before); // refused before any request
    EXPECT_FALSE(logText().contains("/gone")); // a 404 is not logged
}

TEST(GmailClient, NotConnected)
{
    Fixture f;
    auto body = test::await(f.connector->request("gmail", "/profile", std::chrono::seconds(30)));
    EXPECT_EQ(body.error().message, "Gmail isn't connected. Connect it in Mivel Settings → Mail.");
    f.connect("gmail", "a", std::nullopt, -5);
    body = test::await(f.connector->request("gmail", "/profile", std::chrono::seconds(30)));
    EXPECT_EQ(body.error().message, "Gmail needs connecting again (Settings → Mail).");
    EXPECT_FALSE(f.connector->savedTokens("gmail"));
    EXPECT_TRUE(f.server.requests().isEmpty());
}

namespace {

QJsonObject threadMessageJson(const QString &id, const QString &date, const QJsonArray &labels, const QString &listHeader)
{
    QJsonArray headers{QJsonObject{{"name", "From"}, {"value", "Ann <ann@x.org>"}},
                       QJsonObject{{"name", "Subject"}, {"value", "About " + id}}};
    if (!listHeader.isEmpty())
        headers.append(QJsonObject{{"name", listHeader}, {"value", "<list.x.org>"}});
    QJsonObject m{{"id", id}, {"labelIds", labels}, {"payload", QJsonObject{{"headers", headers}}}};
    if (!date.isEmpty())
        m.insert("internalDate", date);
    return m;
}

QString b64url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

TEST(GmailThreads, RecentThreadsTakeDistinctThreadsInListingOrder)
{
    Fixture f;
    f.connect("gmail-2", "at", "rt", 600);
    f.server.setHandler([](const LoopbackServer::Request &r) {
        if (r.path().endsWith("/messages")) {
            QJsonArray ids;
            for (int i = 0; i < 100; ++i) {
                QJsonObject ref{{"id", QString("m%1").arg(i)}};
                if (i % 7 != 3)
                    ref.insert("threadId", QString("t%1").arg(i % 40));
                ids.append(ref);
            }
            return Script::complete(200, jsonBytes({{"messages", ids}}));
        }
        const QString thread = QString::fromUtf8(r.path()).section('/', -1);
        if (thread == "t2")
            return Script::complete(500, "{}");
        return Script::complete(200, jsonBytes({{"id", thread}, {"messages", QJsonArray{
            threadMessageJson("b", "1700000005000", QJsonArray{"SENT"}, ""),
            threadMessageJson("a", "", QJsonArray{"INBOX"}, "LIST-ID"),
            threadMessageJson("c", "1700000001000", QJsonArray{}, ""),
        }}}));
    });
    auto threads = test::await(f.connector->recentThreads("gmail-2", 14, 25));
    ASSERT_TRUE(threads) << threads.error().message.toStdString();
    EXPECT_EQ(threads->size(), 24); // 25 distinct threads, t2 left out
    const auto list = f.requestsTo("/gmail/v1/users/me/messages");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(QUrlQuery(QUrl::fromEncoded("http://x" + list[0].target)).queryItemValue("q", QUrl::FullyDecoded),
              "in:inbox newer_than:14d -category:promotions -category:social -category:updates -category:forums -from:me");
    QStringList fetched;
    for (const auto &r : f.server.requests())
        if (r.path().contains("/threads/"))
            fetched.push_back(QString::fromUtf8(r.path()).section('/', -1));
    fetched.removeDuplicates();
    EXPECT_EQ(fetched.size(), 25);
    const QList<ThreadMessage> first = threads->value(0);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0].id, "gmail-2/a"); // no date: the distant past sorts first
    EXPECT_TRUE(first[0].mailingList);
    EXPECT_EQ(first[1].id, "gmail-2/c");
    EXPECT_EQ(first[2].id, "gmail-2/b");
    EXPECT_TRUE(first[2].sent);
    EXPECT_FALSE(first[1].sent);
    EXPECT_EQ(first[2].from, "Ann <ann@x.org>");
}

TEST(GmailFiles, AttachmentsAreChosenFetchedNamedAndSniffed)
{
    Fixture f;
    f.connect("gmail", "at", "rt", 600);
    const QByteArray pdf = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n";
    auto part = [](const QString &type, const QString &name, const QJsonObject &body) {
        QJsonObject p{{"partId", "1"}, {"body", body}, {"headers", QJsonArray{}}};
        if (!type.isEmpty())
            p.insert("mimeType", type);
        p.insert("filename", name);
        return p;
    };
    QJsonArray parts{
        QJsonObject{{"mimeType", "text/plain"}, {"filename", ""}, {"body", QJsonObject{{"size", 2}, {"data", b64url("hi")}}}},
        part("application/PDF", "../../etc/=?utf-8?q?r=C3=A9sum=C3=A9?=.pdf", QJsonObject{{"size", pdf.size()}, {"attachmentId", "A1"}}),
        part("text/csv", "gone.csv", QJsonObject{{"size", 5}, {"attachmentId", "A2"}}),
        part("application/pdf", "", QJsonObject{{"size", pdf.size()}, {"data", b64url(pdf)}}),
        part("", "data.csv", QJsonObject{{"size", 3}, {"data", b64url("a,b")}}),
        part("text/plain", "fake.csv", QJsonObject{{"size", pdf.size()}, {"data", b64url(pdf)}}), // a PDF in disguise
        part("application/pdf", "big.pdf", QJsonObject{{"size", 2000}, {"attachmentId", "A3"}}),
        part("application/pdf", "empty.pdf", QJsonObject{{"size", 0}, {"data", ""}}),
        part("application/pdf", "7.pdf", QJsonObject{{"size", 3}, {"attachmentId", "A7"}}),
        part("application/pdf", "8.pdf", QJsonObject{{"size", 3}, {"attachmentId", "A8"}}),
    };
    f.server.setHandler([&](const LoopbackServer::Request &r) {
        if (r.path().endsWith("/attachments/A1"))
            return Script::complete(200, jsonBytes({{"size", pdf.size()}, {"data", b64url(pdf)}}));
        if (r.path().endsWith("/attachments/A2"))
            return Script::complete(404, "{}");
        if (r.path().contains("/attachments/"))
            return Script::complete(200, jsonBytes({{"data", b64url("xyz")}}));
        return Script::complete(200, jsonBytes({{"id", "m1"}, {"payload", QJsonObject{{"mimeType", "multipart/mixed"}, {"parts", parts}}}}));
    });
    auto files = test::await(f.connector->fetchFiles("gmail", "m1", {" .PDF", "csv"}, 1000));
    ASSERT_TRUE(files) << files.error().message.toStdString();
    QStringList names;
    for (const File &file : *files)
        names.push_back(file.name);
    // Candidates: the first six matching parts (big.pdf is over the limit by its announced size);
    // gone.csv answers 404 and empty.pdf is empty; 7.pdf and 8.pdf are never asked for.
    EXPECT_EQ(names, (QStringList{QString::fromUtf8("etc_résumé.pdf"), "attachment.pdf", "data.csv", "fake.csv"}));
    EXPECT_EQ(files->value(0).claimedType, "application/PDF");
    EXPECT_EQ(files->value(0).data, pdf);
    EXPECT_EQ(files->value(2).mimeType, "application/octet-stream");
    EXPECT_EQ(files->value(3).claimedType, "text/plain");
    EXPECT_EQ(files->value(3).mimeType, "application/pdf");
    for (const auto &r : f.server.requests()) {
        EXPECT_FALSE(r.path().endsWith("/A7"));
        EXPECT_FALSE(r.path().endsWith("/A3"));
    }
    for (const File &file : *files) {
        EXPECT_FALSE(file.name.contains('/'));
        EXPECT_FALSE(file.name.startsWith('.'));
    }
}

TEST(GmailFiles, FileNames)
{
    const QList<std::pair<QString, QString>> cases = {
        {"..", "attachment.pdf"},
        {"a/b\\c.pdf", "a_b_c.pdf"},
        {QString("x") + QChar(0) + "y.pdf", "x_y.pdf"},
        {"  .hidden.pdf ", "hidden.pdf"},
        {"line\nbreak.pdf", "line_break.pdf"},
        {QString(300, 'n') + ".pdf", QString(196, 'n') + ".pdf"},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(safeFileName(name, "application/pdf"), safe) << name.toStdString();
    EXPECT_EQ(safeFileName("", "application/x-unknown-thing"), "attachment.bin");
}

#include "mail/gmail/gmailrouting.h"

namespace {

struct Queue : ReadingQueue {
    QStringList keys;
    void add(const QList<MailHeader> &headers) override
    {
        for (const MailHeader &h : headers)
            if (!keys.contains(h.messageKey()))
                keys.push_back(h.messageKey());
    }
};

} // namespace

TEST(GmailRouting, ReferencesRunAgainstTheirAccount)
{
    Fixture f;
    f.connect("gmail-2", "two", "r2", 600);
    f.connect("gmail", "one", "r1", 600);
    f.server.setHandler([](const LoopbackServer::Request &r) {
        return Script::complete(200, jsonBytes({{"id", QString::fromUtf8(r.path()).section('/', -1)},
                                                {"who", QString::fromUtf8(r.header("authorization"))}}));
    });
    std::function<QCoro::Task<Result<QString>>(QString, QString)> who = [&f](QString account, QString id) -> QCoro::Task<Result<QString>> {
        return [](Connector *c, QString account, QString id) -> QCoro::Task<Result<QString>> {
            auto m = co_await c->fetchMessage(account, id);
            if (!m)
                co_return std::unexpected(m.error());
            co_return account + ":" + m->id;
        }(f.connector.get(), account, id);
    };
    EXPECT_EQ(test::await(withAccount<QString>("gmail-2/abc", who)).value(), "gmail-2:abc");
    EXPECT_EQ(f.server.requests().last().header("authorization"), "Bearer two");
    EXPECT_EQ(test::await(withAccount<QString>("abc", who)).value(), "gmail:abc");
    EXPECT_EQ(f.server.requests().last().header("authorization"), "Bearer one");
    // Two slashes: the second stays in the id, which no Gmail path takes.
    EXPECT_EQ(test::await(withAccount<QString>("gmail-2/a/b", who)).error().message, "That isn't a Gmail message.");
}

TEST(GmailRouting, QueueingSearchesRecentMailAndOneWeek)
{
    EXPECT_EQ(weekQuery(0), "newer_than:7d older_than:0d -in:spam -in:trash -in:drafts");
    EXPECT_EQ(weekQuery(17), "newer_than:126d older_than:119d -in:spam -in:trash -in:drafts");
    EXPECT_FALSE(weekQuery(18));
    Fixture f;
    f.connect("gmail", "at", "rt", 600);
    f.server.setHandler([](const LoopbackServer::Request &r) {
        if (r.path().endsWith("/messages")) {
            if (r.target.contains("older_than"))
                return Script::complete(200, R"({"messages":[{"id":"b"},{"id":"c"}]})");
            return Script::complete(200, R"({"messages":[{"id":"a"},{"id":"b"}]})");
        }
        return Script::complete(200, metadataMessage(QString::fromUtf8(r.path()).section('/', -1)));
    });
    Queue queue;
    test::await(queueGmail(f.connector.get(), "gmail", &queue, 18));
    EXPECT_EQ(queue.keys, (QStringList{"gmail:a", "gmail:b"}));
    test::await(queueGmail(f.connector.get(), "gmail", &queue, 0));
    EXPECT_EQ(queue.keys, (QStringList{"gmail:a", "gmail:b", "gmail:c"}));
    // A failed search adds nothing and the second still runs.
    f.server.setHandler([](const LoopbackServer::Request &r) {
        if (r.target.contains("older_than"))
            return Script::complete(200, R"({"messages":[{"id":"d"}]})");
        if (r.path().endsWith("/messages"))
            return Script::complete(400, "{}");
        return Script::complete(200, metadataMessage("d"));
    });
    test::await(queueGmail(f.connector.get(), "gmail", &queue, 1));
    EXPECT_EQ(queue.keys.last(), "gmail:d");
}

namespace {

struct Marks : MailQueue {
    std::map<QString, QString> marks;
    bool contains(const QString &) override { return false; }
    void add(const QueuedMail &) override {}
    std::optional<QString> mark(const QString &name) override
    {
        const auto it = marks.find(name);
        return it == marks.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    void setMark(const QString &name, const QString &value) override { marks[name] = value; }
    int waitingBefore(const QDateTime &, int) override { return 0; }
};

QString searchOf(const LoopbackServer::Request &r)
{
    return QUrlQuery(QUrl(QString::fromUtf8(r.target)).query()).queryItemValue("q", QUrl::FullyDecoded);
}

// The searches sent after the first `from` requests.
QStringList searchesSent(const LoopbackServer &server, qsizetype from)
{
    QStringList searches;
    const auto &requests = server.requests();
    for (qsizetype i = from; i < requests.size(); ++i)
        if (requests[i].path().endsWith("/messages"))
            searches << searchOf(requests[i]);
    return searches;
}

} // namespace

TEST(GmailRouting, GapQueriesCoverEveryDaySinceTheLastWalk)
{
    const QDateTime now = QDateTime::fromString("2026-03-20T12:00:00Z", Qt::ISODate);
    const qint64 end = now.toSecsSinceEpoch();
    const qint64 day = 86400;
    EXPECT_TRUE(gapQueries(now.addDays(-3), now).isEmpty());
    EXPECT_TRUE(gapQueries(QDateTime(), now).isEmpty());
    struct Case {
        int daysOffline;
        int windows;
        qint64 from;
    };
    const QList<Case> cases = {
        {4, 1, end - 5 * day},
        {10, 2, end - 11 * day},
        {30, 5, end - 31 * day},
        // Farther back than the reading window: the 120 days it reads.
        {400, 18, end - 120 * day},
    };
    for (const Case &c : cases) {
        const QStringList queries = gapQueries(now.addDays(-c.daysOffline), now);
        ASSERT_EQ(queries.size(), c.windows) << c.daysOffline;
        // Windows follow each other without a hole; the last is open at its end.
        qint64 expected = c.from;
        for (int i = 0; i < queries.size(); ++i) {
            const QString &q = queries[i];
            EXPECT_TRUE(q.startsWith(QString("after:%1 ").arg(expected))) << q.toStdString();
            EXPECT_TRUE(q.endsWith("-in:spam -in:trash -in:drafts")) << q.toStdString();
            if (i + 1 < queries.size()) {
                expected = std::min(expected + 7 * day, end);
                EXPECT_TRUE(q.contains(QString("before:%1 ").arg(expected))) << q.toStdString();
            } else {
                EXPECT_FALSE(q.contains("before:")) << q.toStdString();
            }
        }
    }
}

TEST(GmailRouting, AWalkAfterDaysOfflineSearchesTheWholeGapAndAFailedWeekComesAgain)
{
    Fixture f;
    f.connect("gmail", "at", "rt", 600);
    QDateTime now = QDateTime::fromString("2026-03-20T12:00:00Z", Qt::ISODate);
    bool failWeeks = false;
    bool failRecent = false;
    f.server.setHandler([&](const LoopbackServer::Request &r) {
        if (r.path().endsWith("/messages")) {
            const QString q = searchOf(r);
            if ((failWeeks && q.contains("older_than")) || (failRecent && !q.contains("older_than")))
                return Script::complete(400, "{}");
            return Script::complete(200, R"({"messages":[]})");
        }
        return Script::complete(200, metadataMessage("x"));
    });
    Queue found;
    Marks marks;
    GmailConnection connection(*f.connector, f.settings, found, [&now] { return now; });
    qsizetype from = 0;

    // The first walk: the last three days and week 0.
    test::await(connection.lookBack(marks));
    EXPECT_EQ(searchesSent(f.server, from), (QStringList{recentQuery(), *weekQuery(0)}));
    EXPECT_EQ(GmailConnection::week(marks), 1);
    EXPECT_EQ(GmailConnection::lastWalk(marks, "gmail"), now);

    // Ten days offline, and the week's search fails: the gap is walked, the week stays.
    const QDateTime walked = now;
    now = now.addDays(10);
    failWeeks = true;
    from = f.server.requests().size();
    test::await(connection.lookBack(marks));
    QStringList expected = gapQueries(walked, now);
    ASSERT_EQ(expected.size(), 2);
    expected << *weekQuery(1);
    EXPECT_EQ(searchesSent(f.server, from), expected);
    EXPECT_EQ(GmailConnection::week(marks), 1);
    EXPECT_EQ(GmailConnection::lastWalk(marks, "gmail"), now);

    // The recent search fails: the week moves on, the next walk starts from the last good one.
    const QDateTime good = now;
    now = now.addDays(2);
    failWeeks = false;
    failRecent = true;
    from = f.server.requests().size();
    test::await(connection.lookBack(marks));
    EXPECT_EQ(searchesSent(f.server, from), (QStringList{recentQuery(), *weekQuery(1)}));
    EXPECT_EQ(GmailConnection::week(marks), 2);
    EXPECT_EQ(GmailConnection::lastWalk(marks, "gmail"), good);

    now = now.addDays(3);
    failRecent = false;
    from = f.server.requests().size();
    test::await(connection.lookBack(marks));
    expected = gapQueries(good, now);
    ASSERT_EQ(expected.size(), 1);
    expected << *weekQuery(2);
    EXPECT_EQ(searchesSent(f.server, from), expected);
    EXPECT_EQ(GmailConnection::week(marks), 3);
    EXPECT_EQ(GmailConnection::lastWalk(marks, "gmail"), now);
}

TEST(GmailClient, ReadingAMessageFetchesDetachedTextFirst)
{
    Fixture f;
    f.connect("gmail", "at", "rt", 600);
    const QString longText = QString(30000, u'x');
    QJsonArray parts;
    for (int i = 0; i < 4; ++i)
        parts.append(QJsonObject{{"mimeType", "text/plain"}, {"filename", ""},
                                 {"headers", QJsonArray{QJsonObject{{"name", "Content-Type"}, {"value", "text/plain; charset=\"windows-1252\""}}}},
                                 {"body", QJsonObject{{"size", 10}, {"attachmentId", QString("T%1").arg(i)}}}});
    f.server.setHandler([&](const LoopbackServer::Request &r) {
        if (r.path().contains("/attachments/T"))
            return Script::complete(200, jsonBytes({{"data", b64url("part \x93" + r.path().right(1) + "\x94")}}));
        if (r.path().endsWith("/long"))
            return Script::complete(200, jsonBytes({{"id", "long"}, {"payload", QJsonObject{{"mimeType", "text/plain"},
                {"body", QJsonObject{{"data", b64url(longText.toUtf8())}}}}}}));
        if (r.path().endsWith("/none"))
            return Script::complete(200, R"({"id":"none"})");
        return Script::complete(200, jsonBytes({{"id", "m"}, {"payload", QJsonObject{{"mimeType", "multipart/mixed"}, {"parts", parts}}}}));
    });
    EXPECT_EQ(test::await(f.connector->readMessage("gmail", "m", true)).value(),
              QString::fromUtf8("part “0”\n\npart “1”\n\npart “2”"));
    for (const auto &r : f.server.requests())
        EXPECT_FALSE(r.path().endsWith("/T3")); // a fourth stays unfetched
    EXPECT_EQ(test::await(f.connector->readMessage("gmail", "long", false))->size(), 20000);
    EXPECT_EQ(test::await(f.connector->readMessage("gmail", "long", true))->size(), 30000);
    EXPECT_EQ(test::await(f.connector->readMessage("gmail", "none", true)).value(), "");
}

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(MIVEL_GMAIL_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The fixtures are type-checked against Google's Gmail API types (mail.gmail.types).
TEST(GmailClient, GoogleShapedAnswers)
{
    Fixture f;
    f.connect("gmail", "at", "rt", 600);
    f.server.setHandler([](const LoopbackServer::Request &r) {
        const QByteArray path = r.path();
        if (path.endsWith("/messages"))
            return Script::complete(200, r.target.contains("pageToken") ? R"({"resultSizeEstimate":0})" : fixture("list-page.json"));
        if (path.contains("/attachments/"))
            return Script::complete(200, fixture("attachment.json"));
        if (path.contains("/threads/"))
            return Script::complete(200, fixture("thread.json"));
        if (path.endsWith("/profile"))
            return Script::complete(200, fixture("profile.json"));
        if (r.target.contains("format=metadata"))
            return Script::complete(200, fixture("message-metadata.json"));
        return Script::complete(200, fixture("message-full.json"));
    });
    auto headers = test::await(f.connector->search("gmail", "in:inbox", 5));
    ASSERT_TRUE(headers) << headers.error().message.toStdString();
    ASSERT_EQ(headers->size(), 1);
    EXPECT_EQ(headers->value(0).subject, QString::fromUtf8("Your order has shipped ✅"));
    EXPECT_EQ(headers->value(0).sender, QString::fromUtf8("Shop – Orders <orders@shop.example>"));
    EXPECT_EQ(headers->value(0).messageID, "order-123@shop.example");
    EXPECT_EQ(test::await(f.connector->readMessage("gmail", "18c2f0a1b2c3d4e5", true)).value(),
              "Your order #123 shipped.");
    auto files = test::await(f.connector->fetchFiles("gmail", "18c2f0a1b2c3d4e5", {"pdf"}, 15'000'000));
    ASSERT_TRUE(files && files->size() == 1);
    EXPECT_EQ(files->value(0).name, "invoice-123.pdf");
    EXPECT_EQ(files->value(0).mimeType, "application/pdf");
    EXPECT_TRUE(files->value(0).data.startsWith("%PDF-1.4"));
    auto threads = test::await(f.connector->recentThreads("gmail", 14, 25));
    ASSERT_TRUE(threads && threads->size() == 1);
    EXPECT_EQ(threads->value(0).value(0).date.toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(test::await(f.connector->readProfile("gmail"))->emailAddress, "me@example.org");
}

TEST(GmailClient, A401AfterAnotherRenewalLeavesTheRecordAlone)
{
    Fixture f;
    f.connect("gmail", "old", "rt", 600);
    int calls = 0;
    f.server.route("/gmail/v1/users/me/profile", [&](const LoopbackServer::Request &r) {
        if (++calls == 1) {
            // Meanwhile another call renewed the token.
            f.connect("gmail", "renewed", "rt", 600);
            return Script::complete(401, "{}");
        }
        EXPECT_EQ(r.header("authorization"), "Bearer renewed");
        return Script::complete(200, R"({"emailAddress":"a@b.c","historyId":"1"})");
    });
    auto profile = test::await(f.connector->readProfile("gmail"));
    ASSERT_TRUE(profile) << profile.error().message.toStdString();
    EXPECT_EQ(f.connector->savedTokens("gmail")->access, "renewed");
    EXPECT_GT(f.connector->savedTokens("gmail")->expires, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(f.requestsTo("/token").isEmpty());
}
