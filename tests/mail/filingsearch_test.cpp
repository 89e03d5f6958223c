// Filing mail attachments (real files: modes, names, links) and searching all mail (notmuch over
// a generated Maildir for the local store, Gmail as a double).

#include "mail/allmailsearch.h"
#include "mail/attachmentfiling.h"

#include "app/settingsstore.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mivel;
using mivel::test::await;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC);

int modeOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

struct Filing {
    QTemporaryDir data;
    bool automatic = true;
    std::optional<AttachmentFiler::Outcome> outcome = AttachmentFiler::Outcome{true, QStringLiteral("bill")};
    QStringList routed; // file paths the router saw
    QStringList texts;
    QStringList told;   // "file|subject|sender"

    QString folder() const { return data.filePath(QStringLiteral("mail-files")); }

    AttachmentFiler filer(QString tag = QStringLiteral("A1B2C3"))
    {
        AttachmentFiler::Parts parts;
        parts.folder = folder();
        parts.automatic = [this] { return automatic; };
        parts.attachmentText = [](QString name, QByteArray data) -> QCoro::Task<std::optional<QString>> {
            if (name.endsWith(QStringLiteral(".csv")))
                co_return QString::fromUtf8(data);
            co_return std::nullopt;
        };
        parts.routeReading = [this](MailSense::Reading, QString file, QString text, MailItem,
                                    QDateTime) -> QCoro::Task<std::optional<AttachmentFiler::Outcome>> {
            routed << file;
            texts << text;
            EXPECT_TRUE(QFile::exists(file));
            co_return outcome;
        };
        parts.tell = [this](AttachmentFiler::Outcome o, QString file, QString subject, QString sender) -> QCoro::Task<void> {
            EXPECT_EQ(std::any_cast<QString>(o.detail), QStringLiteral("bill"));
            told << file + u'|' + subject + u'|' + sender;
            co_return;
        };
        parts.tag = [tag] { return tag; };
        return AttachmentFiler(std::move(parts));
    }
};

MailItem mailWith(QList<MailItem::File> files, QDateTime received = QDateTime(QDate(2025, 3, 3), QTime(9, 30), Qt::UTC))
{
    MailItem item;
    item.header.subject = QStringLiteral("Your results");
    item.header.sender = QStringLiteral("Lab <lab@example.org>");
    item.header.received = received;
    item.files = std::move(files);
    return item;
}

MailSense::Reading labReport()
{
    MailSense::Reading r;
    r.kind = QStringLiteral("lab_report");
    r.summary = QStringLiteral("blood test");
    return r;
}

} // namespace

TEST(AttachmentFiler, FileNames)
{
    struct Case {
        QDateTime received;
        const char *name;
        const char *file;
    };
    const Case cases[] = {
        {QDateTime(QDate(2025, 3, 3), QTime(9, 30), Qt::UTC), "Result 1/2.pdf", "2025-03-03-A1B2C3-Result 1-2.pdf"},
        {QDateTime(QDate(2025, 3, 3), QTime(9, 30), Qt::UTC), "a:b.csv", "2025-03-03-A1B2C3-a-b.csv"},
        {QDateTime(QDate(2025, 3, 3), QTime(9, 30), Qt::UTC), "../../.bashrc.pdf", "2025-03-03-A1B2C3--..-.bashrc.pdf"},
        // The day is the UTC day: 00:30 in Tokyo is still the day before.
        {QDateTime(QDate(2025, 3, 4), QTime(0, 30), QTimeZone("Asia/Tokyo")), "x.png", "2025-03-03-A1B2C3-x.png"},
    };
    for (const Case &c : cases) {
        const QString name = AttachmentFiler::fileName(c.received, QStringLiteral("A1B2C3"), QString::fromUtf8(c.name));
        EXPECT_EQ(name, QString::fromUtf8(c.file)) << c.name;
        EXPECT_FALSE(name.contains(u'/')) << c.name;
    }
}

TEST(AttachmentFiler, FilesTheFirstFiledKindOwnerOnly)
{
    Filing f;
    auto filer = f.filer();
    const MailItem mail = mailWith({{QStringLiteral("ticket.pkpass"), "pass"},
                                    {QStringLiteral("Result 1/2.PDF"), "%PDF-1.4 lab"},
                                    {QStringLiteral("values.csv"), "a,b"}});
    EXPECT_TRUE(await(filer.fileMailAttachment(labReport(), mail, false, kNow)));
    const QString expected = f.folder() + QStringLiteral("/2025-03-03-A1B2C3-Result 1-2.PDF");
    EXPECT_EQ(f.routed, QStringList{expected});
    QFile kept(expected);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("%PDF-1.4 lab"));
    EXPECT_EQ(modeOf(expected), 0600);
    EXPECT_EQ(modeOf(f.folder()), 0700);
    EXPECT_EQ(f.told, QStringList{expected + QStringLiteral("|Your results|Lab <lab@example.org>")});
    EXPECT_EQ(QDir(f.folder()).entryList(QDir::Files).size(), 1);

    // A forwarded mail tells the original sender; a CSV's text reaches the router.
    Filing g;
    auto csvFiler = g.filer();
    MailItem forwarded = mailWith({{QStringLiteral("values.csv"), "a,b"}, {QStringLiteral("x.pdf"), "%PDF"}});
    forwarded.forwardedFrom = QStringLiteral("Clinic <c@clinic.example>");
    EXPECT_TRUE(await(csvFiler.fileMailAttachment(labReport(), forwarded, false, kNow)));
    EXPECT_EQ(g.texts, QStringList{QStringLiteral("a,b")});
    ASSERT_EQ(g.told.size(), 1);
    EXPECT_TRUE(g.told[0].endsWith(QStringLiteral("|Clinic <c@clinic.example>")));
}

TEST(AttachmentFiler, WhatLeavesNoFileAndWhatKeepsOneWaiting)
{
    struct Case {
        const char *name;
        bool automatic;
        QList<MailItem::File> files;
        std::optional<AttachmentFiler::Outcome> outcome;
        bool result;
        int filesLeft;
    };
    const QList<MailItem::File> pdf{{QStringLiteral("a.pdf"), "%PDF"}};
    const Case cases[] = {
        {"automatic routing off", false, pdf, AttachmentFiler::Outcome{true, QStringLiteral("bill")}, false, 0},
        {"no filed kind", true, {{QStringLiteral("a.pkpass"), "x"}, {QStringLiteral("b.docx"), "y"}},
         AttachmentFiler::Outcome{true, QStringLiteral("bill")}, false, 0},
        {"router placed it nowhere", true, pdf, AttachmentFiler::Outcome{false, {}}, false, 0},
        // No route took it: kept, to wait for one (the landed handlers' test checks the waiting).
        {"router gave no outcome: the file is kept", true, pdf, std::nullopt, true, 1},
    };
    for (const Case &c : cases) {
        Filing f;
        f.automatic = c.automatic;
        f.outcome = c.outcome;
        auto filer = f.filer();
        EXPECT_EQ(await(filer.fileMailAttachment(labReport(), mailWith(c.files), false, kNow)), c.result) << c.name;
        EXPECT_EQ(QDir(f.folder()).entryList(QDir::Files).size(), c.filesLeft) << c.name;
        EXPECT_TRUE(f.told.isEmpty()) << c.name;
    }

    // Quiet: the file stays, nobody is told.
    Filing quiet;
    auto filer = quiet.filer();
    EXPECT_TRUE(await(filer.fileMailAttachment(labReport(), mailWith(pdf), true, kNow)));
    EXPECT_EQ(QDir(quiet.folder()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(quiet.told.isEmpty());

    // What couldn't be saved is told even for an old mail: the file stays, to be read again.
    Filing unsaved;
    unsaved.outcome = AttachmentFiler::Outcome{true, QStringLiteral("bill"), true};
    auto again = unsaved.filer();
    EXPECT_TRUE(await(again.fileMailAttachment(labReport(), mailWith(pdf), true, kNow)));
    EXPECT_EQ(QDir(unsaved.folder()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(unsaved.told.size(), 1);
}

TEST(AttachmentFiler, NeverWritesOverAFileOrThroughALink)
{
    Filing f;
    QDir().mkpath(f.folder());
    const QString target = f.data.filePath(QStringLiteral("victim.txt"));
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep me");
    victim.close();
    // Every name the filer can choose is taken: one by a link to another file, one by a file.
    const QString linked = f.folder() + QStringLiteral("/2025-03-03-A1B2C3-a.pdf");
    ASSERT_TRUE(QFile::link(target, linked));
    auto filer = f.filer();
    EXPECT_FALSE(await(filer.fileMailAttachment(labReport(), mailWith({{QStringLiteral("a.pdf"), "%PDF evil"}}), false, kNow)));
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(f.routed.isEmpty());

    EXPECT_FALSE(AttachmentFiler::writeNewFile(target, "x"));
    // A fresh tag per try gets past a taken name.
    int tries = 0;
    Filing g;
    AttachmentFiler::Parts parts;
    QDir().mkpath(g.folder());
    QFile taken(g.folder() + QStringLiteral("/2025-03-03-AAAAAA-a.pdf"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    auto second = g.filer();
    (void)second;
    AttachmentFiler::Parts p;
    p.folder = g.folder();
    p.automatic = [] { return true; };
    p.routeReading = [](MailSense::Reading, QString, QString, MailItem, QDateTime) -> QCoro::Task<std::optional<AttachmentFiler::Outcome>> {
        co_return AttachmentFiler::Outcome{true, {}};
    };
    p.tag = [&tries] { return ++tries == 1 ? QStringLiteral("AAAAAA") : QStringLiteral("BBBBBB"); };
    AttachmentFiler retrying(std::move(p));
    EXPECT_TRUE(await(retrying.fileMailAttachment(labReport(), mailWith({{QStringLiteral("a.pdf"), "%PDF"}}), true, kNow)));
    EXPECT_TRUE(QFile::exists(g.folder() + QStringLiteral("/2025-03-03-BBBBBB-a.pdf")));
}

// ---- searching all mail --------------------------------------------------------------------

namespace {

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

    void add(const QString &folder, const QString &id, const QString &subject, const QDateTime &date)
    {
        const QString dir = store() + u'/' + folder;
        for (const char *sub : {"cur", "new", "tmp"})
            QDir().mkpath(dir + u'/' + QLatin1String(sub));
        QFile file(dir + QStringLiteral("/cur/%1.mail:2,S").arg(++m_count));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("From: Ada <ada@example.org>\nTo: me@example.org\nSubject: " + subject.toUtf8() + "\nDate: "
                   + rfc2822(date).toUtf8() + "\nMessage-ID: <" + id.toUtf8() + ">\n\nHello.\n");
    }

    bool index()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("notmuch")).isEmpty())
            return false;
        QProcess notmuch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NOTMUCH_CONFIG"), m_root.filePath(QStringLiteral("notmuch-config")));
        notmuch.setProcessEnvironment(env);
        notmuch.start(QStringLiteral("notmuch"), {QStringLiteral("new"), QStringLiteral("--quiet")});
        EXPECT_TRUE(notmuch.waitForFinished(60000));
        EXPECT_EQ(notmuch.exitCode(), 0) << notmuch.readAllStandardError().toStdString();
        return notmuch.exitCode() == 0;
    }

private:
    QTemporaryDir m_root;
    int m_count = 0;
};

MailHeader gmailHit(const QString &id, const QString &messageID, const QDateTime &received)
{
    MailHeader h;
    h.ref = MailHeader::Gmail{id};
    h.messageID = messageID;
    h.subject = QStringLiteral("Invoice from Gmail");
    h.sender = QStringLiteral("Bo <bo@example.org>");
    h.received = received;
    return h;
}

struct Search {
    Maildir box;
    QTemporaryDir folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    std::unique_ptr<LocalMail> mail;
    bool ready = true;
    QStringList connected;
    QStringList signedIn;
    QHash<QString, QList<MailHeader>> hits;
    QSet<QString> failing;
    QStringList queries;
    QStringList logged;

    void open()
    {
        LocalMail::Parts parts;
        parts.index = std::shared_ptr<MailIndex>(makeNotmuchIndex(box.store()));
        parts.settings = &settings;
        parts.searchesFile = folder.filePath(QStringLiteral("mail-searches.json"));
        parts.idsFile = folder.filePath(QStringLiteral("mail-ids.sqlite"));
        parts.now = [] { return kNow; };
        mail = std::make_unique<LocalMail>(std::move(parts));
    }

    AllMailSearch search()
    {
        AllMailSearch::Parts parts;
        parts.mail = mail.get();
        parts.storeReady = [this] { return ready; };
        parts.connectedAccounts = [this] { return connected; };
        parts.signedInAccounts = [this] { return signedIn; };
        parts.search = [this](QString account, QString query, int limit) -> QCoro::Task<gmail::Result<QList<MailHeader>>> {
            EXPECT_EQ(limit, 100);
            queries << account + u' ' + query;
            if (failing.contains(account))
                co_return std::unexpected(gmail::Failure::problem(QStringLiteral("Gmail refused the search.")));
            co_return hits.value(account);
        };
        parts.log = [this](QString line) { logged << line; };
        return AllMailSearch(std::move(parts));
    }
};

MailFilter subjectHas(const QString &text)
{
    return MailFilter{{MailTest{MailTest::Field::Subject, text}}, false};
}

} // namespace

// A process killed part way through copying an attachment (here by the kernel, for passing the
// file-size limit half-way) leaves no file cut short under the attachment's name: the name holds
// the whole file or nothing, and the next copy of it takes the name.
TEST(AttachmentFiler, AKillMidWriteLeavesNoFileCutShort)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("2026-12-18-A1B2C3-statement.pdf"));
    const QByteArray data(256 * 1024, 'p');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit half{rlim_t(data.size() / 2), rlim_t(data.size() / 2)};
        ::setrlimit(RLIMIT_FSIZE, &half);
        (void)AttachmentFiler::writeNewFile(path, data);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy wasn't stopped part way";
    EXPECT_FALSE(QFileInfo::exists(path)) << QFileInfo(path).size() << " of " << data.size() << " bytes under the name";

    ASSERT_TRUE(AttachmentFiler::writeNewFile(path, data));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), data);
    EXPECT_EQ(modeOf(path), 0600);
}

TEST(AllMailSearch, GmailQueryQuotesTheWords)
{
    EXPECT_EQ(AllMailSearch::gmailQuery({QStringLiteral("invoice")}, 30), QStringLiteral("\"invoice\" newer_than:30d"));
    // Words can't end their quotes or add operators.
    EXPECT_EQ(AllMailSearch::gmailQuery({QStringLiteral("a\" OR from:boss \"b"), QStringLiteral(" "), QStringLiteral("x\\y")}, 0),
              QStringLiteral("\"a OR from:boss b\" \"x y\" newer_than:1d"));
}

TEST(AllMailSearch, MergesLocalAndGmail)
{
    Search s;
    s.box.add(QStringLiteral("INBOX"), QStringLiteral("shared@x"), QStringLiteral("Invoice 12"), kNow.addDays(-2));
    s.box.add(QStringLiteral("INBOX"), QStringLiteral("local@x"), QStringLiteral("Invoice 11"), kNow.addDays(-5));
    s.box.add(QStringLiteral("INBOX"), QStringLiteral("other@x"), QStringLiteral("Lunch"), kNow.addDays(-1));
    if (!s.box.index())
        GTEST_FAIL() << "notmuch is not installed";
    s.open();
    s.connected = s.signedIn = {QStringLiteral("gmail"), QStringLiteral("gmail-2")};
    s.hits.insert(QStringLiteral("gmail"), {gmailHit(QStringLiteral("g1"), QStringLiteral("<SHARED@x>"), kNow.addDays(-2).addSecs(60)),
                                            gmailHit(QStringLiteral("g2"), QStringLiteral("gmail-only@x"), kNow.addDays(-3))});
    s.failing.insert(QStringLiteral("gmail-2"));
    auto search = s.search();
    const QString query = AllMailSearch::gmailQuery({QStringLiteral("invoice")}, 30);
    const auto result = await(search.searchAll(subjectHas(QStringLiteral("invoice")), query, 30, std::nullopt, kNow));
    QStringList keys;
    for (const MailHeader &h : result.headers)
        keys << h.messageKey();
    // The copy in both sources is listed once, at its newest copy's place.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("shared@x"), QStringLiteral("gmail-only@x"), QStringLiteral("local@x")}));
    EXPECT_TRUE(std::holds_alternative<MailHeader::Gmail>(result.headers[0].ref));
    EXPECT_EQ(result.lookedIn, (QStringList{QStringLiteral("Mail 2"), QStringLiteral("Gmail 2")}));
    EXPECT_FALSE(result.problem);
    EXPECT_FALSE(result.mailClosed);
    EXPECT_EQ(s.logged, (QStringList{QStringLiteral("search failed (gmail-2): Gmail refused the search."),
                                     QStringLiteral("search (30 days): 2 in 2 accounts")}));
    EXPECT_EQ(s.queries.size(), 2);

    // Through the cached search the same.
    const auto cached = await(search.searchAll(subjectHas(QStringLiteral("invoice")), query, 30, QStringLiteral("k"), kNow));
    EXPECT_EQ(cached.headers.size(), 3);
    EXPECT_TRUE(s.mail->kept(QStringLiteral("k")));
}

TEST(AllMailSearch, WhatTheUserIsToldWhenSourcesFail)
{
    const QString missing = QString::fromUtf8(AllMailSearch::kLocalMissing);
    const QString signIn = QString::fromUtf8(AllMailSearch::kGmailSignIn);
    struct Case {
        const char *name;
        bool ready;
        QStringList connected;
        QStringList signedIn;
        bool gmailFails;
        QStringList lookedIn;
        std::optional<QString> problem;
        bool mailClosed;
    };
    const QStringList one{QStringLiteral("gmail")};
    const Case cases[] = {
        {"no store, no Gmail", false, {}, {}, false, {}, missing, true},
        {"no store, Gmail answers", false, one, one, false, {QStringLiteral("Gmail 3")}, std::nullopt, false},
        {"store empty, no Gmail", true, {}, {}, false, {QStringLiteral("Mail 0")}, std::nullopt, false},
        {"store answers, Gmail signed out", true, one, {}, false, {QStringLiteral("Mail 0")}, std::nullopt, false},
        {"no store, Gmail signed out", false, one, {}, false, {}, missing, true},
        {"no store, Gmail failing", false, one, one, true, {}, missing, true},
    };
    for (const Case &c : cases) {
        Search s;
        s.box.add(QStringLiteral("INBOX"), QStringLiteral("l@x"), QStringLiteral("Lunch"), kNow.addDays(-1));
        if (!s.box.index())
            GTEST_FAIL() << "notmuch is not installed";
        s.open();
        s.ready = c.ready;
        s.connected = c.connected;
        s.signedIn = c.signedIn;
        if (c.gmailFails)
            s.failing.insert(QStringLiteral("gmail"));
        s.hits.insert(QStringLiteral("gmail"), {gmailHit(QStringLiteral("a"), QStringLiteral("a@x"), kNow),
                                                gmailHit(QStringLiteral("b"), QStringLiteral("b@x"), kNow),
                                                gmailHit(QStringLiteral("c"), QStringLiteral("c@x"), kNow)});
        auto search = s.search();
        const auto result = await(search.searchAll(subjectHas(QStringLiteral("invoice")), QStringLiteral("\"invoice\""), 30,
                                                   std::nullopt, kNow));
        EXPECT_EQ(result.lookedIn, c.lookedIn) << c.name;
        EXPECT_EQ(result.problem, c.problem) << c.name;
        EXPECT_EQ(result.mailClosed, c.mailClosed) << c.name;
    }

    // Gmail signed out and nothing else: the Gmail searcher says so.
    Search s;
    s.connected = {QStringLiteral("gmail")};
    auto search = s.search();
    const auto gmail = await(search.searchGmail(QStringLiteral("x"), 7));
    ASSERT_TRUE(gmail.headers);
    EXPECT_TRUE(gmail.headers->isEmpty());
    EXPECT_EQ(gmail.problem, signIn);
    EXPECT_TRUE(s.queries.isEmpty());
}
