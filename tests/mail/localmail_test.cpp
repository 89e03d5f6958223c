// The local mail gateway: listings, the cached search, numbers, texts and the busy guard,
// against a real notmuch index over a generated Maildir, and a scripted index for timing.

#include "mail/localmail.h"
#include "mail/senderauth.h"

#include "app/settingsstore.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>

using namespace mivel;
using mivel::test::await;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc());

QString rfc2822(const QDateTime &when)
{
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QStringLiteral(" +0000");
}

class Maildir
{
public:
    Maildir()
    {
        QFile config(m_root.filePath(QStringLiteral("notmuch-config")));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[database]\npath=%1\n[new]\ntags=unread;inbox;\n[search]\nexclude_tags=\n")
                         .arg(store())
                         .toUtf8());
    }
    QString store() const { return m_root.filePath(QStringLiteral("Mail")); }

    // Writes one message into `folder` (created as a Maildir) and returns its path.
    QString add(const QString &folder, const QString &id, const QString &subject, const QDateTime &date,
                const QByteArray &extraHeaders = {}, const QByteArray &body = "Hello.\n")
    {
        const QString dir = store() + u'/' + folder;
        for (const char *sub : {"cur", "new", "tmp"})
            QDir().mkpath(dir + u'/' + QLatin1String(sub));
        const QString path = dir + QStringLiteral("/cur/%1.mail:2,S").arg(++m_count);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = "From: Ada <ada@example.org>\nTo: me@example.org\nSubject: " + subject.toUtf8()
                          + "\nDate: " + rfc2822(date).toUtf8() + "\nMessage-ID: <" + id.toUtf8() + ">\n"
                          + extraHeaders + "\n" + body;
        file.write(text);
        return path;
    }

    void index()
    {
        QProcess notmuch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NOTMUCH_CONFIG"), m_root.filePath(QStringLiteral("notmuch-config")));
        notmuch.setProcessEnvironment(env);
        notmuch.start(QStringLiteral("notmuch"), {QStringLiteral("new"), QStringLiteral("--quiet")});
        ASSERT_TRUE(notmuch.waitForFinished(60000));
        ASSERT_EQ(notmuch.exitCode(), 0) << notmuch.readAllStandardError().toStdString();
    }

private:
    QTemporaryDir m_root;
    int m_count = 0;
};

struct Gateway {
    explicit Gateway(std::shared_ptr<MailIndex> index, std::chrono::milliseconds limit = 30s)
        : settings(folder.path(), QStringLiteral("test"))
    {
        LocalMail::Parts parts;
        parts.index = std::move(index);
        parts.settings = &settings;
        parts.searchesFile = folder.filePath(QStringLiteral("mail-searches.json"));
        parts.idsFile = folder.filePath(QStringLiteral("mail-ids.sqlite"));
        parts.timeLimit = limit;
        parts.now = [this] { return clock; };
        mail = std::make_unique<LocalMail>(std::move(parts));
    }
    QTemporaryDir folder;
    SettingsStore settings;
    QDateTime clock = kNow;
    std::unique_ptr<LocalMail> mail;
};

QStringList subjects(const QList<MailHeader> &headers)
{
    QStringList list;
    for (const MailHeader &h : headers)
        list << h.subject;
    return list;
}

bool haveNotmuch()
{
    return !QStandardPaths::findExecutable(QStringLiteral("notmuch")).isEmpty();
}

} // namespace

TEST(LocalMail, FoldersPassedOver)
{
    const QStringList accounts{QStringLiteral("Personal")};
    struct Case {
        const char *folder;
        bool skipped;
    };
    const Case cases[] = {
        {"", false}, {"INBOX", false}, {"work/INBOX", false}, {"Sent", true}, {".Sent", true},
        {"INBOX.Junk", true}, {"[Gmail]/Sent Mail", true}, {"work/Papierkorb", true}, {"personal/INBOX", true},
        {"Personal", false}, // a folder at the root named like an account is a folder
        {"Sent Reports", false}, {"work/Entwürfe", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocalMail::skipped(QString::fromUtf8(c.folder), accounts), c.skipped) << c.folder;
}

class LocalMailStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveNotmuch())
            GTEST_FAIL() << "notmuch isn't installed";
        box.add(QStringLiteral("INBOX"), QStringLiteral("one@x"), QStringLiteral("Invoice 42"), kNow.addSecs(-3600));
        box.add(QStringLiteral("INBOX"), QStringLiteral("two@x"), QStringLiteral("Lunch?"), kNow.addSecs(-7200));
        box.add(QStringLiteral("work/INBOX"), QStringLiteral("three@x"), QStringLiteral("Standup"), kNow.addSecs(-60));
        box.add(QStringLiteral("Sent"), QStringLiteral("four@x"), QStringLiteral("Re: Lunch?"), kNow.addSecs(-100));
        box.add(QStringLiteral("work/Junk"), QStringLiteral("five@x"), QStringLiteral("Win"), kNow.addSecs(-100));
        box.add(QStringLiteral(".Trash"), QStringLiteral("six@x"), QStringLiteral("Old"), kNow.addSecs(-100));
        box.add(QStringLiteral("personal/INBOX"), QStringLiteral("seven@x"), QStringLiteral("Family"),
                kNow.addSecs(-100));
        box.add(QStringLiteral("INBOX"), QStringLiteral("eight@x"), QStringLiteral("Last month"), kNow.addDays(-30));
        box.add(QStringLiteral("INBOX"), QStringLiteral("nine@x"), QStringLiteral("Café"), kNow.addSecs(-500),
                "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n",
                "Un caf=E9 =\nd'abord.\n");
        box.add(QStringLiteral("INBOX"), QStringLiteral("ten@x"), QStringLiteral("Newsletter"), kNow.addSecs(-900),
                "Content-Type: text/html; charset=utf-8\n", "<html><body><p>Big <b>news</b></p></body></html>\n");
        box.index();
        gateway = std::make_unique<Gateway>(std::shared_ptr<MailIndex>(makeNotmuchIndex(box.store())));
        gateway->settings.setValue(QStringLiteral("mail.skippedAccounts"), QStringList{QStringLiteral("personal")});
    }

    Maildir box;
    std::unique_ptr<Gateway> gateway;
};

TEST_F(LocalMailStore, ListsTheWindowNewestFirstPassingOverSkippedPlaces)
{
    const auto found = await(gateway->mail->search({}, 7, QStringLiteral("all"), kNow));
    ASSERT_TRUE(found) << found.error().toStdString();
    EXPECT_EQ(subjects(*found), (QStringList{"Standup", "Café", "Newsletter", "Invoice 42", "Lunch?"}));
    EXPECT_EQ(found->first().messageID, QStringLiteral("<three@x>"));
    EXPECT_EQ(found->first().received, kNow.addSecs(-60));
    EXPECT_EQ(found->first().sender, QStringLiteral("Ada <ada@example.org>"));
    ASSERT_TRUE(gateway->mail->kept(QStringLiteral("all")));
    EXPECT_EQ(gateway->mail->kept(QStringLiteral("all"))->headers, *found);
}

TEST_F(LocalMailStore, FilterTextIsMatchedLiterally)
{
    struct Case {
        QList<MailTest> tests;
        QStringList subjects;
    };
    const Case cases[] = {
        {{{MailTest::Field::Subject, QStringLiteral("INVOICE")}}, {"Invoice 42"}},
        {{{MailTest::Field::Subject, QStringLiteral("\" OR *")}}, {}},
        {{{MailTest::Field::Subject, QStringLiteral("date:@0..@9999999999")}}, {}},
        {{{MailTest::Field::Sender, QStringLiteral("nobody")}, {MailTest::Field::Subject, QStringLiteral("lunch")}},
         {"Lunch?"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        const auto found = await(gateway->mail->search(MailFilter{c.tests}, 7, QString::number(++n), kNow));
        ASSERT_TRUE(found);
        EXPECT_EQ(subjects(*found), c.subjects);
    }
}

TEST_F(LocalMailStore, NumbersStayWithTheMessageWhenItMoves)
{
    const auto before = await(gateway->mail->recent({}, 86400, kNow));
    ASSERT_TRUE(before);
    const MailHeader invoice = *std::find_if(before->begin(), before->end(),
                                             [](const MailHeader &h) { return h.subject == "Invoice 42"; });
    // Filed away into another folder, and new mail arrived before it.
    const QString old = QDir(box.store() + QStringLiteral("/INBOX/cur")).entryInfoList(QDir::Files).first().filePath();
    QDir().mkpath(box.store() + QStringLiteral("/Archive/cur"));
    QDir().mkpath(box.store() + QStringLiteral("/Archive/new"));
    QDir().mkpath(box.store() + QStringLiteral("/Archive/tmp"));
    ASSERT_TRUE(QFile::rename(old, box.store() + QStringLiteral("/Archive/cur/1.mail:2,S")));
    box.add(QStringLiteral("INBOX"), QStringLiteral("eleven@x"), QStringLiteral("New"), kNow.addSecs(-30));
    box.index();
    const auto after = await(gateway->mail->recent({}, 86400, kNow));
    ASSERT_TRUE(after);
    const MailHeader moved = *std::find_if(after->begin(), after->end(),
                                           [](const MailHeader &h) { return h.subject == "Invoice 42"; });
    EXPECT_EQ(moved.local()->id, invoice.local()->id);
    EXPECT_NE(moved.local()->box, invoice.local()->box);
    const auto read = await(gateway->mail->read(invoice.local()->id));
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(read->subject, QStringLiteral("Invoice 42"));
    EXPECT_EQ(read->content, QStringLiteral("Hello.\n"));
}

TEST_F(LocalMailStore, TextsAreDecodedAndCut)
{
    const auto found = await(gateway->mail->search({}, 7, QStringLiteral("all"), kNow));
    ASSERT_TRUE(found);
    const QHash<QString, QString> content = await(gateway->mail->bodies(*found, false, false));
    QHash<QString, QString> bySubject;
    for (const MailHeader &h : *found)
        bySubject.insert(h.subject, content.value(h.id()));
    EXPECT_EQ(bySubject.value("Café"), QStringLiteral("Un café d'abord.\n"));
    EXPECT_EQ(bySubject.value("Newsletter").trimmed(), QStringLiteral("Big news"));
    const QHash<QString, QString> headers = await(gateway->mail->bodies({found->first()}, false, true));
    EXPECT_TRUE(headers.value(found->first().id()).startsWith(QStringLiteral("From: Ada")));
    EXPECT_TRUE(headers.value(found->first().id()).endsWith(QStringLiteral("Message-ID: <three@x>")));
    const QHash<QString, QString> source = await(gateway->mail->bodies({found->first()}, true, false));
    EXPECT_TRUE(source.value(found->first().id()).endsWith(QStringLiteral("\n\nHello.\n")));
    // Gmail headers and numbers the map never gave are passed over.
    MailHeader unknown = found->first();
    unknown.ref = MailHeader::Local{999, 1};
    MailHeader gmail = found->first();
    gmail.ref = MailHeader::Gmail{QStringLiteral("abc")};
    EXPECT_TRUE(await(gateway->mail->bodies({unknown, gmail}, false, false)).isEmpty());
    const auto gone = await(gateway->mail->read(999));
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), QStringLiteral("That mail isn't in the mail store any more."));
}

TEST(LocalMail, MissingIndexIsReportedInPlainWords)
{
    QTemporaryDir empty;
    Gateway gateway(std::shared_ptr<MailIndex>(makeNotmuchIndex(empty.path())));
    const auto found = await(gateway.mail->search({}, 1, QStringLiteral("k"), kNow));
    ASSERT_FALSE(found);
    EXPECT_TRUE(found.error().startsWith(QStringLiteral("The mail index couldn't be opened"))) << found.error().toStdString();
    EXPECT_FALSE(gateway.mail->kept(QStringLiteral("k")));
}

namespace {

// An index answering from a list, recording the windows asked for, optionally slow.
class ScriptedIndex final : public MailIndex
{
public:
    std::expected<QList<IndexedMail>, QString> list(const QDateTime &from, const QDateTime &to) override
    {
        windows << std::pair{from, to};
        if (delay.count() > 0)
            QThread::msleep(static_cast<unsigned long>(delay.count()));
        QList<IndexedMail> found;
        for (const IndexedMail &mail : mails)
            if (mail.date > from && mail.date <= to)
                found << mail;
        return found;
    }
    std::expected<std::optional<QString>, QString> file(const QString &) override { return std::optional<QString>(); }

    QList<IndexedMail> mails;
    QList<std::pair<QDateTime, QDateTime>> windows;
    std::chrono::milliseconds delay{0};
};

IndexedMail mail(const QString &id, const QString &folder, const QDateTime &date)
{
    return IndexedMail{id, id, QStringLiteral("a@b"), date, {folder}};
}

} // namespace

TEST(LocalMail, CachedSearchScansOnlySinceItsLastLook)
{
    auto index = std::make_shared<ScriptedIndex>();
    index->mails = {mail("old", "INBOX", kNow.addDays(-6)), mail("a", "INBOX", kNow.addSecs(-3600))};
    Gateway gateway(index);
    ASSERT_TRUE(await(gateway.mail->search({}, 7, QStringLiteral("k"), kNow)));
    EXPECT_EQ(index->windows.last().first, kNow.addDays(-7));

    // An hour later: only since 15 minutes before the last look.
    const QDateTime later = kNow.addSecs(3600);
    index->mails << mail("b", "INBOX", later.addSecs(-10));
    const auto second = await(gateway.mail->search({}, 7, QStringLiteral("k"), later));
    ASSERT_TRUE(second);
    EXPECT_EQ(index->windows.last().first, kNow.addSecs(-900));
    EXPECT_EQ(subjects(*second), (QStringList{"b", "a", "old"}));

    // A day later the old mail has left the window; the same filter still scans briefly.
    const QDateTime dayLater = kNow.addSecs(86400 - 60);
    const auto third = await(gateway.mail->search({}, 6, QStringLiteral("k"), dayLater));
    ASSERT_TRUE(third);
    EXPECT_EQ(subjects(*third), (QStringList{"b", "a"}));

    struct Full {
        const char *why;
        MailFilter filter;
        QDateTime at;
    };
    const Full fulls[] = {
        {"another filter", MailFilter{{{MailTest::Field::Subject, QStringLiteral("a")}}}, dayLater},
        {"a day old", MailFilter{}, kNow.addSecs(86400 * 3)},
        {"last look in the future", MailFilter{}, kNow.addSecs(-7200)},
    };
    for (const Full &f : fulls) {
        ASSERT_TRUE(await(gateway.mail->search(f.filter, 7, QStringLiteral("k"), f.at))) << f.why;
        EXPECT_EQ(index->windows.last().first, f.at.addDays(-7)) << f.why;
    }
}

TEST(LocalMail, AtMostTwoHundredPerFolder)
{
    auto index = std::make_shared<ScriptedIndex>();
    for (int i = 0; i < 250; ++i) {
        index->mails << mail(QStringLiteral("in%1").arg(i), "INBOX", kNow.addSecs(-i - 1));
        if (i < 10)
            index->mails << mail(QStringLiteral("w%1").arg(i), "work/INBOX", kNow.addSecs(-i - 1));
    }
    Gateway gateway(index);
    const auto found = await(gateway.mail->recent({}, 86400, kNow));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 210);
    EXPECT_EQ(std::count_if(found->begin(), found->end(), [](const MailHeader &h) { return h.subject == "in199"; }), 1);
    EXPECT_EQ(std::count_if(found->begin(), found->end(), [](const MailHeader &h) { return h.subject == "in200"; }), 0);
}

TEST(LocalMail, SlowIndexMakesMailBusyForEightMinutes)
{
    auto index = std::make_shared<ScriptedIndex>();
    index->mails = {mail("a", "INBOX", kNow.addSecs(-10))};
    index->delay = 400ms;
    Gateway gateway(index, 100ms);
    const QString busy = QString::fromUtf8(LocalMail::kBusyMessage);

    // Without asking for the pause a time-out is only reported.
    const auto quiet = await(gateway.mail->recent({}, 60, kNow, false));
    ASSERT_FALSE(quiet);
    EXPECT_TRUE(quiet.error().contains(QStringLiteral("timed out")));
    EXPECT_FALSE(gateway.mail->busy());

    const auto first = await(gateway.mail->recent({}, 60, kNow));
    ASSERT_FALSE(first);
    EXPECT_TRUE(first.error().contains(QStringLiteral("timed out")));
    const auto second = await(gateway.mail->search({}, 1, QStringLiteral("k"), kNow));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), busy);
    // The first, slow call reaches the index (on a loaded machine its thread may start late);
    // the one that timed out while waiting behind it, and the busy one, never do.
    for (int i = 0; i < 100 && index->windows.size() < 1; ++i)
        QThread::msleep(50);
    QThread::msleep(900);
    EXPECT_EQ(index->windows.size(), 1) << "a busy call never reaches the index";

    gateway.clock = kNow.addSecs(479);
    EXPECT_TRUE(gateway.mail->busy());
    gateway.clock = kNow.addSecs(481);
    index->delay = 0ms;
    const auto again = await(gateway.mail->recent({}, 60, kNow));
    ASSERT_TRUE(again) << again.error().toStdString();
    EXPECT_EQ(again->size(), 1);
}

// The sender check reads a local mail's header block through the gateway: the provider's field
// counts, a field the sender wrote below a relay's does not.
TEST(LocalMail, SenderCheckReadsTheHeaderBlock)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch is not installed";
    Maildir box;
    box.add(QStringLiteral("INBOX"), QStringLiteral("signed@x"), QStringLiteral("Bill"), kNow.addSecs(-60),
            "Authentication-Results: mx.provider.test;\n\tdkim=pass header.d=mail.example.org header.s=s1;\n"
            "\tdmarc=pass header.from=example.org\n");
    box.add(QStringLiteral("INBOX"), QStringLiteral("forged@x"), QStringLiteral("Refund"), kNow.addSecs(-120),
            "Authentication-Results: mx.provider.test; spf=none\n"
            "Authentication-Results: relay.example.net; none\n"
            "Authentication-Results: mx.provider.test; dkim=pass header.d=example.org\n");
    box.index();
    Gateway gateway(std::shared_ptr<MailIndex>(makeNotmuchIndex(box.store())));
    const auto found = await(gateway.mail->search({}, 7, QStringLiteral("all"), kNow));
    ASSERT_TRUE(found) << found.error().toStdString();
    ASSERT_EQ(found->size(), 2);

    SenderCheckSources sources;
    sources.local = gateway.mail.get();
    sources.trustedServers = [](const MailHeader &) { return QStringList{QStringLiteral("mx.provider.test")}; };
    EXPECT_EQ(await(verifiedSenderDomain(found->at(0), sources)), QStringLiteral("example.org"));
    EXPECT_FALSE(await(verifiedSenderDomain(found->at(1), sources)));
    // A file read as mail has number 0: nothing is asked of the store. So that asking would
    // show, number 0 is made to name the verified message in the store's own table (the sqlite3
    // program changes it): a check that asked would find that message and verify the sender.
    const qint64 verifiedNumber = found->at(0).local()->id;
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {gateway.folder.filePath(QStringLiteral("mail-ids.sqlite")),
                  QStringLiteral("UPDATE messages SET id = 0 WHERE id = %1;").arg(verifiedNumber)});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    MailHeader asNumberZero = found->at(0);
    asNumberZero.ref = MailHeader::Local{0, found->at(0).local()->box};
    const auto texts = await(gateway.mail->bodies({asNumberZero}, false, true));
    ASSERT_EQ(texts.size(), 1) << "number 0 names the verified message now";
    MailHeader file = found->at(0);
    file.ref = MailHeader::Local{0, 0};
    EXPECT_FALSE(await(verifiedSenderDomain(file, sources)));
    EXPECT_FALSE(await(verifiedSenderDomain(asNumberZero, sources)));
}
