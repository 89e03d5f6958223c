// The mailbox reader over the real mail lister: a Maildir written by Python's email package and
// indexed by notmuch, listed into a real reading store, each mail loaded from the store and read
// by a fake AI whose answers are recorded and routed.

#include "mail/understanding/mailunderstander.h"

#include "agent/engines/backgroundaiturns.h"
#include "app/settingsstore.h"
#include "mail/localmail.h"
#include "mail/mailindex.h"
#include "mail/maillister.h"
#include "mail/understanding/readingrouter.h"
#include "mail/understanding/understandingstatus.h"

#include "support/coro.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mivel;

namespace {

// A Maildir built by a Python snippet calling add(folder, message) and mail(...), indexed by
// notmuch with the user's address me@example.org.
class MaildirStore
{
public:
    MaildirStore(const QString &script, const QDateTime &now)
    {
        const QString program = QStringLiteral(R"(
import email.message, email.utils, os, sys
store = sys.argv[1]
count = 0
def add(folder, message):
    global count
    count += 1
    d = os.path.join(store, folder)
    for s in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(d, s), exist_ok=True)
    with open(os.path.join(d, "cur", "%d.test:2,S" % count), "wb") as f:
        f.write(bytes(message))
def mail(subject, mid, when, sender, body):
    m = email.message.EmailMessage()
    m["From"] = sender
    m["To"] = "me@example.org"
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(when)
    m["Message-ID"] = "<%s>" % mid
    m.set_content(body)
    return m
NOW = %1
)").arg(now.toSecsSinceEpoch()) + script;
        QFile file(m_root.filePath(QStringLiteral("make.py")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(program.toUtf8());
        file.close();
        run(QStringLiteral("python3"), {file.fileName(), store()});
        QFile config(m_root.filePath(QStringLiteral("notmuch-config")));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[database]\npath=%1\n[user]\nprimary_email=me@example.org\n[new]\ntags=unread;\n")
                         .arg(store())
                         .toUtf8());
        config.close();
        run(QStringLiteral("notmuch"), {QStringLiteral("new"), QStringLiteral("--quiet")});
        run(QStringLiteral("notmuch"), {QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("--database"),
                                        QStringLiteral("user.primary_email"), QStringLiteral("me@example.org")});
    }
    QString store() const { return m_root.filePath(QStringLiteral("Mail")); }

private:
    void run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NOTMUCH_CONFIG"), m_root.filePath(QStringLiteral("notmuch-config")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    QTemporaryDir m_root;
};

QStringList prompts;

QCoro::Task<std::optional<QString>> answerEachEmail(QString prompt, std::shared_ptr<RunHandle>)
{
    prompts << prompt;
    static const QRegularExpression email(QStringLiteral("\\nEmail (\\d+)\\n"));
    QStringList members;
    auto it = email.globalMatch(prompt);
    while (it.hasNext())
        members << QStringLiteral(R"("%1":{"findings":[{"kind":"other","summary":"Mail %1 read"}]})").arg(it.next().captured(1));
    std::optional<QString> answer = u'{' + members.join(u',') + u'}';
    co_return answer;
}

struct Routed final : ReadingRouter {
    QStringList subjects;
    QCoro::Task<QList<MailSense::Reading>> prepareReadings(QList<MailSense::Reading> readings, MailItem,
                                                           QDateTime) override
    {
        co_return readings;
    }
    QCoro::Task<void> routeReadings(QList<MailSense::Reading>, MailItem mail, bool, QDateTime) override
    {
        subjects << mail.subject;
        co_return;
    }
    QCoro::Task<void> applyRecentReadings(QDateTime) override { co_return; }
};

} // namespace

TEST(MailUnderstanderOnLocalMail, ListsLoadsReadsAndRecordsRealMail)
{
    if (QStandardPaths::findExecutable(QStringLiteral("notmuch")).isEmpty())
        GTEST_FAIL() << "notmuch isn't installed";
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    MaildirStore maildir(QStringLiteral(R"(
add("work/INBOX", mail("Re: Your order 1 shipped", "o1@shop.example", NOW - 3600, "Shop <orders@shop.example>",
    "Your parcel \u00bbAB1\u00ab ships today.\n\n\n\nThanks"))
add("work/INBOX", mail("Your order 2", "o2@shop.example", NOW - 7200, "Shop <orders@mail.shop.example>", "Order two"))
add("work/Sent", mail("Dinner", "me1@example.org", NOW - 600, "Me <me@example.org>", "I'll book the table."))
)"),
                         now);

    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("t"));
    settings.setValue(QString::fromLatin1(kUnderstandingConsentKey), QStringLiteral("yes"));
    LocalMail::Parts mailParts;
    mailParts.index = std::shared_ptr<MailIndex>(makeNotmuchIndex(maildir.store()));
    mailParts.settings = &settings;
    mailParts.searchesFile = dir.filePath(QStringLiteral("mail-searches.json"));
    mailParts.idsFile = dir.filePath(QStringLiteral("mail-ids.sqlite"));
    LocalMail mail(std::move(mailParts));
    MailLister::Parts listerParts;
    listerParts.mail = &mail;
    listerParts.settings = &settings;
    listerParts.temporaryFolder = dir.filePath(QStringLiteral("tmp"));
    MailLister lister(std::move(listerParts));

    ReadingStore store(dir.filePath(QStringLiteral("understanding.sqlite")));
    BackgroundAITurns turns;
    Routed router;
    MailUnderstander::Parts parts;
    parts.store = &store;
    parts.router = &router;
    parts.turns = &turns;
    parts.work = &answerEachEmail;
    parts.enabled = [&] { return understandingEnabled(settings); };
    parts.queueNewMail = MailUnderstander::listerQueue(lister, store);
    parts.loadMailItem = MailUnderstander::listerLoad(lister);
    parts.names = [] { return QStringList{QStringLiteral("Ada")}; };
    parts.zone = QTimeZone::utc();
    MailUnderstander reader(parts);

    prompts.clear();
    EXPECT_EQ(test::await(reader.run(now, true, 200)), 3);
    EXPECT_EQ(store.counts(), (ReadingStore::Counts{0, 3, 0}));
    // The newest mail, the user's own, goes alone; the two of shop.example share a request.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("\nWritten by the person themselves.\nSubject: Dinner\n")));
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("\nSubject: Your order 1 shipped\n\u00ABYour parcel \"AB1\" ships today.\nThanks\u00BB\n")))
        << prompts[1].toStdString();
    EXPECT_TRUE(prompts[1].contains(QStringLiteral("\nEmail 2\n")));
    EXPECT_EQ(router.subjects, (QStringList{"Dinner", "Your order 1 shipped", "Your order 2"}));
    const std::optional<QString> findings = store.findings(QStringLiteral("o2@shop.example"));
    ASSERT_TRUE(findings.has_value());
    EXPECT_TRUE(findings->contains(QLatin1String("Mail 2 read")));

    // Nothing new: the next pass lists, finds nothing to read and asks nothing.
    EXPECT_EQ(test::await(reader.run(now.addSecs(200), true, 200)), 0);
    EXPECT_EQ(prompts.size(), 2);
}
