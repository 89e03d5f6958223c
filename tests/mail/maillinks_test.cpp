// Links that open a mail, and the desktop's mail client behind a double and a stand-in xdg-mime.

#include "mail/maillinks.h"
#include "platform/fakemailclient.h"
#include "platform/xdgmailclient.h"

#include "support/coro.h"
#include "support/fakeprograms.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace mivel;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Python's urllib.parse.quote with the same safe characters, the reference encoding.
QString pythonQuote(const QString &text)
{
    QProcess python;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    python.setProcessEnvironment(environment);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, urllib.parse; "
                                                       "sys.stdout.write(urllib.parse.quote(sys.stdin.buffer.read(), "
                                                       "safe='-._~@'))")});
    python.write(text.toUtf8());
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(30000));
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

TEST(MailLinks, MessageLinksEncodeLikePython)
{
    for (const char *id : {"<abc.DEF-1_2~x@mail.example.com>", " <a+b/c=d@example.com>\t", "<Über déjà@例え.jp>",
                           "<%41 #?&@x>"}) {
        const auto url = messageURL(s(id));
        ASSERT_TRUE(url) << id;
        QString inner = s(id).trimmed();
        while (inner.startsWith(u'<'))
            inner.remove(0, 1);
        while (inner.endsWith(u'>'))
            inner.chop(1);
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), s("mid:") + pythonQuote(inner)) << id;
        EXPECT_EQ(url->scheme(), s("mid"));
    }
    EXPECT_EQ(messageURL(s("<plain.id@example.com>"))->toString(), s("mid:plain.id@example.com"));
    for (const std::optional<QString> &bad : {std::optional<QString>(), std::optional(s("")), std::optional(s("<>")),
                                              std::optional(s("<no-at-sign>"))})
        EXPECT_FALSE(messageURL(bad));
}

TEST(MailLinks, GmailAddressesOpenTheRightAccount)
{
    const GmailAddressOf addresses = [](const QString &account) {
        return account == QLatin1String("work") ? s("me@work.example") : QString();
    };
    EXPECT_EQ(gmailWebURL(s("18c2f0a9"), addresses)->toString(), s("https://mail.google.com/mail/u/0/#all/18c2f0a9"));
    // The account form names the account's own mailbox and the bare id, never "work/18c2..." as an id.
    EXPECT_EQ(gmailWebURL(s("work/18c2f0a9"), addresses)->toString(),
              s("https://mail.google.com/mail/u/me@work.example/#all/18c2f0a9"));
    EXPECT_FALSE(gmailWebURL(s("home/18c2f0a9"), addresses)); // address unknown: it would open another account
    for (const char *bad : {"", "work/", "18c2#x", "work/../x", "18c2?x=1"})
        EXPECT_FALSE(gmailWebURL(s(bad), addresses)) << bad;
}

TEST(MailLinks, OpensTheBestPlaceAvailable)
{
    FakeMailClient client;
    client.handlers.insert(s("mailto"), s("thunderbird"));

    // A Gmail id wins even with a Message-ID.
    EXPECT_EQ(test::await(openMessage(client, s("<a@b>"), s("18c2"))), MailOpened::GmailWeb);
    ASSERT_EQ(client.opened.size(), 1);
    EXPECT_EQ(client.opened.first().host(), s("mail.google.com"));

    // No program for "mid:": the mail client comes up instead of a link nothing opens.
    client.opened.clear();
    EXPECT_EQ(test::await(openMessage(client, s("<a@b>"), std::nullopt)), MailOpened::MailApp);
    EXPECT_TRUE(client.opened.isEmpty());
    EXPECT_EQ(client.launched, QStringList{s("thunderbird")});

    client.handlers.insert(s("mid"), s("thunderbird"));
    EXPECT_EQ(test::await(openMessage(client, s("<a@b>"), std::nullopt)), MailOpened::MailClient);
    ASSERT_EQ(client.opened.size(), 1);
    EXPECT_EQ(client.opened.first().toString(), s("mid:a@b"));

    // Neither a usable Gmail id nor a Message-ID with "@": the mail client.
    client.launched.clear();
    EXPECT_EQ(test::await(openMessage(client, s("<nope>"), s("other/18c2"))), MailOpened::MailApp);
    EXPECT_EQ(client.launched, QStringList{s("thunderbird")});

    FakeMailClient bare;
    EXPECT_EQ(test::await(openMessage(bare, std::nullopt, std::nullopt)), MailOpened::Nothing);
    EXPECT_FALSE(test::await(openMailApp(bare)));
    EXPECT_TRUE(bare.launched.isEmpty());
}

TEST(MailLinks, AsksXdgMimeForTheSchemeHandler)
{
    test::FakePrograms programs;
    programs.add(s("xdg-mime"), "[ \"$1 $2 $3\" = \"query default x-scheme-handler/mailto\" ] && "
                                "echo org.mozilla.Thunderbird.desktop && exit 0\n"
                                "[ \"$3\" = \"x-scheme-handler/evil\" ] && echo '../../bin/sh.desktop' && exit 0\n"
                                "exit 0\n");
    XdgMailClient client;
    EXPECT_EQ(test::await(client.handlerFor(s("mailto"))), s("org.mozilla.Thunderbird"));
    EXPECT_EQ(test::await(client.handlerFor(s("mid"))), QString());
    EXPECT_EQ(test::await(client.handlerFor(s("evil"))), QString());
    EXPECT_EQ(test::await(client.handlerFor(s("x; rm -rf /"))), QString());
    EXPECT_FALSE(client.launchApplication(s("../evil")));
    EXPECT_FALSE(client.launchApplication(s("not-installed-anywhere")));
}

// A mail of the mail store opens through the app's own link, which gives back exactly its
// Message-ID whatever characters it holds; one without a usable Message-ID opens the mail program.
TEST(MailLinks, TheMailProgramLinkCarriesTheMessageIdWhole)
{
    for (const char *id : {"<plain.id@example.com>", "<a&b=c#d%41+e f@x>", "<Über déjà@例え.jp>", "<mid=x&y@z?q>",
                           " <folded@header.example>\r\n", "<odd\U000BFFFFplane@x>"}) {
        SCOPED_TRACE(id);
        const QUrl link = mailProgramLink(s(id));
        EXPECT_EQ(link.scheme(), s("mivel"));
        EXPECT_EQ(link.host(), s("mail"));
        // The link as a card carries it: its text, read again.
        const QUrl read(link.toString(QUrl::FullyEncoded));
        EXPECT_EQ(mailProgramLinkMessage(read), std::optional(s(id)));
        EXPECT_EQ(messageURL(*mailProgramLinkMessage(read)), messageURL(s(id)));
    }
    for (const std::optional<QString> &none : {std::optional<QString>(), std::optional(s("")), std::optional(s("<no-at-sign>"))}) {
        EXPECT_EQ(mailProgramLink(none), QUrl(s("mivel://mail")));
        EXPECT_EQ(mailProgramLinkMessage(mailProgramLink(none)), std::nullopt);
    }
    // Links that aren't the mail link carry nothing.
    for (const char *other : {"mivel://chats?mid=a@b", "https://mail/?mid=a@b", "mivel://mail?mid=no-at-sign"})
        EXPECT_EQ(mailProgramLinkMessage(QUrl(s(other))), std::nullopt) << other;
}
