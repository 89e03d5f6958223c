// The routing's sender check bound to the real Gmail connector, against a loopback fake of the
// Gmail API that answers each account (told apart by its access token) with the
// Authentication-Results its messages carry.

#include "mail/understanding/routingwiring.h"
#include "mail/understanding/readingstore.h"

#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailkeys.h"
#include "mail/gmail/gmailsignins.h"

#include "app/settingsstore.h"
#include "platform/memorysecretstore.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "gmailtestaccounts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QDateTime kNow(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC);

QByteArray metadata(const QString &id, const QStringList &results)
{
    QJsonArray headers;
    for (const QString &value : results)
        headers.append(QJsonObject{{"name", "Authentication-Results"}, {"value", value}});
    return QJsonDocument(QJsonObject{{"id", id}, {"threadId", id}, {"payload", QJsonObject{{"headers", headers}}}})
        .toJson(QJsonDocument::Compact);
}

struct Google : test::TwoGmailAccounts {
    Google() : TwoGmailAccounts(QStringLiteral("routinggmail")) {}
};

} // namespace

TEST(RoutingWithGmail, OnlyGooglesOwnResultsForTheMailsOwnAccountVouch)
{
    Google g;
    QStringList asked;
    g.server.setHandler([&](const LoopbackServer::Request &r) {
        const bool two = r.header("authorization") == "Bearer token-two";
        const QString path = QString::fromUtf8(r.path());
        const QString id = path.section('?', 0, 0).section('/', -1);
        asked.append((two ? s("gmail-2/") : s("gmail/")) + id);
        if (!two && id == "pay1") // the first account's message of that id was signed by someone else
            return Script::complete(200, metadata(id, {s("mx.google.com; dkim=pass header.i=@evil.example header.s=s1")}));
        if (id == "pay1")
            return Script::complete(200, metadata(id, {s("mx.google.com; dkim=pass header.i=@bank.example header.s=s1")}));
        if (id == "forged") // only the sender's own server says it passed
            return Script::complete(200, metadata(id, {s("mail.bank.example; dkim=pass header.i=@bank.example")}));
        if (id == "gone")
            return Script::complete(404, R"({"error":{"code":404,"message":"Not Found"}})");
        return Script::complete(200, metadata(id, {}));
    });

    test::TempFolder folder;
    ReadingStore store(folder.path() + "/understanding.sqlite");
    MailRouting routing(store, g.settings, routingSenderCheck(nullptr, g.connector.get(), {}, false));

    struct Case {
        const char *reference;
        std::optional<QString> verified;
    };
    const QList<Case> cases{
        {"gmail-2/pay1", s("bank.example")}, // asked of its own account
        {"pay1", std::nullopt},              // the first account's message of the same id
        {"gmail-2/forged", std::nullopt},
        {"gmail-2/gone", std::nullopt},
    };
    for (const Case &c : cases) {
        asked.clear();
        MailItem item;
        item.header.ref = MailHeader::Gmail{s(c.reference)};
        item.header.messageID = s("<p@bank.example>");
        item.header.sender = s("Bank <billing@bank.example>");
        item.header.received = kNow;
        MailSense::Reading payment;
        payment.kind = s("payment");
        payment.summary = s("Card payment");
        const auto prepared = test::await(routing.prepareReadings({payment}, item, kNow));
        ASSERT_EQ(prepared.size(), 1);
        EXPECT_EQ(prepared.first().verifiedFrom, c.verified) << c.reference;
        const QString reference = s(c.reference);
        EXPECT_EQ(asked, QStringList{reference.contains('/') ? reference : s("gmail/") + reference}) << c.reference;
    }

    // Local mail is never verified while no provider's authserv-id is trusted for it.
    MailItem local;
    local.header.ref = MailHeader::Local{5, 1};
    local.header.sender = s("Bank <billing@bank.example>");
    local.header.received = kNow;
    MailSense::Reading receipt;
    receipt.kind = s("receipt");
    receipt.summary = s("Receipt");
    asked.clear();
    EXPECT_FALSE(test::await(routing.prepareReadings({receipt}, local, kNow)).first().verifiedFrom);
    EXPECT_TRUE(asked.isEmpty());
}
