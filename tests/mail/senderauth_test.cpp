// The sender check: registrable domains, reading Authentication-Results fields, the verdict, and
// a provider that really verified a DKIM signature (python3-dkim).

#include "mail/senderauth.h"
#include "mail/senderdomain.h"

#include "app/settingsstore.h"
#include "mail/localmail.h"
#include "support/coro.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>

using namespace mivel;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QStringList provider = {s("mx.provider.test")};
const QString sender = s("Acme Billing <billing@example.com>");

std::optional<QString> verdict(const char *headers, const QString &from = sender)
{
    return verifiedDomain(s(headers), from, provider);
}

// An index of one mail received an hour ago, kept in `path`; counts the files it is asked for.
class OneMailIndex : public MailIndex
{
public:
    explicit OneMailIndex(QString path) : m_path(std::move(path)) {}
    std::expected<QList<IndexedMail>, QString> list(const QDateTime &from, const QDateTime &to) override
    {
        const QDateTime received = QDateTime::currentDateTimeUtc().addSecs(-3600);
        if (received <= from || received > to)
            return QList<IndexedMail>();
        return QList<IndexedMail>{{QStringLiteral("bill-1@example.com"), QStringLiteral("Bill"), sender, received,
                                   {QStringLiteral("INBOX")}, false, false}};
    }
    std::expected<std::optional<QString>, QString> file(const QString &) override
    {
        ++filesAsked;
        return std::optional<QString>(m_path);
    }
    std::atomic<int> filesAsked = 0;

private:
    QString m_path;
};

} // namespace

TEST(SenderDomain, IsTheRegistrableDomainByThePublicSuffixList)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Acme <bills@mail.acme.co.uk>", "acme.co.uk"},
        {"\"Bills, Inc\" <Bills@Mail.Example.COM>", "example.com"},
        {"a@b.c.example.com", "example.com"},
        {"example.com", "example.com"},
        {"user@alice.github.io", "alice.github.io"}, // a tenant of a shared hosting suffix
        {"bob.github.io", "bob.github.io"},
        {"x@shop.com.au", "shop.com.au"},
        {"localhost", "localhost"},
        {"co.uk", "co.uk"},
        {"Name <a@example.com.>", "example.com"},
        {"", ""},
        // Not host names: no domain, so none can stand for another.
        {"b@a.>x.com", ""},
        {"b@ \"x.com", ""},
        {"b@x .com", ""},
    };
    for (const auto &[text, domain] : cases)
        EXPECT_EQ(senderDomain(s(text)), s(domain)) << text;
    EXPECT_TRUE(sameSenderDomain(s("a@mail.example.com"), s("Example <b@example.com>")));
    EXPECT_FALSE(sameSenderDomain(s("a@alice.github.io"), s("b@bob.github.io")));
    EXPECT_FALSE(sameSenderDomain(std::nullopt, s("b@example.com")));
    EXPECT_FALSE(sameSenderDomain(s(""), s("")));
    // A field naming a host that isn't one verifies nothing.
    EXPECT_EQ(verifiedDomain(s("Authentication-Results: mx.google.com; dmarc=pass header.from=a.>x.com\n"), s("b@a.>x.com"),
                             {s("mx.google.com")}),
              std::nullopt);
}

TEST(SenderCheck, CollectsUnfoldedFieldsOfTheHeaderBlock)
{
    const QString lf = s("Received: from x\nAuthentication-Results: mx.provider.test;\n dkim=pass\n\theader.d=example.com\n"
                         "Subject: hi\n folded subject\nauthentication-results:   other.test; spf=pass\n\n"
                         "Authentication-Results: body.test; dkim=pass\n");
    const QStringList values = authenticationResults(lf);
    EXPECT_EQ(values, (QStringList{s("mx.provider.test; dkim=pass header.d=example.com"), s("other.test; spf=pass")}));
    QString crlf = lf;
    crlf.replace(u'\n', s("\r\n"));
    EXPECT_EQ(authenticationResults(crlf), values);
    QString cr = lf;
    cr.replace(u'\n', u'\r');
    EXPECT_EQ(authenticationResults(cr), values);

    EXPECT_EQ(resultTag(s("header.i"), s("dkim=pass header.i=billing@mail.example.com")), s("mail.example.com"));
    EXPECT_EQ(resultTag(s("header.d"), s("dkim=pass header.d=\"example.com\"")), s("example.com"));
    EXPECT_EQ(resultTag(s("header.d"), s("dkim=pass (header.d=example.com)")), std::nullopt);
    EXPECT_EQ(resultTag(s("header.d"), s("dkim=pass header.d=@")), std::nullopt);
    EXPECT_EQ(resultTag(s("header.d"), s("dkim=pass header.i=@example.com")), std::nullopt);
}

TEST(SenderCheck, VerifiesOnlyWhatTheTrustedServerReports)
{
    struct Case {
        const char *name;
        const char *headers;
        bool verified;
    };
    const Case cases[] = {
        {"dkim in a sub-domain and dmarc",
         "Authentication-Results: mx.provider.test; dkim=pass header.d=mail.example.com header.s=s1;"
         " spf=pass smtp.mailfrom=example.com; dmarc=pass (p=REJECT) header.from=example.com\n",
         true},
        {"dmarc alone", "Authentication-Results: mx.provider.test; dmarc=pass header.from=example.com\n", true},
        {"version after the authserv-id, upper case",
         "Authentication-Results: MX.Provider.Test 1; DKIM=pass header.d=EXAMPLE.com\n", true},
        {"header.i with a full identity",
         "Authentication-Results: mx.provider.test; dkim=pass header.i=billing@example.com\n", true},
        {"signed by a mail service's own domain",
         "Authentication-Results: mx.provider.test; dkim=pass header.d=sendgrid.net\n", false},
        {"a dkim failure", "Authentication-Results: mx.provider.test; dkim=fail header.d=example.com\n", false},
        {"spf is not enough", "Authentication-Results: mx.provider.test; spf=pass smtp.mailfrom=example.com\n",
         false},
        {"dmarc=fail overrides an earlier dkim pass",
         "Authentication-Results: mx.provider.test; dkim=pass header.d=example.com; dmarc=fail header.from=example.com\n",
         false},
        {"another server's claim below the provider's field",
         "Authentication-Results: mx.provider.test; spf=none\n"
         "Authentication-Results: relay.evil.test; dkim=pass header.d=example.com\n",
         false},
        {"a forged field when the provider wrote none",
         "Authentication-Results: mx.evil.test; dkim=pass header.d=example.com\n", false},
        {"a field with the provider's name below another server's field (written before it arrived)",
         "Authentication-Results: mx.provider.test; spf=none\n"
         "Received: from relay\n"
         "Authentication-Results: relay.evil.test; none\n"
         "Authentication-Results: mx.provider.test; dkim=pass header.d=example.com\n",
         false},
        {"a pass with the provider's name below the provider's own field (the sender's forgery)",
         "Authentication-Results: mx.provider.test; spf=none\n"
         "Authentication-Results: mx.provider.test; dkim=pass header.d=example.com\n",
         false},
        {"the provider's field below another server's topmost field",
         "Authentication-Results: relay.other.test; none\n"
         "Authentication-Results: mx.provider.test; dkim=pass header.d=example.com\n",
         false},
        {"the topmost field passes, a forged failure below it changes nothing",
         "Authentication-Results: mx.provider.test; dkim=pass header.d=example.com\n"
         "Authentication-Results: mx.provider.test; dmarc=fail header.from=example.com\n",
         true},
        {"a field folded before its header.d",
         "Authentication-Results: mx.provider.test;\n       dkim=pass\n       header.d=example.com\n", true},
        {"a field after the header block", "Subject: x\n\nAuthentication-Results: mx.provider.test; dkim=pass header.d=example.com\n",
         false},
        {"no method results", "Authentication-Results: mx.provider.test\n", false},
    };
    for (const Case &c : cases) {
        const auto domain = verdict(c.headers);
        EXPECT_EQ(domain.has_value(), c.verified) << c.name;
        if (domain) {
            EXPECT_EQ(*domain, s("example.com")) << c.name;
        }
    }
    const char *pass = "Authentication-Results: mx.provider.test; dkim=pass header.d=example.com\n";
    EXPECT_FALSE(verifiedDomain(s(pass), sender, {}));
    EXPECT_FALSE(verifiedDomain(s(pass), s(""), provider));
    // Tenants of a shared hosting suffix aren't each other.
    EXPECT_FALSE(verdict("Authentication-Results: mx.provider.test; dkim=pass header.d=bob.github.io\n",
                         s("Alice <a@alice.github.io>")));
}

TEST(SenderCheck, ReadsAProvidersVerdictOnARealSignature)
{
    const QString script = QStringLiteral(MIVEL_MAIL_TEST_DIR "/dkimprovider.py");
    const auto provide = [&](const QStringList &arguments) {
        QProcess python;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        python.setProcessEnvironment(environment);
        python.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
        EXPECT_TRUE(python.waitForFinished(60000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput());
    };
    const QString signed_ = provide({s("news.example.com")});
    ASSERT_TRUE(signed_.contains(s("DKIM-Signature:")));
    EXPECT_EQ(verifiedDomain(signed_, s("Billing <billing@news.example.com>"), provider), s("example.com"));
    EXPECT_FALSE(verifiedDomain(signed_, s("Billing <billing@example.org>"), provider));
    const QString tampered = provide({s("news.example.com"), s("tamper")});
    EXPECT_FALSE(verifiedDomain(tampered, s("Billing <billing@news.example.com>"), provider));
}

TEST(MailauthPeer, ReadsTheFieldsARealAuthenticatorWrites)
{
    const QString peer = QStringLiteral(MIVEL_MAILAUTH_PEER_DIR);
    if (!QFile::exists(peer + QStringLiteral("/node_modules/mailauth/package.json")))
        GTEST_FAIL() << "mailauth is not installed (build the target mailauth-peer)";
    const auto stored = [&](const QStringList &arguments) {
        QProcess node;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        node.setProcessEnvironment(environment);
        node.setWorkingDirectory(peer);
        node.start(QStringLiteral("node"), QStringList{QStringLiteral("authresults.mjs")} + arguments);
        EXPECT_TRUE(node.waitForFinished(60000));
        EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
        return QString::fromUtf8(node.readAllStandardOutput());
    };
    struct Case {
        QStringList arguments;
        bool verified;
    };
    const Case cases[] = {
        {{s("mail.example.com"), s("example.com")}, true},            // dkim, spf and dmarc pass
        {{s("example.com"), s("example.com"), s("foreign")}, true},   // dkim passes, dmarc by dkim
        {{s("mail.example.com"), s("example.com"), s("tamper")}, false}, // body changed: dmarc fails
        {{s("sendgrid.net"), s("example.com"), s("foreign")}, false}, // another domain's signature
        {{s("sendgrid.net"), s("example.com"), s("forge")}, false},   // the sender's own field below
    };
    for (const Case &c : cases) {
        const QString message = stored(c.arguments);
        ASSERT_TRUE(message.contains(s("Authentication-Results: mx.provider.test;"))) << message.toStdString();
        const auto domain = verifiedDomain(message, s("Billing <billing@example.com>"), provider);
        EXPECT_EQ(domain.has_value(), c.verified) << c.arguments.join(u' ').toStdString();
        // A server the account doesn't trust counts for nothing, whatever it wrote.
        EXPECT_FALSE(verifiedDomain(message, s("Billing <billing@example.com>"), {s("mx.other.test")}));
    }
}

TEST(SenderCheck, AsksOnlyForRealMessages)
{
    int asked = 0;
    SenderCheckSources sources;
    sources.trustedServers = [](const MailHeader &) { return gmailAuthServers(); };
    sources.gmailResults = [&](QString reference) -> QCoro::Task<std::optional<QString>> {
        ++asked;
        EXPECT_EQ(reference, s("work/18c2"));
        co_return s("Authentication-Results: mx.google.com;\n       dkim=pass header.i=@example.com header.s=s1");
    };
    MailHeader gmail{MailHeader::Gmail{s("work/18c2")}, s("<a@example.com>"), s("Bill"), sender,
                     QDateTime::currentDateTimeUtc()};
    EXPECT_EQ(test::await(verifiedSenderDomain(gmail, sources)), s("example.com"));
    EXPECT_EQ(asked, 1);

    SenderCheckSources testRun = sources;
    testRun.testRun = true;
    EXPECT_FALSE(test::await(verifiedSenderDomain(gmail, testRun)));
    EXPECT_EQ(asked, 1);

    // A file read as mail carries no message: with a store at hand, the check still never opens
    // it for one. A real local mail, by contrast, is read through that store.
    QTemporaryDir folder;
    const QString message = folder.filePath(s("bill.eml"));
    QFile written(message);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("Authentication-Results: mx.google.com; dkim=pass header.d=example.com\n"
                  "From: Acme Billing <billing@example.com>\nSubject: Bill\n\nDue.\n");
    written.close();
    auto index = std::make_shared<OneMailIndex>(message);
    SettingsStore settings(folder.path(), s("test"));
    LocalMail::Parts parts;
    parts.index = index;
    parts.settings = &settings;
    parts.searchesFile = folder.filePath(s("mail-searches.json"));
    parts.idsFile = folder.filePath(s("mail-ids.sqlite"));
    LocalMail local(std::move(parts));
    SenderCheckSources withStore = sources;
    withStore.local = &local;

    MailHeader file{MailHeader::Local{0, 0}, QString(), s("Scan"), sender, QDateTime::currentDateTimeUtc()};
    EXPECT_FALSE(test::await(verifiedSenderDomain(file, withStore)));
    EXPECT_FALSE(QFile::exists(folder.filePath(s("mail-ids.sqlite")))) << "the store was opened for a file";
    EXPECT_EQ(index->filesAsked, 0);

    const auto listed = test::await(local.recent(MailFilter{}, 86400, QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(listed && listed->size() == 1) << (listed ? "" : listed.error().toStdString());
    EXPECT_EQ(test::await(verifiedSenderDomain(listed->first(), withStore)), s("example.com"));
    EXPECT_EQ(index->filesAsked, 1);
    EXPECT_EQ(asked, 1);
}
