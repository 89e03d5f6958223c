// The mail lister: accounts and mailboxes of the local store, rest marks, the top check and the
// listing pass over a scripted index, and loading mail from a real notmuch index.

#include "mail/maillister.h"
#include "mail/understanding/readingstore.h"
#include "mail/understanding/routingwiring.h"

#include "app/settingsstore.h"
#include "support/coro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <map>

using namespace mivel;
using mivel::test::await;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc());

// The reading queue in memory, recording mark writes.
class MemoryQueue final : public MailQueue
{
public:
    bool contains(const QString &key) override { return known.contains(key); }
    void add(const QueuedMail &mail) override
    {
        const QString key = mail.header.messageKey();
        if (known.contains(key))
            return;
        known << key;
        added << mail;
    }
    std::optional<QString> mark(const QString &name) override
    {
        const auto found = marks.find(name);
        return found == marks.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    void setMark(const QString &name, const QString &value) override
    {
        marks[name] = value;
        markWrites << name;
    }
    int waitingBefore(const QDateTime &, int limit) override { return std::min(waiting, limit); }

    QSet<QString> known;
    QList<QueuedMail> added;
    std::map<QString, QString> marks;
    QStringList markWrites;
    int waiting = 0;
};

// An index of folders answering windows from lists, counting calls; a window call can be made
// slower than the gateway waits (a time-out) or fail.
class FolderIndex final : public MailIndex
{
public:
    std::expected<QList<IndexedMail>, QString> list(const QDateTime &, const QDateTime &) override { return {}; }
    std::expected<std::optional<QString>, QString> file(const QString &) override { return std::optional<QString>(); }
    std::expected<QStringList, QString> folders() override { return QStringList(boxes.keys()); }
    std::expected<QList<IndexedMail>, QString> window(const QString &folder, int first, int count) override
    {
        const int call = ++calls;
        windows << std::pair{folder, first};
        if (slowCalls.contains(call))
            QThread::msleep(2500);
        if (failingCalls.contains(call))
            return std::unexpected(QStringLiteral("That folder can't be read."));
        const QList<IndexedMail> all = boxes.value(folder);
        return all.mid(first - 1, count);
    }
    QStringList ownAddresses() override { return {QStringLiteral("Me@Example.org")}; }

    QMap<QString, QList<IndexedMail>> boxes; // newest first
    std::atomic<int> calls{0};
    QList<std::pair<QString, int>> windows;
    QSet<int> slowCalls;
    QSet<int> failingCalls;
};

// `count` mails named "<prefix>-<n>", newest first, one an hour from `newest` back.
QList<IndexedMail> mails(const QString &prefix, int count, const QDateTime &newest, const QString &folder,
                         qint64 step = 3600)
{
    QList<IndexedMail> list;
    for (int i = 0; i < count; ++i)
        list << IndexedMail{prefix + u'-' + QString::number(i) + QStringLiteral("@x"), prefix, QStringLiteral("a@b"),
                            newest.addSecs(-step * i), {folder}};
    return list;
}

struct Lister {
    explicit Lister(std::shared_ptr<MailIndex> index, std::chrono::milliseconds limit = 10s)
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
        MailLister::Parts listerParts;
        listerParts.mail = mail.get();
        listerParts.settings = &settings;
        listerParts.clock = [this] { return clock; };
        listerParts.temporaryFolder = folder.filePath(QStringLiteral("tmp"));
        QDir().mkpath(listerParts.temporaryFolder);
        listerParts.documentText = [this](QString path) -> QCoro::Task<std::optional<QString>> {
            struct stat info {};
            const QByteArray local = QFile::encodeName(path);
            documents << path;
            modes << (::stat(local.constData(), &info) == 0 ? int(info.st_mode & 0777) : -1);
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            std::optional<QString> text = QStringLiteral("text of ") + QString::number(file.size()) + " bytes";
            co_return text;
        };
        lister = std::make_unique<MailLister>(std::move(listerParts));
    }
    QTemporaryDir folder;
    SettingsStore settings;
    QDateTime clock = kNow;
    std::unique_ptr<LocalMail> mail;
    std::unique_ptr<MailLister> lister;
    QStringList documents;
    QList<int> modes;
};

MailPlace place(const QString &folder)
{
    auto [account, mailbox] = MailAccounts::split(folder, QStringLiteral("Mail"));
    return MailPlace{account, mailbox, false, {QStringLiteral("me@example.org")}, folder};
}

QStringList placeNames(const QList<MailPlace> &places)
{
    QStringList names;
    for (const MailPlace &p : places)
        names << p.account + u'/' + p.mailbox + (p.sent ? QStringLiteral(" (sent)") : QString());
    return names;
}

} // namespace

// ---- Accounts and mailboxes ----

TEST(MailAccounts, ProviderSymbolAndSummary)
{
    using MailAccounts::Account;
    const Account both{QStringLiteral("Mixed"), {QStringLiteral("x@hotmail.it"), QStringLiteral("y@GMAIL.com")}};
    const Account company{QStringLiteral("Work"), {QStringLiteral("me@acme.example")}};
    const Account apple{QStringLiteral("Home"), {QStringLiteral("me@me.com")}};
    EXPECT_EQ(MailAccounts::provider(both), QStringLiteral("Gmail"));
    EXPECT_EQ(MailAccounts::provider(company), QStringLiteral("Work"));
    // Each provider's symbol (the app's symbol names); Yahoo and plain accounts share the plain one.
    const std::pair<Account, const char *> symbols[] = {
        {both, "envelope.badge"},
        {Account{QStringLiteral("O"), {QStringLiteral("me@outlook.com")}}, "envelope.open"},
        {apple, "icloud"},
        {Account{QStringLiteral("Y"), {QStringLiteral("a@yahoo.co.uk")}}, "envelope"},
        {company, "envelope"},
    };
    for (const auto &[account, symbol] : symbols)
        EXPECT_EQ(MailAccounts::symbol(account), QString::fromLatin1(symbol)) << account.name.toStdString();
    EXPECT_EQ(MailAccounts::provider(apple), QStringLiteral("iCloud"));
    EXPECT_EQ(MailAccounts::provider(Account{QStringLiteral("Y"), {QStringLiteral("a@yahoo.co.uk")}}),
              QStringLiteral("Yahoo"));

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    Account off = company;
    off.enabled = false;
    EXPECT_EQ(MailAccounts::summary({}, {}, english), QStringLiteral("No accounts yet"));
    EXPECT_EQ(MailAccounts::summary({off, apple}, {QStringLiteral("Home")}, english), QStringLiteral("No accounts yet"));
    EXPECT_EQ(MailAccounts::summary({both, company, both, apple}, {}, english),
              QStringLiteral("Gmail, Work, Gmail, and iCloud"));
}

TEST(MailAccounts, IncludingRewritesTheSkippedList)
{
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    const QString key = QStringLiteral("mail.skippedAccounts");
    MailAccounts::setIncluded(settings, QStringLiteral("work \"x\""), false);
    MailAccounts::setIncluded(settings, QStringLiteral("work \"x\""), false);
    EXPECT_EQ(settings.object(key)->toStringList(), QStringList{QStringLiteral("work \"x\"")});
    MailAccounts::setIncluded(settings, QStringLiteral("other"), true);
    EXPECT_EQ(settings.object(key)->toStringList(), QStringList{QStringLiteral("work \"x\"")});
    MailAccounts::setIncluded(settings, QStringLiteral("work \"x\""), true);
    EXPECT_TRUE(settings.object(key)->toStringList().isEmpty());

    const auto accounts = MailAccounts::fromFolders({"", "Archive", "gmail/INBOX", "gmail/[Gmail]/All Mail", "work/INBOX"},
                                                    QStringLiteral("Mail"), {QStringLiteral("me@x")});
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_EQ(accounts.at(0).name, QStringLiteral("Mail"));
    EXPECT_EQ(accounts.at(1).name, QStringLiteral("gmail"));
    EXPECT_EQ(accounts.at(2).addresses, QStringList{QStringLiteral("me@x")});
}

TEST(MailLister, ChoosesTheMailboxesWorthReading)
{
    const QStringList folders = {
        "gmail/INBOX", "gmail/[Gmail]/All Mail", "gmail/[Gmail]/Sent Mail", "gmail/Receipts",
        "fr/INBOX", "fr/Tous les messages", "fr/Sent",
        "work/INBOX", "work/Sent Items", "work/Deleted Items", "work/Junk E-mail", "work/Drafts", "work/Notes",
        "work/Invoices",
        "", ".Sent", ".Trash", ".Projects",
        "off/INBOX",
    };
    const auto places = MailLister::choosePlaces(folders, {QStringLiteral("off")}, QStringLiteral("Mail"),
                                                 {QStringLiteral("me@x")});
    EXPECT_EQ(placeNames(places), (QStringList{"gmail/INBOX", "gmail/[Gmail]/All Mail", "fr/INBOX",
                                               "fr/Tous les messages", "work/INBOX", "work/Sent Items (sent)",
                                               "work/Invoices", "Mail/INBOX", "Mail/.Sent (sent)", "Mail/.Projects"}));
    EXPECT_EQ(places.first().folder, QStringLiteral("gmail/INBOX"));
    EXPECT_EQ(places.at(7).folder, QString());
}

TEST(MailLister, RestMarksBackOffAndTolerateDamage)
{
    MemoryQueue queue;
    const MailPlace inbox = place(QStringLiteral("work/INBOX"));
    const MailPlace archive = place(QStringLiteral("work/Archive"));
    const double now = double(kNow.toSecsSinceEpoch());

    MailLister::noteRestFailure(inbox, queue, kNow);
    EXPECT_EQ(queue.marks["rest:work/INBOX"], QString::number(now + 600, 'g', 17) + QStringLiteral(",1"));
    EXPECT_TRUE(MailLister::resting(inbox, queue, kNow));
    EXPECT_FALSE(MailLister::resting(inbox, queue, kNow.addSecs(601)));

    queue.marks["rest:work/Archive"] = QStringLiteral("123,5");
    MailLister::noteRestFailure(archive, queue, kNow);
    EXPECT_EQ(queue.marks["rest:work/Archive"], QString::number(now + 86400, 'g', 17) + QStringLiteral(",6"));
    queue.marks["rest:work/Archive"] = QStringLiteral("1e300,99999999999");
    MailLister::noteRestFailure(archive, queue, kNow);
    EXPECT_EQ(queue.marks["rest:work/Archive"], QString::number(now + 3600, 'g', 17) + QStringLiteral(",1"));
    queue.marks["rest:work/Archive"] = QStringLiteral("0,2147483647");
    MailLister::noteRestFailure(archive, queue, kNow);
    EXPECT_EQ(queue.marks["rest:work/Archive"], QString::number(now + 86400, 'g', 17) + QStringLiteral(",1000001"));
    queue.marks["rest:work/Archive"] = QStringLiteral("garbage");
    EXPECT_FALSE(MailLister::resting(archive, queue, kNow));

    queue.marks["rest:work/INBOX"] = QStringLiteral("0,0");
    queue.markWrites.clear();
    MailLister::clearRest(inbox, queue);
    MailLister::clearRest(place(QStringLiteral("work/None")), queue);
    EXPECT_TRUE(queue.markWrites.isEmpty());
}

TEST(MailLister, EntriesOfTheUsersOwnMailAreSent)
{
    const MailPlace inbox = place(QStringLiteral("work/INBOX"));
    MailHeader header;
    header.sender = QStringLiteral("\"Me\" <ME@Example.ORG>");
    EXPECT_TRUE(MailLister::entry(header, inbox).place->sent);
    header.sender = QStringLiteral("someone@example.org");
    EXPECT_FALSE(MailLister::entry(header, inbox).place->sent);
    MailPlace sent = inbox;
    sent.sent = true;
    EXPECT_TRUE(MailLister::entry(header, sent).place->sent);
}

// ---- Top check ----

TEST(MailLister, TopCheckStopsAtTheFirstPageWithoutNewMail)
{
    auto index = std::make_shared<FolderIndex>();
    const QString folder = QStringLiteral("work/INBOX");
    index->boxes[folder] = mails(QStringLiteral("new"), 23, kNow, folder) + mails(QStringLiteral("old"), 100, kNow.addDays(-2), folder);
    Lister l(index);
    MemoryQueue queue;
    for (const IndexedMail &m : index->boxes[folder].mid(23))
        queue.known << m.messageId;
    queue.marks["top:work/INBOX"] = QStringLiteral("999");
    ASSERT_TRUE(await(l.lister->checkTop(place(folder), queue, kNow)));
    EXPECT_EQ(queue.added.size(), 23);
    // The id query, then pages from 1, 11, 21 and 31.
    ASSERT_EQ(index->windows.size(), 5);
    EXPECT_EQ(index->windows.last().second, 31);
    const QString top = queue.marks["top:work/INBOX"];
    EXPECT_NE(top, QStringLiteral("999"));

    // Nothing new: one id query, nothing queued, the rest mark untouched.
    index->windows.clear();
    queue.marks["rest:work/INBOX"] = QStringLiteral("5,1");
    ASSERT_TRUE(await(l.lister->checkTop(place(folder), queue, kNow)));
    EXPECT_EQ(index->windows.size(), 1);
    EXPECT_EQ(queue.marks["rest:work/INBOX"], QStringLiteral("5,1"));
}

TEST(MailLister, ABurstAfterDowntimeIsQueuedWhole)
{
    auto index = std::make_shared<FolderIndex>();
    const QString folder = QStringLiteral("work/INBOX");
    index->boxes[folder] = mails(QStringLiteral("burst"), 137, kNow, folder, 600)
                           + mails(QStringLiteral("old"), 40, kNow.addDays(-3), folder);
    Lister l(index);
    MemoryQueue queue;
    for (const IndexedMail &m : index->boxes[folder].mid(137))
        queue.known << m.messageId;
    queue.marks["top:work/INBOX"] = QStringLiteral("999999"); // seen before the user went away
    ASSERT_TRUE(await(l.lister->checkTop(place(folder), queue, kNow)));
    EXPECT_EQ(queue.added.size(), 137);

    // On first sight the check reads five pages; the look-back takes the older mail.
    auto fresh = std::make_shared<FolderIndex>();
    fresh->boxes[folder] = mails(QStringLiteral("all"), 60, kNow, folder);
    Lister first(fresh);
    MemoryQueue empty;
    ASSERT_TRUE(await(first.lister->checkTop(place(folder), empty, kNow)));
    EXPECT_EQ(empty.added.size(), 50);
}

TEST(MailLister, ATimeOutLeavesTheTopMarkForTheNextPass)
{
    auto index = std::make_shared<FolderIndex>();
    const QString folder = QStringLiteral("work/INBOX");
    index->boxes[folder] = mails(QStringLiteral("m"), 30, kNow, folder);
    index->slowCalls = {3}; // id query, page 1, then page 2 times out
    Lister l(index, 800ms);
    MemoryQueue queue;
    EXPECT_FALSE(await(l.lister->checkTop(place(folder), queue, kNow)));
    EXPECT_EQ(queue.added.size(), 10);
    EXPECT_FALSE(queue.mark(QStringLiteral("top:work/INBOX")));
    EXPECT_FALSE(l.mail->busy()); // the lister's calls don't make mail busy on their own
}

// ---- Listing pass ----

TEST(MailLister, LookBackBudgetFollowsTheBacklog)
{
    struct Case {
        int waiting;
        int pages;
    };
    for (const Case c : {Case{101, 0}, Case{95, 1}, Case{85, 1}, Case{25, 7}, Case{0, 8}}) {
        auto index = std::make_shared<FolderIndex>();
        index->boxes[QStringLiteral("work/Archive")] =
            mails(QStringLiteral("a"), 200, kNow.addDays(-4), QStringLiteral("work/Archive"));
        Lister l(index);
        MemoryQueue queue;
        queue.waiting = c.waiting;
        ASSERT_TRUE(await(l.lister->scanLocalMail(queue, kNow, false)));
        const QString back = queue.marks["back:work/Archive"];
        EXPECT_EQ(back, c.pages == 0 ? QString() : QString::number(1 + 10 * c.pages)) << c.waiting;
    }
}

TEST(MailLister, LookBackEndsAtTheCutoffOrAShortPage)
{
    auto index = std::make_shared<FolderIndex>();
    const QString a = QStringLiteral("a/Archive"), b = QStringLiteral("b/Archive"), c = QStringLiteral("0/Done"); // the rotation's turn
    // From index 31 the page reaches 121 days back.
    index->boxes[a] = mails(QStringLiteral("a"), 50, kNow.addDays(-115), a, 86400);
    index->boxes[b] = mails(QStringLiteral("b"), 36, kNow, b);
    index->boxes[c] = mails(QStringLiteral("c"), 10, kNow, c);
    Lister l(index);
    MemoryQueue queue;
    queue.marks["back:a/Archive"] = QStringLiteral("1");
    queue.marks["back:b/Archive"] = QStringLiteral("31");
    queue.marks["back:0/Done"] = QStringLiteral("0");
    ASSERT_TRUE(await(l.lister->scanLocalMail(queue, kNow, true)));
    EXPECT_EQ(queue.marks["back:a/Archive"], QStringLiteral("0"));
    EXPECT_EQ(queue.marks["back:b/Archive"], QStringLiteral("0")); // a page of 6
    int aQueued = 0;
    for (const QueuedMail &m : queue.added)
        aQueued += m.header.subject == QStringLiteral("a") ? 1 : 0;
    EXPECT_EQ(aQueued, 6); // 115 to 120 days old; 121 and older are left
    EXPECT_FALSE(queue.markWrites.contains(QStringLiteral("back:0/Done"))); // finished for good
}

TEST(MailLister, TwoTimeOutsInAPassLeaveMailAloneFor480Seconds)
{
    auto index = std::make_shared<FolderIndex>();
    index->boxes[QStringLiteral("a/Archive")] = mails(QStringLiteral("a"), 30, kNow, QStringLiteral("a/Archive"));
    index->boxes[QStringLiteral("a/INBOX")] = mails(QStringLiteral("i"), 5, kNow, QStringLiteral("a/INBOX"));
    index->slowCalls = {1, 2}; // the look-back page, then the inbox's id query
    Lister l(index, 800ms);
    MemoryQueue queue;
    EXPECT_FALSE(await(l.lister->scanLocalMail(queue, kNow, false)));
    EXPECT_TRUE(MailLister::resting(place(QStringLiteral("a/Archive")), queue, kNow));
    EXPECT_TRUE(MailLister::resting(place(QStringLiteral("a/INBOX")), queue, kNow));
    EXPECT_TRUE(l.mail->busy());
    l.clock = kNow.addSecs(481);
    EXPECT_FALSE(l.mail->busy());
}

TEST(MailLister, PassesAreSpacedAndTheRotationTakesTurns)
{
    auto index = std::make_shared<FolderIndex>();
    for (const char *f : {"x/A", "x/B", "x/C", "x/INBOX"})
        index->boxes[QString::fromLatin1(f)] = mails(QString::fromLatin1(f), 3, kNow, QString::fromLatin1(f));
    Lister l(index);
    MemoryQueue queue;
    queue.waiting = 200; // no look-back
    ASSERT_TRUE(await(l.lister->scanLocalMail(queue, kNow, false)));
    EXPECT_TRUE(queue.mark(QStringLiteral("top:x/INBOX")));
    EXPECT_TRUE(queue.mark(QStringLiteral("top:x/A")));
    const int calls = index->calls;
    ASSERT_TRUE(await(l.lister->scanLocalMail(queue, kNow.addSecs(100), false)));
    EXPECT_EQ(index->calls, calls); // nothing read within 180 s
    ASSERT_TRUE(await(l.lister->scanLocalMail(queue, kNow.addSecs(200), true)));
    EXPECT_TRUE(queue.mark(QStringLiteral("top:x/B")));
    EXPECT_FALSE(queue.mark(QStringLiteral("top:x/C")));

    l.mail->holdOff(kNow.addSecs(60));
    EXPECT_FALSE(await(l.lister->scanLocalMail(queue, kNow.addSecs(900), true)));
}

namespace {
class CountingGmail final : public GmailLookBack
{
public:
    bool signedIn() const override { return true; }
    QCoro::Task<void> lookBack(MailQueue &) override
    {
        ++walks;
        co_return;
    }
    int walks = 0;
};
} // namespace

TEST(MailLister, EntryWalksGmailWhenTheLocalStoreIsMissing)
{
    auto index = std::make_shared<FolderIndex>();
    CountingGmail gmail;
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("t"));
    LocalMail::Parts parts;
    parts.index = index;
    parts.idsFile = dir.filePath(QStringLiteral("ids.sqlite"));
    LocalMail mail(std::move(parts));
    MailLister::Parts listerParts;
    listerParts.mail = &mail;
    listerParts.settings = &settings;
    listerParts.storeReady = [] { return false; };
    listerParts.gmail = &gmail;
    MailLister lister(std::move(listerParts));
    MemoryQueue queue;
    EXPECT_TRUE(await(lister.listNewMail(queue, kNow, false)));
    EXPECT_EQ(index->calls, 0);
    EXPECT_EQ(gmail.walks, 1);
}

// ---- Against a real notmuch index ----

namespace {

bool haveNotmuch()
{
    return !QStandardPaths::findExecutable(QStringLiteral("notmuch")).isEmpty();
}

// A Maildir written by Python's email package and indexed by notmuch.
class RealStore
{
public:
    // `script` builds messages: a Python snippet calling add(folder, name, message, flags).
    explicit RealStore(const QString &script)
    {
        const QString program = QStringLiteral(R"(
import email.message, email.utils, os, sys
store = sys.argv[1]
count = 0
def add(folder, message, flags="S"):
    global count
    count += 1
    d = os.path.join(store, folder)
    for s in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(d, s), exist_ok=True)
    with open(os.path.join(d, "cur", "%d.test:2,%s" % (count, flags)), "wb") as f:
        f.write(bytes(message))
def mail(subject, mid, when, sender="Ada <ada@example.org>"):
    m = email.message.EmailMessage()
    m["From"] = sender
    m["To"] = "me@example.org"
    m["Subject"] = subject
    m["Date"] = email.utils.formatdate(when)
    if mid:
        m["Message-ID"] = "<%s>" % mid
    return m
NOW = %1
)") .arg(kNow.toSecsSinceEpoch()) + script;
        QFile file(m_root.filePath(QStringLiteral("make.py")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(program.toUtf8());
        file.close();
        run(QStringLiteral("python3"), {file.fileName(), store()});
        QFile config(m_root.filePath(QStringLiteral("notmuch-config")));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[database]\npath=%1\n[user]\nprimary_email=me@example.org\n[new]\ntags=unread;\n"
                                    "[maildir]\nsynchronize_flags=true\n")
                         .arg(store())
                         .toUtf8());
        config.close();
        run(QStringLiteral("notmuch"), {QStringLiteral("new"), QStringLiteral("--quiet")});
        // The gateway opens the database by its path alone, reading the settings kept inside it.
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

} // namespace

TEST(MailListerStore, WindowsRepliedFlagsAndOddFolderNames)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch isn't installed";
    RealStore store(QStringLiteral(R"(
for i in range(13):
    add("work/INBOX", mail("inbox %d" % i, "in-%d@x" % i, NOW - 3600 * i), "RS" if i == 2 else "S")
add("work/we\"ird) OR folder:work", mail("odd", "odd@x", NOW - 10))
add("work/Sent", mail("mine", None, NOW - 20, "Me <me@example.org>"))
for days in (200, 1, 10):
    add("work/Old", mail("%d days" % days, "old-%d@x" % days, NOW - days * 86400))
)"));
    Lister l(std::shared_ptr<MailIndex>(makeNotmuchIndex(store.store())));
    const auto places = await(l.lister->mailboxes());
    ASSERT_TRUE(places);
    EXPECT_EQ(placeNames(*places),
              (QStringList{"work/INBOX", "work/Old", "work/Sent (sent)", "work/we\"ird) OR folder:work"}));
    EXPECT_EQ(places->first().addresses, QStringList{QStringLiteral("me@example.org")});

    const auto page2 = await(l.mail->window(QStringLiteral("work/INBOX"), 11, 10));
    ASSERT_TRUE(page2);
    ASSERT_EQ(page2->size(), 3);
    EXPECT_EQ(page2->first().subject, QStringLiteral("inbox 10"));
    const auto page1 = await(l.mail->window(QStringLiteral("work/INBOX"), 1, 10));
    ASSERT_TRUE(page1);
    EXPECT_TRUE(await(l.lister->wasRepliedTo(page1->at(2).local()->id)));
    EXPECT_FALSE(await(l.lister->wasRepliedTo(page1->at(3).local()->id)));
    EXPECT_FALSE(await(l.lister->wasRepliedTo(987654)));

    // A folder name written like query syntax reads only that folder.
    const auto odd = await(l.mail->window(QStringLiteral("work/we\"ird) OR folder:work"), 1, 10));
    ASSERT_TRUE(odd);
    ASSERT_EQ(odd->size(), 1);
    EXPECT_EQ(odd->first().subject, QStringLiteral("odd"));

    // Pages reaching past recent mail read the older mail in date order.
    const auto old = await(l.mail->window(QStringLiteral("work/Old"), 1, 10));
    ASSERT_TRUE(old);
    QStringList oldSubjects;
    for (const MailHeader &h : *old)
        oldSubjects << h.subject;
    EXPECT_EQ(oldSubjects, (QStringList{"1 days", "10 days", "200 days"}));
    const auto second = await(l.mail->window(QStringLiteral("work/Old"), 3, 1));
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 1);
    EXPECT_EQ(second->first().subject, QStringLiteral("200 days"));

    // A mail without a Message-ID still has a number and a top id.
    const auto top = await(l.lister->topId(places->at(2)));
    ASSERT_TRUE(top);
    EXPECT_GT(*top, 0);
    EXPECT_EQ(await(l.lister->topId(place(QStringLiteral("work/Missing")))), std::optional<qint64>(0));

    MemoryQueue queue;
    ASSERT_TRUE(await(l.lister->scanLocalMail(queue, kNow, true)));
    // Everything but the 200-day-old mail by the look-back; that one by the first top check of
    // the folder, which has no age limit.
    EXPECT_EQ(queue.added.size(), 18);
}

TEST(MailListerStore, LoadsMailWithAttachmentTextThroughPrivateFiles)
{
    if (!haveNotmuch())
        GTEST_FAIL() << "notmuch isn't installed";
    RealStore store(QStringLiteral(R"(
m = mail("Re: Fwd: Your bill", "bill@x", NOW - 60)
m.set_content("See attached.\n")
m.add_attachment(b"%PDF-1.4 fake", maintype="application", subtype="pdf", filename="Bill.PDF")
m.add_attachment("a,b\n1,\xff2\n".encode("latin-1"), maintype="text", subtype="csv", filename="DATA.CSV")
m.add_attachment(b"PK pass", maintype="application", subtype="vnd.apple.pkpass", filename="ticket.pkpass")
m.add_attachment(b"GIF89a", maintype="image", subtype="gif", filename="logo.gif")
add("INBOX", m)
p = mail("Plain", "plain@x", NOW - 70)
p.set_content("Just text.\n")
add("INBOX", p)
)"));
    Lister l(std::shared_ptr<MailIndex>(makeNotmuchIndex(store.store())));
    const auto page = await(l.mail->window(QStringLiteral("INBOX"), 1, 10));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 2);
    const MailPlace inbox = place(QStringLiteral("INBOX"));

    const auto item = await(l.lister->loadItem(QueuedMail{page->at(0), inbox}));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->subject, QStringLiteral("Your bill"));
    EXPECT_EQ(item->header.subject, QStringLiteral("Re: Fwd: Your bill"));
    ASSERT_EQ(item->files.size(), 3);
    EXPECT_EQ(item->files.at(0).name, QStringLiteral("Bill.PDF"));
    EXPECT_EQ(item->files.at(2).name, QStringLiteral("ticket.pkpass"));
    EXPECT_EQ(item->body, QStringLiteral("See attached.\n\n\n[Attached: Bill.PDF]\ntext of 13 bytes"
                                         "\n\n[Attached: DATA.CSV]\na,b\n1,\uFFFD2\n"));
    // The PDF went through an owner-only file named as the reader's, removed afterwards.
    ASSERT_EQ(l.documents.size(), 1);
    EXPECT_TRUE(QFileInfo(l.documents.first()).fileName().startsWith(QStringLiteral("mivel-read-")));
    EXPECT_TRUE(l.documents.first().endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(l.modes.first(), 0600);
    EXPECT_FALSE(QFile::exists(l.documents.first()));

    const auto plain = await(l.lister->loadItem(QueuedMail{page->at(1), inbox}));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->files.isEmpty());
    EXPECT_EQ(plain->body, QStringLiteral("Just text.\n"));

    // No place, or the number 0 of a file that didn't come by mail: nothing to load.
    EXPECT_FALSE(await(l.lister->loadItem(QueuedMail{page->at(1), std::nullopt})));
    MailHeader none = page->at(1);
    none.ref = MailHeader::Local{0, 0};
    EXPECT_FALSE(await(l.lister->loadItem(QueuedMail{none, inbox})));

    // A failed hand-off tried again loads its mail with the place the reading store kept for it.
    ReadingStore stored(l.folder.filePath(QStringLiteral("understanding.sqlite")));
    ASSERT_EQ(stored.queue({{page->at(0), ReadingStore::Place{inbox.account, inbox.mailbox, inbox.sent, inbox.addresses}}}), 1);
    const MailRouting::LoadMail load = routingMailLoader(*l.lister, stored);
    const auto again = await(load(page->at(0)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->subject, QStringLiteral("Your bill"));
    EXPECT_EQ(again->files.size(), 3);
    // A mail the store never listed has no place to be read from.
    EXPECT_FALSE(await(load(page->at(1))));
}
