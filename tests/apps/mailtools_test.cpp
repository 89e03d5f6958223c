// mail_search, mail_read and mail_draft over a Maildir indexed by a real notmuch, with a
// stand-in xdg-email recording what it was asked to open.

#include "apps/mailtools.h"

#include "app/settingsstore.h"
#include "mail/localmail.h"

#include "../agent/tooltestsupport.h"
#include "../computer/replytesting.h"
#include "support/coro.h"
#include "support/fakeprograms.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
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
        GTEST_SKIP() << "notmuch isn't installed";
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
        GTEST_SKIP() << "notmuch isn't installed";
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
        GTEST_SKIP() << "notmuch isn't installed";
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
