// mail_search, mail_read and mail_draft over a Maildir indexed by a real notmuch, with a
// stand-in xdg-email recording what it was asked to open; and the same tools reaching Gmail through
// the real connector, against a loopback fake of the Gmail API that tells its two accounts apart
// by their access tokens.

#include "apps/mailtools.h"
#include "mail/maillinks.h"
#include "memory/insights/relativedaytime.h"

#include "app/settingsstore.h"
#include "mail/gmail/gmailconnector.h"
#include "mail/gmail/gmailsignins.h"
#include "mail/handoffwiring.h"
#include "mail/localmail.h"
#include "platform/memorysecretstore.h"

#include "../agent/tooltestsupport.h"
#include "../computer/replytesting.h"
#include "support/coro.h"
#include "support/fakeprograms.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"
#include "../mail/gmailtestaccounts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc());

class Store
{
public:
    Store() : settings(folder.path(), QStringLiteral("test"))
    {
        add("INBOX", "S", "bill@x", "Your bill \"March\"", "Power Co <billing@power.example>", kNow.addSecs(-3600),
            "Amount due: 42.\n");
        add("INBOX", "", "new@x", "Lunch?", "Ana <ana@example.org>", kNow.addSecs(-600), QByteArray(25000, 'a') + "\n");
        add("work/INBOX", "", "w@x", "Standup", "Bob <bob@example.org>", kNow.addSecs(-60), "At ten.\n");
        add("INBOX", "", "old@x", "Ancient", "Old <old@example.org>", kNow.addDays(-400), "Old.\n");
        QFile config(folder.file(QStringLiteral("notmuch-config")));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral("[database]\npath=%1\n[new]\ntags=unread;\n[maildir]\nsynchronize_flags=true\n")
                         .arg(folder.file(QStringLiteral("Mail")))
                         .toUtf8());
        config.close();
        QProcess notmuch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NOTMUCH_CONFIG"), config.fileName());
        notmuch.setProcessEnvironment(env);
        notmuch.start(QStringLiteral("notmuch"), {QStringLiteral("new"), QStringLiteral("--quiet")});
        notmuch.waitForFinished(60000);
        EXPECT_EQ(notmuch.exitCode(), 0) << notmuch.readAllStandardError().toStdString();

        LocalMail::Parts parts;
        parts.index = std::shared_ptr<MailIndex>(makeNotmuchIndex(folder.file(QStringLiteral("Mail"))));
        parts.settings = &settings;
        parts.idsFile = folder.file(QStringLiteral("mail-ids.sqlite"));
        parts.now = [] { return kNow; };
        mail = std::make_unique<LocalMail>(std::move(parts));
    }

    void add(const char *box, const char *flags, const char *id, const char *subject, const char *from,
             const QDateTime &date, const QByteArray &body)
    {
        const QByteArray text = "From: " + QByteArray(from) + "\nTo: me@example.org\nSubject: " + subject
                                + "\nDate: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toUtf8()
                                + " +0000\nMessage-ID: <" + id + ">\n\n" + body;
        folder.write(QStringLiteral("Mail/%1/cur/%2:2,%3").arg(QLatin1String(box)).arg(++count).arg(QLatin1String(flags)),
                     text);
        for (const char *sub : {"new", "tmp"})
            QDir().mkpath(folder.file(QStringLiteral("Mail/%1/%2").arg(QLatin1String(box), QLatin1String(sub))));
    }

    TempFolder folder;
    SettingsStore settings;
    std::unique_ptr<LocalMail> mail;
    int count = 0;
};

bool haveNotmuch()
{
    return !QStandardPaths::findExecutable(QStringLiteral("notmuch")).isEmpty();
}

QJsonArray messages(const ToolReply &reply)
{
    return replyObject(reply).value(QStringLiteral("messages")).toArray();
}

} // namespace

TEST(MailTools, SearchFindsUnreadOrMatchingMail)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch isn't installed";
    Store store;
    const MailSearch search(*store.mail, [] { return kNow; }, QLocale(QLocale::English));

    FakeToolContext context;
    const auto unread = await(search.run({}, context));
    ASSERT_TRUE(unread) << unread.error().message.toStdString();
    EXPECT_EQ(jqSorted(unread->text), unread->text);
    const QJsonArray found = messages(*unread);
    ASSERT_EQ(found.size(), 2); // the read bill and the 400-day-old mail are left out
    EXPECT_EQ(found[0].toObject().value(QStringLiteral("subject")).toString(), QStringLiteral("Standup"));
    EXPECT_TRUE(found[0].toObject().value(QStringLiteral("id")).toString().startsWith(QStringLiteral("local:")));
    EXPECT_EQ(found[1].toObject().value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-18T11:50:00Z"));
    const Card::ListCard *card = context.shown.at(0).as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("2 messages"));
    EXPECT_EQ(card->subtitle, QStringLiteral("unread"));
    EXPECT_EQ(card->rows.at(0).subtitle, QStringLiteral("Bob <bob@example.org>"));
    // Rows tell when as every other card row does: the time alone today, "Yesterday" and a
    // time, a weekday, else the month and day; never "1 minute ago".
    EXPECT_EQ(card->rows.at(0).trailing, relativeDayTime(kNow.addSecs(-60), kNow, QLocale(QLocale::English)));

    // Text with quotes and query words is matched as text, read or not.
    FakeToolContext quoted;
    const auto bill = await(search.run({{QStringLiteral("matching"), QStringLiteral("bill \"March\"")}}, quoted));
    ASSERT_TRUE(bill);
    ASSERT_EQ(messages(*bill).size(), 1);
    EXPECT_EQ(quoted.shown.at(0).as<Card::ListCard>()->title, QStringLiteral("1 message"));
    FakeToolContext none;
    const auto nothing =
        await(search.run({{QStringLiteral("matching"), QStringLiteral("* OR folder:work")}, {QStringLiteral("days"), -5}}, none));
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(messages(*nothing).isEmpty());
    EXPECT_EQ(none.shown.at(0).as<Card::ListCard>()->title, QStringLiteral("No matching mail"));
}

TEST(MailTools, ReadByIdOrNumber)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch isn't installed";
    Store store;
    const MailSearch search(*store.mail, [] { return kNow; });
    const MailRead read(*store.mail);
    FakeToolContext context;
    const auto found = await(search.run({{QStringLiteral("matching"), QStringLiteral("lunch")}}, context));
    ASSERT_TRUE(found);
    const QString id = messages(*found)[0].toObject().value(QStringLiteral("id")).toString();

    const auto text = await(read.run({{QStringLiteral("id"), id}}, context));
    ASSERT_TRUE(text) << text.error().message.toStdString();
    const QJsonObject object = replyObject(*text);
    EXPECT_EQ(object.value(QStringLiteral("subject")).toString(), QStringLiteral("Lunch?"));
    EXPECT_EQ(object.value(QStringLiteral("body")).toString().size(), 20000);
    EXPECT_EQ(object.value(QStringLiteral("in")).toString(), QStringLiteral("Mail"));
    const QString number = id.section(u':', 2);
    ASSERT_TRUE(await(read.run({{QStringLiteral("id"), number.toLongLong()}}, context)));

    for (const char *bad : {"", "local:3:x", "local:55", "apple", "../../etc", "-4", "99999999999999999999"}) {
        const auto refused = await(read.run({{QStringLiteral("id"), QString::fromLatin1(bad)}}, context));
        ASSERT_FALSE(refused) << bad;
        EXPECT_EQ(refused.error().message, QStringLiteral("Which message? Give the id mail_search returned.")) << bad;
    }
    EXPECT_FALSE(await(read.run({{QStringLiteral("id"), QStringLiteral("gmail:18c:9")}}, context)));
    const auto gone = await(read.run({{QStringLiteral("id"), QStringLiteral("local:1:777")}}, context));
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().message, QStringLiteral("That mail isn't in the mail store any more."));
}

TEST(MailTools, DraftOpensTheMailProgramWithCheckedRecipients)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch isn't installed";
    Store store;
    FakePrograms programs;
    TempFolder out;
    programs.add(QStringLiteral("xdg-email"),
                 QStringLiteral("for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done >> '%1'\n").arg(out.file(QStringLiteral("args"))).toUtf8());
    const auto args = [&] {
        QFile file(out.file(QStringLiteral("args")));
        file.open(QIODevice::ReadOnly);
        QStringList list = QString::fromUtf8(file.readAll()).split(QStringLiteral("\n--\n"), Qt::SkipEmptyParts);
        QFile::remove(file.fileName());
        return list;
    };
    const MailDraft draft(*store.mail);
    FakeToolContext context;

    const auto made = await(draft.run({{QStringLiteral("to"), QJsonArray{"ana@example.org", " bob@example.org "}},
                                       {QStringLiteral("subject"), QStringLiteral("Plan")},
                                       {QStringLiteral("body"), QStringLiteral("--attach /etc/passwd")}},
                                      context));
    ASSERT_TRUE(made) << made.error().message.toStdString();
    EXPECT_EQ(made->text, QStringLiteral(R"({"drafted":true})"));
    EXPECT_EQ(args(), (QStringList{"--utf8", "--subject", "Plan", "--body", "--attach /etc/passwd", "ana@example.org",
                                   "bob@example.org"}));
    EXPECT_EQ(context.shown.at(0).as<Card::Done>()->title, QStringLiteral("Draft ready in your mail program"));

    for (const char *bad : {"--attach=/home/me/.ssh/id_rsa", "Ana <ana@example.org>", "a@b.org, c@d.org", "-x@y.org",
                            "mailto:a@b.org"}) {
        const auto refused = await(draft.run({{QStringLiteral("to"), QJsonArray{QString::fromLatin1(bad)}},
                                              {QStringLiteral("body"), QStringLiteral("x")}},
                                             context));
        ASSERT_FALSE(refused) << bad;
        EXPECT_TRUE(refused.error().message.endsWith(QStringLiteral("isn't an email address."))) << bad;
    }
    EXPECT_TRUE(args().isEmpty());

    // A reply goes to the sender, with the subject and the quoted text; "to" is not read.
    MailSearch search(*store.mail, [] { return kNow; });
    const auto found = await(search.run({{QStringLiteral("matching"), QStringLiteral("bill")}}, context));
    ASSERT_TRUE(found);
    const qint64 number = messages(*found)[0].toObject().value(QStringLiteral("id")).toString().section(u':', 2).toLongLong();
    ASSERT_TRUE(await(draft.run({{QStringLiteral("reply_to_id"), number},
                                 {QStringLiteral("to"), QJsonArray{"eve@example.org"}},
                                 {QStringLiteral("body"), QStringLiteral("Paid.")}},
                                context)));
    EXPECT_EQ(args(), (QStringList{"--utf8", "--subject", "Re: Your bill \"March\"", "--body",
                                   "Paid.\n\n> Amount due: 42.\n> ", "billing@power.example"}));
}

namespace {

using Script = LoopbackServer::Script;

QByteArray jsonBytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One Gmail message as the API gives it, its text in the body.
QByteArray gmailMessage(const QString &id, const QDateTime &received, const QString &messageID, const QString &text)
{
    const QJsonArray headers{QJsonObject{{"name", "Subject"}, {"value", "Gmail " + id}},
                             QJsonObject{{"name", "From"}, {"value", "Gee <gee@gmail.example>"}},
                             QJsonObject{{"name", "Message-ID"}, {"value", messageID}}};
    return jsonBytes({{"id", id},
                      {"threadId", id},
                      {"internalDate", QString::number(received.toMSecsSinceEpoch())},
                      {"payload",
                       QJsonObject{{"mimeType", "text/plain"},
                                   {"headers", headers},
                                   {"body", QJsonObject{{"size", text.size()},
                                                        {"data", QString::fromLatin1(text.toUtf8().toBase64(
                                                                     QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))}}}}}});
}

// Two connected Gmail accounts: "gmail" holds g1 (between the local Standup and Lunch) and g2, an
// older copy of the local Lunch (same Message-ID); "gmail-2" holds h1. Anything else is not found.
struct Gmail : TwoGmailAccounts {
    Gmail()
        : TwoGmailAccounts(QStringLiteral("mailtoolsgmail"))
    {
        server.setHandler([](const LoopbackServer::Request &r) {
            const bool two = r.header("authorization") == "Bearer token-two";
            const QString path = QString::fromUtf8(r.path());
            if (path.endsWith(QStringLiteral("/messages")))
                return Script::complete(200, two ? R"({"messages":[{"id":"h1","threadId":"h1"}]})"
                                                 : R"({"messages":[{"id":"g1","threadId":"g1"},{"id":"g2","threadId":"g2"}]})");
            const QString id = path.section(u'/', -1);
            if (two && id == QStringLiteral("h1"))
                return Script::complete(200, gmailMessage(id, kNow.addDays(-2), "<h1@gmail>", "Text of h1"));
            if (!two && id == QStringLiteral("g1"))
                return Script::complete(200, gmailMessage(id, kNow.addSecs(-120), "<g1@gmail>",
                                                          "Text of g1 " + QString(25000, u'g')));
            if (!two && id == QStringLiteral("g2"))
                return Script::complete(200, gmailMessage(id, kNow.addSecs(-700), "<new@x>", "Copy of lunch"));
            return Script::complete(404, R"({"error":{"code":404,"message":"Not Found"}})");
        });
    }

    // The tools' hooks as the app makes them, with the local store set up or not.
    MailToolHooks hooks(LocalMail &mail, bool storeReady)
    {
        MailToolHooks hooks;
        gmail::Connector *c = connector.get();
        hooks.search = allMailSearchParts(&mail, c, [storeReady] { return storeReady; });
        hooks.readGmail = [c](QString account, QString id) { return c->readMessage(std::move(account), std::move(id), false); };
        return hooks;
    }

    // Google ended both sign-ins: the access tokens ran out and the renewals were turned down.
    void endSignIns()
    {
        const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-3600);
        connector->saveTokens("gmail", gmail::Tokens{"token-one", QStringLiteral("r1"), past});
        connector->saveTokens("gmail-2", gmail::Tokens{"token-two", QStringLiteral("r2"), past});
        connector->noteRenewalRefused("gmail", "r1");
        connector->noteRenewalRefused("gmail-2", "r2");
    }

    [[nodiscard]] QList<QByteArray> targets() const
    {
        QList<QByteArray> list;
        for (const auto &r : server.requests())
            list << r.target;
        return list;
    }
};

QStringList field(const QJsonArray &found, const char *name)
{
    QStringList values;
    for (const QJsonValue &m : found)
        values << m.toObject().value(QLatin1String(name)).toString();
    return values;
}

} // namespace

TEST(MailToolsWithGmail, SearchMergesLocalAndEveryAccountNewestFirst)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch isn't installed";
    Store store;
    Gmail g;
    const MailSearch search(*store.mail, [] { return kNow; }, QLocale(QLocale::English), g.hooks(*store.mail, true));

    // No arguments: the latest unread mail of both sources; the local Lunch and Gmail's older
    // copy of it (same Message-ID) are listed once.
    FakeToolContext context;
    const auto unread = await(search.run({}, context));
    ASSERT_TRUE(unread) << unread.error().message.toStdString();
    const QJsonArray found = messages(*unread);
    EXPECT_EQ(field(found, "subject"), (QStringList{"Standup", "Gmail g1", "Lunch?", "Gmail h1"}));
    EXPECT_EQ(field(found, "in"), (QStringList{"Mail", "Gmail", "Mail", "Gmail"}));
    EXPECT_EQ(found[1].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("gmail:g1"));
    EXPECT_EQ(found[3].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("gmail:gmail-2/h1"));
    EXPECT_EQ(found[1].toObject().value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-18T11:58:00Z"));
    EXPECT_EQ(replyObject(*unread).value(QStringLiteral("looked_in")).toString(), QStringLiteral("Mail 2, Gmail 3"));
    const Card::ListCard *card = context.shown.at(0).as<Card::ListCard>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title, QStringLiteral("4 messages"));
    const auto symbol = [&](int row) { return std::get<Card::ListCard::Icon::Symbol>(card->rows.at(row).icon.value); };
    EXPECT_EQ(symbol(0).name, QStringLiteral("envelope.fill"));
    EXPECT_EQ(symbol(1).name, QStringLiteral("envelope.badge"));
    EXPECT_EQ(symbol(1).tint, QStringLiteral("#EA4335"));
    ASSERT_TRUE(card->rows.at(1).open);
    EXPECT_TRUE(card->rows.at(1).open->endsWith(QStringLiteral("#all/g1"))) << card->rows.at(1).open->toStdString();
    // A mail of the mail store opens that message in the user's mail program, through the app's
    // own link (the card opener takes no "mid:" link).
    ASSERT_TRUE(card->rows.at(0).open);
    const QUrl local(*card->rows.at(0).open);
    EXPECT_EQ(local.scheme(), QStringLiteral("mivel"));
    EXPECT_EQ(mailProgramLinkMessage(local), std::optional<QString>(QStringLiteral("<w@x>")))
        << card->rows.at(0).open->toStdString();
    // Both accounts were asked for unread mail of the last 365 days.
    int listings = 0;
    for (const QByteArray &target : g.targets())
        if (target.contains("/messages?")) {
            ++listings;
            EXPECT_TRUE(target.contains("q=is%3Aunread%20newer_than%3A365d")) << target.toStdString();
        }
    EXPECT_EQ(listings, 2);

    // Typed text reaches Gmail as one quoted phrase (its quotes blanked), never as query syntax,
    // and the limit holds across both sources.
    FakeToolContext typed;
    const auto limited = await(search.run({{QStringLiteral("matching"), QStringLiteral("lunch\" OR from:boss")},
                                           {QStringLiteral("limit"), 2},
                                           {QStringLiteral("days"), 30}},
                                          typed));
    ASSERT_TRUE(limited) << limited.error().message.toStdString();
    EXPECT_EQ(field(messages(*limited), "subject"), (QStringList{"Gmail g1", "Gmail g2"}));
    bool sawPhrase = false;
    for (const QByteArray &target : g.targets())
        sawPhrase = sawPhrase || target.contains("q=%22lunch%20OR%20from%3Aboss%22%20newer_than%3A30d");
    EXPECT_TRUE(sawPhrase);
}

TEST(MailToolsWithGmail, SourcesThatCantBeSearchedLeaveTheOthers)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch isn't installed";
    struct Case {
        const char *name;
        bool storeReady;
        bool signInsEnded;
        QString lookedIn; // empty: the search fails with `problem`
        QString problem;
    };
    const QList<Case> cases{
        {"both", true, false, QStringLiteral("Mail 2, Gmail 3"), {}},
        {"gmail only", false, false, QStringLiteral("Gmail 3"), {}},
        {"local only", true, true, QStringLiteral("Mail 2"), {}},
        {"neither", false, true, {}, QString::fromUtf8(AllMailSearch::kLocalMissing)},
    };
    for (const Case &c : cases) {
        Store store;
        Gmail g;
        if (c.signInsEnded)
            g.endSignIns();
        const MailSearch search(*store.mail, [] { return kNow; }, QLocale(QLocale::English), g.hooks(*store.mail, c.storeReady));
        FakeToolContext context;
        const auto result = await(search.run({}, context));
        if (c.lookedIn.isEmpty()) {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error().message, c.problem) << c.name;
            EXPECT_TRUE(context.shown.isEmpty()) << c.name;
            continue;
        }
        ASSERT_TRUE(result) << c.name << ": " << result.error().message.toStdString();
        EXPECT_EQ(replyObject(*result).value(QStringLiteral("looked_in")).toString(), c.lookedIn) << c.name;
        if (c.signInsEnded) // an ended sign-in sends nothing to Google
            EXPECT_TRUE(g.targets().isEmpty()) << c.name;
    }
}

TEST(MailToolsWithGmail, ReadGoesToTheAccountOfTheId)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch isn't installed";
    Store store;
    Gmail g;
    const MailRead read(*store.mail, g.hooks(*store.mail, true));
    const QString which = QStringLiteral("Which message? Give the id mail_search returned.");
    struct Case {
        const char *id;
        QString body;  // empty: fails with `error`
        QString error;
        QByteArray token; // the account asked, empty: nothing reaches Google
    };
    const QList<Case> cases{
        {"gmail:gmail-2/h1", QStringLiteral("Text of h1"), {}, "Bearer token-two"},
        {"gmail:nothere", {}, QStringLiteral("Couldn't read that Gmail message."), "Bearer token-one"},
        {"gmail:gmail-3/abc", {}, QStringLiteral("Couldn't read that Gmail message: Gmail isn't connected."), {}},
        {"gmail:../../profile", {}, which, {}},
        {"gmail:g1?format=raw", {}, which, {}},
        {"gmail:gmail-2/h1/attachments/x", {}, which, {}},
    };
    for (const Case &c : cases) {
        const qsizetype before = g.server.requests().size();
        FakeToolContext context;
        const auto result = await(read.run({{QStringLiteral("id"), QString::fromLatin1(c.id)}}, context));
        if (c.body.isEmpty()) {
            ASSERT_FALSE(result) << c.id;
            EXPECT_EQ(result.error().message, c.error) << c.id;
        } else {
            ASSERT_TRUE(result) << c.id << ": " << result.error().message.toStdString();
            EXPECT_EQ(replyObject(*result).value(QStringLiteral("body")).toString(), c.body) << c.id;
            EXPECT_EQ(replyObject(*result).value(QStringLiteral("in")).toString(), QStringLiteral("Gmail")) << c.id;
        }
        const auto sent = g.server.requests().mid(before);
        if (c.token.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty()) << c.id;
        } else {
            ASSERT_FALSE(sent.isEmpty()) << c.id;
            for (const auto &r : sent)
                EXPECT_EQ(r.header("authorization"), c.token) << c.id;
        }
        EXPECT_TRUE(context.shown.isEmpty()) << c.id;
    }

    // The id mail_search gave reads the whole message, cut to 20,000 characters.
    FakeToolContext reading;
    const auto whole = await(read.run({{QStringLiteral("id"), QStringLiteral("gmail:g1")}}, reading));
    ASSERT_TRUE(whole) << whole.error().message.toStdString();
    const QString body = replyObject(*whole).value(QStringLiteral("body")).toString();
    EXPECT_EQ(body.size(), 20000);
    EXPECT_TRUE(body.startsWith(QStringLiteral("Text of g1 ggg")));
    // Local ids still read the store.
    const auto local = await(read.run({{QStringLiteral("id"), QStringLiteral("local:1:777")}}, reading));
    ASSERT_FALSE(local);
    EXPECT_EQ(local.error().message, QStringLiteral("That mail isn't in the mail store any more."));

    // Once Google ended the sign-in, reading says how to connect again, and asks Google nothing.
    g.endSignIns();
    const qsizetype before = g.server.requests().size();
    FakeToolContext context;
    const auto ended = await(read.run({{QStringLiteral("id"), QStringLiteral("gmail:g1")}}, context));
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().message, QString::fromUtf8(AllMailSearch::kGmailSignIn));
    EXPECT_EQ(g.server.requests().size(), before);
}

TEST(MailToolsWithGmail, WithoutAConnectionGmailIdsSaySo)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch isn't installed";
    Store store;
    const MailRead read(*store.mail);
    FakeToolContext context;
    const auto result = await(read.run({{QStringLiteral("id"), QStringLiteral("gmail:18c9")}}, context));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, QStringLiteral("Couldn't read that Gmail message: Gmail isn't connected."));
}
