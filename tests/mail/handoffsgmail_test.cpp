// The hand-offs bound to the real Gmail connector, against a loopback fake of the Gmail API that
// answers each account (told apart by its access token) with its own messages and threads.

#include "mail/handoffwiring.h"

#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmaillog.h"
#include "mail/gmail/gmailsignins.h"

#include "app/settingsstore.h"
#include "platform/memorysecretstore.h"

#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "gmailtestaccounts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::await;
using mivel::test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

const QDateTime kNow(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC);

QByteArray jsonBytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject threadMessage(const QString &id, qint64 ms, bool sent)
{
    QJsonArray labels{QStringLiteral("INBOX")};
    if (sent)
        labels = QJsonArray{QStringLiteral("SENT")};
    return QJsonObject{{"id", id},
                       {"threadId", "t"},
                       {"labelIds", labels},
                       {"internalDate", QString::number(ms)},
                       {"payload", QJsonObject{{"headers", QJsonArray{QJsonObject{{"name", "From"}, {"value", "Ann <ann@x.org>"}},
                                                                      QJsonObject{{"name", "Subject"}, {"value", "About " + id}}}}}}};
}

QByteArray metadataMessage(const QString &id, qint64 ms)
{
    return jsonBytes({{"id", id},
                      {"threadId", id},
                      {"internalDate", QString::number(ms)},
                      {"payload",
                       QJsonObject{{"mimeType", "text/plain"},
                                   {"headers", QJsonArray{QJsonObject{{"name", "Subject"}, {"value", "Subject " + id}},
                                                          QJsonObject{{"name", "From"}, {"value", "A <a@x.org>"}},
                                                          QJsonObject{{"name", "Message-ID"}, {"value", "<" + id + "@x>"}}}}}}});
}

struct Google : test::TwoGmailAccounts {
    Google() : TwoGmailAccounts(QStringLiteral("handoffsgmail")) {}
};

QString logText()
{
    gmail::flushLog();
    QFile file(gmail::logFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(HandOffsWithGmail, LooseEndsSeeRepliesInTheirOwnAccountsThreads)
{
    Google g;
    int listings = 0;
    g.server.setHandler([&](const LoopbackServer::Request &r) {
        const bool two = r.header("authorization") == "Bearer token-two";
        const QString path = QString::fromUtf8(r.path());
        if (path.endsWith("/messages")) {
            ++listings;
            return Script::complete(200, two ? R"({"messages":[{"id":"m1","threadId":"t1"},{"id":"m2","threadId":"t2"}]})"
                                             : R"({"messages":[{"id":"m1","threadId":"t1"}]})");
        }
        const QString thread = path.section('/', -1);
        if (!two) // the first account's t1 holds a message of the same bare id, answered by the user
            return Script::complete(200, jsonBytes({{"id", thread}, {"messages", QJsonArray{threadMessage("m1", 1000, false),
                                                                                            threadMessage("u1", 2000, true)}}}));
        if (thread == "t1") // answered: the user's reply is last
            return Script::complete(200, jsonBytes({{"id", thread}, {"messages", QJsonArray{threadMessage("m1", 1000, false),
                                                                                            threadMessage("r1", 2000, true)}}}));
        // t2 ends with the mail itself
        return Script::complete(200, jsonBytes({{"id", thread}, {"messages", QJsonArray{threadMessage("x0", 500, false),
                                                                                        threadMessage("m2", 1000, false)}}}));
    });

    test::TempFolder data;
    ReadingStore store(data.path() + QStringLiteral("/understanding.sqlite"));
    LooseEndStore ends(data.path());
    MailSense::Reading waiting;
    waiting.kind = QStringLiteral("waiting");
    waiting.summary = QStringLiteral("asks");
    waiting.ask = QStringLiteral("Can you confirm?");
    waiting.certainty = QStringLiteral("sure");
    waiting.read = kNow;
    for (const char *ref : {"gmail-2/m1", "gmail-2/m2", "m1"}) {
        MailHeader h;
        h.ref = MailHeader::Gmail{QString::fromLatin1(ref)};
        h.messageID = QString::fromLatin1(ref) + QStringLiteral("@x");
        h.sender = QStringLiteral("Ann <ann@x.org>");
        h.received = kNow.addDays(-3);
        store.queue({{h, std::nullopt}});
        store.markRead({waiting}, h.messageKey(), kNow);
    }
    LooseEndFinder::Parts parts;
    parts.store = &store;
    parts.looseEnds = &ends;
    useGmail(parts, g.connector.get());
    LooseEndFinder finder(std::move(parts));
    const auto found = await(finder.looseEndsFromMail(kNow));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].gmailID, QStringLiteral("gmail-2/m2"));
    // One inbox listing per account in the pass, however many mails asked.
    EXPECT_EQ(listings, 2);
}

TEST(HandOffsWithGmail, SearchingEveryAccountThroughTheConnector)
{
    Google g;
    g.server.setHandler([](const LoopbackServer::Request &r) {
        const bool two = r.header("authorization") == "Bearer token-two";
        if (two)
            return Script::complete(500, "{}");
        const QString path = QString::fromUtf8(r.path());
        if (path.endsWith("/messages"))
            return Script::complete(200, R"({"messages":[{"id":"a","threadId":"a"},{"id":"b","threadId":"b"}]})");
        const QString id = path.section('/', -1);
        return Script::complete(200, metadataMessage(id, id == "a" ? 1700000000000 : 1700000500000));
    });
    AllMailSearch search(allMailSearchParts(nullptr, g.connector.get(), [] { return false; }));
    const QString query = AllMailSearch::gmailQuery({QStringLiteral("invoice")}, 30);
    const auto result = await(search.searchAll(MailFilter{}, query, 30, std::nullopt, kNow));
    ASSERT_EQ(result.headers.size(), 2);
    EXPECT_EQ(result.headers[0].subject, QStringLiteral("Subject b")); // newest first
    EXPECT_EQ(result.lookedIn, QStringList{QStringLiteral("Gmail 2")});
    EXPECT_FALSE(result.problem);
    EXPECT_FALSE(result.mailClosed);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("search failed (gmail-2): "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("search (30 days): 2 in 2 accounts"))) << log.toStdString();
    // The query reached Google as built: the word stays a quoted phrase.
    bool sawQuery = false;
    for (const auto &r : g.server.requests())
        if (r.path().endsWith("/messages"))
            sawQuery = sawQuery || r.target.contains("q=%22invoice%22%20newer_than%3A30d");
    EXPECT_TRUE(sawQuery);
}
