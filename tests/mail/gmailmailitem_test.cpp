// A Gmail mail loaded in full for the reader, through the real connector against a loopback fake
// of the Gmail API: the text asked of the header's own account, the files of the reader's kinds.

#include "mail/gmail/gmailmailitem.h"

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

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::LoopbackServer;
using Script = LoopbackServer::Script;

namespace {

QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

const QByteArray kPdf = "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

// A bill with its text inline, a PDF kept apart and a Word file the reader doesn't read.
QByteArray billMessage(const QString &id, const QString &text)
{
    const QJsonArray parts{
        QJsonObject{{"partId", "0"}, {"mimeType", "text/plain"}, {"filename", ""},
                    {"body", QJsonObject{{"size", text.size()}, {"data", b64(text.toUtf8())}}}},
        QJsonObject{{"partId", "1"}, {"mimeType", "application/pdf"}, {"filename", "bill.pdf"},
                    {"headers", QJsonArray{QJsonObject{{"name", "Content-Disposition"},
                                                       {"value", "attachment; filename=\"bill.pdf\""}}}},
                    {"body", QJsonObject{{"size", kPdf.size()}, {"attachmentId", "att-pdf"}}}},
        QJsonObject{{"partId", "2"}, {"mimeType", "application/msword"}, {"filename", "terms.doc"},
                    {"headers", QJsonArray{QJsonObject{{"name", "Content-Disposition"},
                                                       {"value", "attachment; filename=\"terms.doc\""}}}},
                    {"body", QJsonObject{{"size", 4}, {"data", b64("\xd0\xcf\x11\xe0")}}}},
    };
    return QJsonDocument(QJsonObject{{"id", id},
                                     {"threadId", id},
                                     {"payload", QJsonObject{{"mimeType", "multipart/mixed"}, {"parts", parts}}}})
        .toJson(QJsonDocument::Compact);
}

struct Google : test::TwoGmailAccounts {
    Google() : TwoGmailAccounts(QStringLiteral("gmailmailitem")) {}
};

MailHeader gmailHeader(const QString &reference)
{
    MailHeader header;
    header.ref = MailHeader::Gmail{reference};
    header.messageID = "<bill@power.example>";
    header.subject = "Your bill";
    header.sender = "Power <billing@power.example>";
    header.received = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC);
    return header;
}

} // namespace

TEST(GmailMailLoader, LoadsTheTextAndTheReadersFilesFromTheHeadersOwnAccount)
{
    Google g;
    QStringList asked;
    g.server.setHandler([&](const LoopbackServer::Request &r) {
        const bool two = r.header("authorization") == "Bearer token-two";
        const QString path = QString::fromUtf8(r.path());
        asked << (two ? "two:" : "one:") + path.section("/messages/", 1);
        // Each account has its own message under the same id.
        const QString text = two ? "Amount due: EUR 42.50" : "Another account's mail";
        if (path.endsWith("/messages/m1"))
            return Script::complete(200, billMessage("m1", text));
        if (path.endsWith("/messages/m1/attachments/att-pdf"))
            return Script::complete(200, QJsonDocument(QJsonObject{{"size", kPdf.size()}, {"data", b64(kPdf)}})
                                             .toJson(QJsonDocument::Compact));
        if (path.endsWith("/messages/m2"))
            return Script::complete(200, QJsonDocument(QJsonObject{{"id", "m2"},
                                                                   {"payload", QJsonObject{{"mimeType", "text/plain"},
                                                                                           {"body", QJsonObject{{"data", b64("Plain")}}}}}})
                                             .toJson(QJsonDocument::Compact));
        return Script::complete(404, R"({"error":{"code":404,"message":"Not Found"}})");
    });
    const auto load = gmail::mailLoader(g.connector.get());

    struct Case {
        const char *name;
        QString reference;
        std::optional<QString> body;
        QStringList files;
    };
    const QList<Case> cases{
        {"a further account's mail", "gmail-2/m1", QString("Amount due: EUR 42.50"), {"bill.pdf"}},
        {"the first account's mail", "m1", QString("Another account's mail"), {"bill.pdf"}},
        {"a mail with no files", "gmail-2/m2", QString("Plain"), {}},
        {"a mail that is gone", "gmail-2/gone", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        const MailHeader header = gmailHeader(c.reference);
        const std::optional<MailItem> item = test::await(load(header));
        ASSERT_EQ(item.has_value(), c.body.has_value());
        const bool two = c.reference.startsWith("gmail-2/");
        for (const QString &request : asked)
            EXPECT_TRUE(request.startsWith(two ? "two:" : "one:")) << request.toStdString();
        if (!item)
            continue;
        EXPECT_EQ(item->header, header);
        EXPECT_EQ(item->subject, "Your bill");
        EXPECT_TRUE(item->body.contains(*c.body)) << item->body.toStdString();
        QStringList names;
        for (const MailItem::File &file : item->files)
            names << file.name;
        EXPECT_EQ(names, c.files);
        if (!item->files.isEmpty())
            EXPECT_EQ(item->files.first().data, kPdf);
    }
}

TEST(GmailMailLoader, LocalMailIsNotLoadedHere)
{
    Google g;
    MailHeader header = gmailHeader("m1");
    header.ref = MailHeader::Local{7, 1};
    EXPECT_FALSE(test::await(gmail::mailLoader(g.connector.get())(header)).has_value());
    EXPECT_TRUE(g.server.requests().isEmpty());
}
