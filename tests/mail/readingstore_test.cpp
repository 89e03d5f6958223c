// The reading store on real SQLite files, with the sqlite3 command-line tool as a second
// connection: queueing, reading, failures, windows, requeueing, marks, file modes, a store that
// can't open, and the queues of the lister and the Gmail routing on top of it.

#include "mail/understanding/readingstore.h"
#include "mail/understanding/storequeues.h"

#include "app/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace mivel;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

MailHeader header(const QString &messageID, qint64 secondsAgo = 3600, MailHeader::Ref ref = MailHeader::Local{1, 1})
{
    MailHeader h;
    h.ref = ref;
    h.messageID = messageID;
    h.subject = QStringLiteral("Subject ") + messageID;
    h.sender = QStringLiteral("Shop <shop@example.com>");
    h.received = kNow.addSecs(-secondsAgo);
    return h;
}

MailSense::Reading reading(const QString &kind, const QString &summary = QStringLiteral("s"))
{
    MailSense::Reading r;
    r.kind = kind;
    r.summary = summary;
    r.read = kNow;
    return r;
}

QString sqlite(const QString &path, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 3000"), path, sql});
    p.waitForFinished(10000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("understanding.sqlite")); }
};

using ReadingStoreTest = Fixture;

} // namespace

TEST_F(ReadingStoreTest, QueuesEachMailOnceWhateverTheSpellingOfItsKey)
{
    ReadingStore store(path());
    struct Case {
        const char *name;
        MailHeader first;
        MailHeader again;
        QString key;
    };
    const std::vector<Case> cases{
        {"case and brackets", header(QStringLiteral("<ABC@Example.COM>")), header(QStringLiteral(" \tabc@example.com ")),
         QStringLiteral("abc@example.com")},
        {"local without Message-ID", header(QString(), 10, MailHeader::Local{1234, 7}),
         header(QString(), 20, MailHeader::Local{1234, 7}), QStringLiteral("local:7:1234")},
        {"gmail without Message-ID", header(QString(), 10, MailHeader::Gmail{QStringLiteral("gmail-2/18c0f")}),
         header(QStringLiteral("<>"), 30, MailHeader::Gmail{QStringLiteral("gmail-2/18c0f")}),
         QStringLiteral("gmail:gmail-2/18c0f")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.queue({{c.first, std::nullopt}}), 1);
        EXPECT_EQ(store.queue({{c.again, std::nullopt}}), 0);
        EXPECT_TRUE(store.contains(c.key));
        EXPECT_EQ(sqlite(path(), QStringLiteral("SELECT COUNT(*) FROM mail WHERE key = '%1'").arg(c.key)),
                  QStringLiteral("1"));
    }
    // Two of one batch with the same key: one row, counted once.
    EXPECT_EQ(store.queue({{header(QStringLiteral("x@y")), std::nullopt}, {header(QStringLiteral("<X@Y>")), std::nullopt}}), 1);
    EXPECT_EQ(sqlite(path(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(ReadingStoreTest, QueueingAgainLeavesReadAndGivenUpRowsAlone)
{
    ReadingStore store(path());
    store.queue({{header(QStringLiteral("read@x")), std::nullopt}, {header(QStringLiteral("gone@x")), std::nullopt}});
    store.markRead({reading(QStringLiteral("receipt"))}, QStringLiteral("read@x"), kNow);
    for (int i = 0; i < 3; ++i)
        store.noteFailure(QStringLiteral("gone@x"), 3);
    EXPECT_EQ(store.queue({{header(QStringLiteral("read@x")), std::nullopt}, {header(QStringLiteral("gone@x")), std::nullopt}}), 0);
    EXPECT_EQ(store.state(QStringLiteral("read@x")), ReadingStore::State::Read);
    EXPECT_EQ(store.state(QStringLiteral("gone@x")), ReadingStore::State::GivenUp);
    EXPECT_EQ(store.counts(), (ReadingStore::Counts{0, 1, 1}));
}

TEST_F(ReadingStoreTest, FailuresGiveAMailUpAtTheLimit)
{
    ReadingStore store(path());
    EXPECT_EQ(store.counts(), (ReadingStore::Counts{0, 0, 0}));
    store.queue({{header(QStringLiteral("a@x")), std::nullopt}});
    EXPECT_EQ(store.noteFailure(QStringLiteral("a@x"), 3), ReadingStore::State::Waiting);
    EXPECT_EQ(store.noteFailure(QStringLiteral("a@x"), 3), ReadingStore::State::Waiting);
    EXPECT_EQ(store.waiting(10, kNow.addDays(-1), kNow).value(0).tries, 2);
    EXPECT_EQ(store.noteFailure(QStringLiteral("a@x"), 3), ReadingStore::State::GivenUp);
    EXPECT_TRUE(store.waiting(10, kNow.addDays(-1), kNow).isEmpty());
    // No row: waiting, and nothing is made.
    EXPECT_EQ(store.noteFailure(QStringLiteral("none@x"), 1), ReadingStore::State::Waiting);
    EXPECT_FALSE(store.contains(QStringLiteral("none@x")));
    // A late failure doesn't give up a mail read in the meantime.
    store.queue({{header(QStringLiteral("b@x")), std::nullopt}});
    store.markRead({}, QStringLiteral("b@x"), kNow);
    EXPECT_EQ(store.noteFailure(QStringLiteral("b@x"), 1), ReadingStore::State::Read);
}

TEST_F(ReadingStoreTest, MarkReadStoresFindingsAndReadingsKeepTheirIds)
{
    ReadingStore store(path());
    store.queue({{header(QStringLiteral("empty@x"), 7200), std::nullopt}, {header(QStringLiteral("k@x"), 3600), std::nullopt}});
    store.markRead({}, QStringLiteral("empty@x"), kNow);
    EXPECT_EQ(sqlite(path(), QStringLiteral("SELECT state, version, tries, findings, read_at FROM mail WHERE key = 'empty@x'")),
              QStringLiteral("1|1|0|[]|%1.0").arg(kNow.toSecsSinceEpoch()));
    EXPECT_EQ(store.findings(QStringLiteral("empty@x")), QStringLiteral("[]"));
    const QList<MailSense::Reading> three{reading(QStringLiteral("bill"), QStringLiteral("one")),
                                          reading(QStringLiteral("parcel"), QStringLiteral("two")),
                                          reading(QStringLiteral("receipt"), QStringLiteral("three"))};
    store.markRead(three, QStringLiteral("k@x"), kNow);
    const auto readings = store.readingsSince(kNow.addDays(-60));
    ASSERT_EQ(readings.size(), 3);
    EXPECT_EQ(readings[0].first, QStringLiteral("k@x"));
    EXPECT_EQ(readings[1].first, QStringLiteral("k@x#1"));
    EXPECT_EQ(readings[2].first, QStringLiteral("k@x#2"));
    EXPECT_EQ(readings[2].second, three[2]);
    const auto mails = store.readMailSince(kNow.addDays(-60));
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].first.header.messageID, QStringLiteral("empty@x")); // oldest first
    EXPECT_EQ(mails[1].second, three);
    EXPECT_EQ(store.messageID(QStringLiteral("k@x")), QStringLiteral("k@x"));
    EXPECT_FALSE(store.findings(QStringLiteral("none@x")));
}

TEST_F(ReadingStoreTest, WaitingWindowIsNewestFirstAndHalfOpen)
{
    ReadingStore store(path());
    const QDateTime from = kNow.addDays(-30), to = kNow.addDays(-5);
    QList<std::pair<MailHeader, std::optional<ReadingStore::Place>>> mails;
    for (int i = 0; i < 25; ++i) { // 25 inside, from the start of the window on, a day apart
        MailHeader h = header(QStringLiteral("m%1@x").arg(i));
        h.received = from.addDays(i);
        mails.append({h, std::nullopt});
    }
    MailHeader atEnd = header(QStringLiteral("end@x"));
    atEnd.received = to;
    mails.append({atEnd, std::nullopt});
    EXPECT_EQ(store.queue(mails), 26);
    const auto ten = store.waiting(10, from, to);
    ASSERT_EQ(ten.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ten[i].header.messageID, QStringLiteral("m%1@x").arg(24 - i));
    const auto all = store.waiting(100, from, to);
    EXPECT_EQ(all.size(), 25);
    EXPECT_EQ(all.last().header.received, from); // start included, end excluded
    // The lister's view of the backlog through its queue.
    StoreMailQueue queue(store);
    EXPECT_EQ(queue.waitingBefore(to, 101), 25);
    EXPECT_EQ(queue.waitingBefore(to, 7), 7);
}

TEST_F(ReadingStoreTest, PlacesDecodeOrAreDropped)
{
    ReadingStore store(path());
    const ReadingStore::Place sent{QStringLiteral("Work"), QStringLiteral("Sent"), true, {QStringLiteral("me@work.example")}};
    const ReadingStore::Place inbox{QStringLiteral("Work"), QStringLiteral("INBOX"), false, {}};
    store.queue({{header(QStringLiteral("s@x")), sent}, {header(QStringLiteral("i@x")), inbox},
                 {header(QStringLiteral("n@x")), std::nullopt}, {header(QStringLiteral("bad@x")), sent}});
    // A place without "addresses", written by another hand.
    sqlite(path(), QStringLiteral("UPDATE mail SET place = '{\"account\":\"A\",\"mailbox\":\"B\",\"sent\":true}' "
                                  "WHERE key = 'bad@x'"));
    EXPECT_EQ(store.waitingSentKeys(), (QSet<QString>{QStringLiteral("s@x")}));
    std::map<QString, std::optional<ReadingStore::Place>> places;
    for (const auto &entry : store.waiting(10, kNow.addDays(-1), kNow))
        places[entry.header.messageID] = entry.place;
    ASSERT_EQ(places.size(), 4u); // the row with the broken place is still offered
    EXPECT_EQ(places[QStringLiteral("s@x")], sent);
    EXPECT_EQ(places[QStringLiteral("i@x")], inbox);
    EXPECT_FALSE(places[QStringLiteral("n@x")]);
    EXPECT_FALSE(places[QStringLiteral("bad@x")]);
    // A header that doesn't decode drops its row, not the walk.
    sqlite(path(), QStringLiteral("UPDATE mail SET header = '{' WHERE key = 'i@x'"));
    EXPECT_EQ(store.waiting(10, kNow.addDays(-1), kNow).size(), 3);
}

TEST_F(ReadingStoreTest, RequeuePutsMatchingReadMailBackOnce)
{
    ReadingStore store(path());
    QTemporaryDir config;
    SettingsStore settings(config.path(), QStringLiteral("t"));
    store.queue({{header(QStringLiteral("ticket@x")), std::nullopt}, {header(QStringLiteral("bill@x")), std::nullopt},
                 {header(QStringLiteral("mixed@x")), std::nullopt}});
    store.markRead({reading(QStringLiteral("booking"))}, QStringLiteral("ticket@x"), kNow);
    store.markRead({reading(QStringLiteral("bill"))}, QStringLiteral("bill@x"), kNow);
    store.markRead({reading(QStringLiteral("bill")), reading(QStringLiteral("receipt"))}, QStringLiteral("mixed@x"), kNow);
    EXPECT_EQ(readTicketsAgain(store, settings), 2);
    EXPECT_TRUE(settings.boolValue(QString::fromLatin1(kTicketsReadAgainKey)));
    EXPECT_EQ(store.counts(), (ReadingStore::Counts{2, 1, 0}));
    for (const auto &entry : store.waiting(10, kNow.addDays(-1), kNow))
        EXPECT_EQ(entry.tries, 0);
    // The findings stay until the mail is read again; a second start doesn't requeue.
    EXPECT_EQ(sqlite(path(), QStringLiteral("SELECT version FROM mail WHERE key = 'ticket@x'")), QStringLiteral("1"));
    store.markRead({reading(QStringLiteral("booking"))}, QStringLiteral("ticket@x"), kNow);
    EXPECT_EQ(readTicketsAgain(store, settings), 0);
    EXPECT_EQ(store.state(QStringLiteral("ticket@x")), ReadingStore::State::Read);
}

TEST_F(ReadingStoreTest, OldWaitingMailIsRetiredSoTheCountDrains)
{
    ReadingStore store(path());
    store.queue({{header(QStringLiteral("old@x"), 130 * 86400), std::nullopt},
                 {header(QStringLiteral("new@x"), 3600), std::nullopt}});
    store.markRead({}, QStringLiteral("new@x"), kNow);
    store.queue({{header(QStringLiteral("old-read@x"), 200 * 86400), std::nullopt}});
    store.markRead({}, QStringLiteral("old-read@x"), kNow);
    EXPECT_EQ(store.retireWaitingBefore(kNow.addSecs(-MailLister::kLookBackSeconds)), 1);
    EXPECT_EQ(store.counts(), (ReadingStore::Counts{0, 2, 1}));
    EXPECT_EQ(store.state(QStringLiteral("old-read@x")), ReadingStore::State::Read);
}

TEST_F(ReadingStoreTest, MarksAreKeptAndReplaced)
{
    ReadingStore store(path());
    StoreMailQueue queue(store);
    EXPECT_FALSE(queue.mark(QStringLiteral("top:Work/INBOX")));
    queue.setMark(QStringLiteral("top:Work/INBOX"), QStringLiteral("17"));
    queue.setMark(QStringLiteral("top:Work/INBOX"), QStringLiteral("18"));
    queue.setMark(QStringLiteral("rest:Work/O'Brien; DROP TABLE mail"), QStringLiteral("0,0"));
    EXPECT_EQ(queue.mark(QStringLiteral("top:Work/INBOX")), QStringLiteral("18"));
    EXPECT_EQ(queue.mark(QStringLiteral("rest:Work/O'Brien; DROP TABLE mail")), QStringLiteral("0,0"));
    EXPECT_EQ(sqlite(path(), QStringLiteral("SELECT COUNT(*) FROM mark")), QStringLiteral("2"));
}

TEST_F(ReadingStoreTest, FilesAreOwnerOnlyWhateverTheUmask)
{
    const mode_t old = ::umask(0);
    {
        ReadingStore store(path());
        store.queue({{header(QStringLiteral("a@x")), std::nullopt}});
        for (const char *suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            const QString file = path() + QLatin1String(suffix);
            ASSERT_TRUE(QFileInfo::exists(file));
            EXPECT_EQ(modeOf(file), mode_t(0600));
        }
        EXPECT_EQ(sqlite(path(), QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    }
    ::umask(old);
}

TEST_F(ReadingStoreTest, AStoreThatCantOpenSaysSoAndOpensLater)
{
    // A file where the store's folder should be: the folder can't be made.
    const QString blocked = dir.filePath(QStringLiteral("data"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ReadingStore store(blocked + QStringLiteral("/understanding.sqlite"));
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.problem().isEmpty());
    EXPECT_EQ(store.queue({{header(QStringLiteral("a@x")), std::nullopt}}), 0);
    EXPECT_FALSE(store.contains(QStringLiteral("a@x")));
    EXPECT_EQ(store.counts(), (ReadingStore::Counts{0, 0, 0}));
    // Once the folder can be made, the store opens and keeps what it is given.
    ASSERT_TRUE(QFile::remove(blocked));
    EXPECT_EQ(store.queue({{header(QStringLiteral("a@x")), std::nullopt}}), 1);
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.problem().isEmpty());
    EXPECT_TRUE(store.contains(QStringLiteral("a@x")));
}

TEST_F(ReadingStoreTest, AMomentTheFileIsBusyPassesWithIt)
{
    ReadingStore store(path());
    ASSERT_EQ(store.queue({{header(QStringLiteral("a@x")), std::nullopt}}), 1);
    // Another connection holds the file for longer than the store waits.
    QProcess peer;
    peer.start(QStringLiteral("sqlite3"), {path()});
    ASSERT_TRUE(peer.waitForStarted());
    peer.write("BEGIN EXCLUSIVE;\nINSERT INTO mark (name, value) VALUES ('peer', '1');\nSELECT 'held';\n");
    while (!peer.readAllStandardOutput().contains("held"))
        ASSERT_TRUE(peer.waitForReadyRead(10000));
    EXPECT_EQ(store.queue({{header(QStringLiteral("b@x")), std::nullopt}}), 0);
    EXPECT_FALSE(store.problem().isEmpty());
    peer.write("COMMIT;\n.quit\n");
    peer.closeWriteChannel();
    ASSERT_TRUE(peer.waitForFinished(10000));
    // The next call gets through, and the problem is gone with it.
    EXPECT_EQ(store.queue({{header(QStringLiteral("b@x")), std::nullopt}}), 1);
    EXPECT_TRUE(store.problem().isEmpty());
    EXPECT_EQ(store.mark(QStringLiteral("peer")), QStringLiteral("1"));
    EXPECT_EQ(store.counts().waiting, 2);
}

TEST_F(ReadingStoreTest, AddedCountsStayTrueAcrossThreadsAndAnotherConnection)
{
    ReadingStore store(path());
    std::atomic<int> added{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Overlapping keys between threads: each mail may be added by one of them only.
                added += store.queue({{header(QStringLiteral("m%1@x").arg((i * 7 + t * 13) % 300)), std::nullopt}});
                store.setMark(QStringLiteral("t%1").arg(t), QString::number(i));
            }
        });
    }
    // Meanwhile another process writes to the same database.
    sqlite(path(), QStringLiteral("INSERT INTO mark (name, value) VALUES ('peer', '1')"));
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(added.load(), sqlite(path(), QStringLiteral("SELECT COUNT(*) FROM mail")).toInt());
    EXPECT_EQ(store.mark(QStringLiteral("peer")), QStringLiteral("1"));
    EXPECT_EQ(sqlite(path(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(ReadingStoreTest, TheListerAndGmailQueuesFillTheStore)
{
    ReadingStore store(path());
    StoreMailQueue lister(store);
    const MailPlace place{QStringLiteral("Work"), QStringLiteral("Sent"), true, {QStringLiteral("me@work.example")},
                          QStringLiteral("Work/Sent")};
    lister.add(QueuedMail{header(QStringLiteral("sent@x")), place});
    lister.add(QueuedMail{header(QStringLiteral("sent@x")), place});
    EXPECT_TRUE(lister.contains(QStringLiteral("sent@x")));
    EXPECT_EQ(store.waitingSentKeys(), (QSet<QString>{QStringLiteral("sent@x")}));
    EXPECT_EQ(store.waiting(5, kNow.addDays(-1), kNow).value(0).place,
              (ReadingStore::Place{QStringLiteral("Work"), QStringLiteral("Sent"), true, {QStringLiteral("me@work.example")}}));

    StoreGmailQueue gmail(store);
    gmail.add({header(QString(), 60, MailHeader::Gmail{QStringLiteral("g1")}), header(QStringLiteral("<SENT@x>"), 60)});
    EXPECT_EQ(gmail.lastAdded(), 1); // the mail seen through the lister already is one row
    EXPECT_TRUE(store.contains(QStringLiteral("gmail:g1")));
    EXPECT_EQ(store.counts().waiting, 2);
}

namespace {

// The readings of `kinds` among all readings since `since`, as the unfiltered call gives them.
QList<std::pair<QString, MailSense::Reading>> onlyKinds(const QList<std::pair<QString, MailSense::Reading>> &all,
                                                        const QSet<QString> &kinds)
{
    QList<std::pair<QString, MailSense::Reading>> kept;
    for (const auto &pair : all)
        if (kinds.contains(pair.second.kind))
            kept.append(pair);
    return kept;
}

// A store of mails read with readings of several kinds, some odd: kinds with quotes, spaces and the
// characters LIKE would read as patterns, findings that are not JSON, a reading that doesn't decode,
// a mail too old and one not read.
void fillWithKinds(ReadingStore &store, const QString &path)
{
    struct Mail {
        const char *key;
        qint64 secondsAgo;
        QStringList kinds; // empty: no findings
    };
    const Mail mails[] = {
        {"both@x", 9000, {"parcel", "receipt"}},
        {"bill@x", 8000, {"bill"}},
        {"none@x", 7000, {}},
        {"odd@x", 6000, {"it's", "a b", "100%", "x_y", "caf\u00e9", "receipt"}},
        {"prefix@x", 5000, {"receipts", "parce"}},
        {"broken@x", 4000, {"receipt"}},
        {"badtype@x", 3500, {"receipt", "bill"}},
        {"old@x", 90 * 86400, {"receipt"}},
        {"waiting@x", 2000, {}},
    };
    for (const Mail &mail : mails) {
        store.queue({{header(QString::fromUtf8(mail.key), mail.secondsAgo), std::nullopt}});
        if (QString::fromUtf8(mail.key) == QStringLiteral("waiting@x"))
            continue;
        QList<MailSense::Reading> findings;
        for (const QString &kind : mail.kinds)
            findings.append(reading(kind, QStringLiteral("about ") + kind));
        store.markRead(findings, QString::fromUtf8(mail.key), kNow);
    }
    // Written by another hand: findings that aren't JSON, and a reading whose amount is a text.
    sqlite(path, QStringLiteral("UPDATE mail SET findings = '[{\"kind\":\"receipt\"' WHERE key = 'broken@x'"));
    sqlite(path, QStringLiteral("UPDATE mail SET findings = json_set(findings, '$[0].amount', 'twelve') "
                                "WHERE key = 'badtype@x'"));
}

} // namespace

TEST_F(ReadingStoreTest, ReadingsOfSomeKindsAreThoseOfAllReadingsOfTheseKinds)
{
    ReadingStore store(path());
    fillWithKinds(store, path());
    const auto all = store.readingsSince(kNow.addDays(-60));
    ASSERT_EQ(all.size(), 2 + 1 + 6 + 2); // both, bill, odd and prefix: the broken ones and the old one left out
    const QList<QSet<QString>> asked = {
        {QStringLiteral("receipt")},
        {QStringLiteral("bill"), QStringLiteral("parcel")},
        {QStringLiteral("it's"), QStringLiteral("a b")},
        {QStringLiteral("100%"), QStringLiteral("x_y"), QStringLiteral("caf\u00e9")},
        {QStringLiteral("parce")},
        {QStringLiteral("receip"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("")},
        {QStringLiteral("nothing of the sort")},
    };
    for (const QSet<QString> &kinds : asked) {
        const auto got = store.readingsSince(kNow.addDays(-60), kinds);
        EXPECT_EQ(got, onlyKinds(all, kinds)) << QStringList(kinds.values()).join(u',').toStdString();
    }
    // Ids count every reading of the mail, asked for or not.
    const auto receipts = store.readingsSince(kNow.addDays(-60), {QStringLiteral("receipt")});
    ASSERT_EQ(receipts.size(), 2);
    EXPECT_EQ(receipts[0].first, QStringLiteral("both@x#1"));
    EXPECT_EQ(receipts[1].first, QStringLiteral("odd@x#5"));
    EXPECT_TRUE(store.readingsSince(kNow.addDays(-60), QSet<QString>{}).isEmpty());
}

TEST_F(ReadingStoreTest, KindsFollowTheFindingsWhoeverWritesThem)
{
    ReadingStore store(path());
    fillWithKinds(store, path());
    auto kindsOf = [&](const char *key) {
        return sqlite(path(), QStringLiteral("SELECT quote(replace(kinds, char(31), '|')) FROM mail WHERE key = '%1'")
                                  .arg(QLatin1String(key)));
    };
    EXPECT_EQ(kindsOf("both@x"), QStringLiteral("'|parcel|receipt|'"));
    EXPECT_EQ(kindsOf("none@x"), QStringLiteral("'||'"));
    EXPECT_EQ(kindsOf("broken@x"), QStringLiteral("NULL")); // not JSON: decoded to find out
    EXPECT_EQ(kindsOf("waiting@x"), QStringLiteral("NULL"));
    // Read again with other findings, by the store or by another program.
    store.markRead({reading(QStringLiteral("trip"))}, QStringLiteral("bill@x"), kNow);
    EXPECT_EQ(kindsOf("bill@x"), QStringLiteral("'|trip|'"));
    sqlite(path(), QStringLiteral("UPDATE mail SET findings = '[{\"kind\":\"order\",\"summary\":\"s\",\"read\":1}]' "
                                  "WHERE key = 'none@x'"));
    EXPECT_EQ(kindsOf("none@x"), QStringLiteral("'|order|'"));
    EXPECT_EQ(store.readingsSince(kNow.addDays(-60), {QStringLiteral("order")}).value(0).first, QStringLiteral("none@x"));
    // A row that comes in with its findings.
    sqlite(path(), QStringLiteral("INSERT INTO mail (key, header, received, state, findings) SELECT 'copy@x', header, "
                                  "received, 1, '[{\"kind\":\"bill\",\"summary\":\"s\",\"read\":1}]' FROM mail "
                                  "WHERE key = 'both@x'"));
    EXPECT_EQ(kindsOf("copy@x"), QStringLiteral("'|bill|'"));
    // A row whose kinds aren't known is decoded to find out.
    sqlite(path(), QStringLiteral("UPDATE mail SET kinds = NULL WHERE key = 'copy@x'"));
    EXPECT_EQ(store.readingsSince(kNow.addDays(-60), {QStringLiteral("bill")}).value(0).first, QStringLiteral("copy@x"));
}

TEST_F(ReadingStoreTest, AFileOfTheFirstLayoutIsReadAndGivenKinds)
{
    // The layout as the first version of the store made it, with a read mail in it.
    sqlite(path(), QStringLiteral(
        "PRAGMA journal_mode = WAL;"
        "CREATE TABLE mail (key TEXT PRIMARY KEY, header TEXT NOT NULL, place TEXT, received REAL NOT NULL, "
        "state INTEGER NOT NULL DEFAULT 0, tries INTEGER NOT NULL DEFAULT 0, version INTEGER NOT NULL DEFAULT 0, "
        "read_at REAL, findings TEXT);"
        "CREATE INDEX mail_state ON mail(state, received);"
        "CREATE INDEX mail_read ON mail(state, read_at);"
        "CREATE TABLE mark (name TEXT PRIMARY KEY, value TEXT NOT NULL);"));
    {
        ReadingStore first(dir.filePath(QStringLiteral("scratch.sqlite")));
        first.queue({{header(QStringLiteral("old@x")), std::nullopt}});
        first.markRead({reading(QStringLiteral("bill")), reading(QStringLiteral("receipt"))}, QStringLiteral("old@x"), kNow);
        const QString row = sqlite(dir.filePath(QStringLiteral("scratch.sqlite")),
                                   QStringLiteral("SELECT quote(header), received, quote(findings) FROM mail"));
        const QStringList parts = row.split(u'|');
        ASSERT_EQ(parts.size(), 3);
        sqlite(path(), QStringLiteral("INSERT INTO mail (key, header, received, state, version, read_at, findings) "
                                      "VALUES ('old@x', %1, %2, 1, 1, %2, %3);"
                                      "INSERT INTO mail (key, header, received, state, findings) "
                                      "VALUES ('bad@x', %1, %2, 1, 'not json')")
                           .arg(parts[0], parts[1], parts[2]));
    }
    EXPECT_EQ(sqlite(path(), QStringLiteral("PRAGMA user_version")), QStringLiteral("0"));
    {
        ReadingStore store(path());
        ASSERT_TRUE(store.isOpen()) << store.problem().toStdString();
        EXPECT_EQ(sqlite(path(), QStringLiteral("PRAGMA user_version")), QStringLiteral("1"));
        const auto receipts = store.readingsSince(kNow.addDays(-60), {QStringLiteral("receipt")});
        ASSERT_EQ(receipts.size(), 1);
        EXPECT_EQ(receipts[0].first, QStringLiteral("old@x#1"));
        EXPECT_EQ(store.readingsSince(kNow.addDays(-60)).size(), 2);
        EXPECT_EQ(sqlite(path(), QStringLiteral("SELECT quote(kinds) FROM mail WHERE key = 'bad@x'")), QStringLiteral("NULL"));
    }
    // Opened again: nothing to do, nothing lost; the other tables as they were.
    ReadingStore again(path());
    EXPECT_EQ(again.readingsSince(kNow.addDays(-60), {QStringLiteral("bill")}).size(), 1);
    EXPECT_EQ(again.counts(), (ReadingStore::Counts{0, 2, 0}));
    EXPECT_EQ(sqlite(path(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(ReadingStoreTest, RequeueOfSomeKindsTakesOnlyReadingsThatDecodeAndMailStillRead)
{
    ReadingStore store(path());
    fillWithKinds(store, path());
    // badtype@x has a receipt that doesn't decode, broken@x findings that aren't JSON: neither is put
    // back; old@x is, whatever its age.
    store.queue({{header(QStringLiteral("given-up@x")), std::nullopt}});
    store.markRead({reading(QStringLiteral("receipt"))}, QStringLiteral("given-up@x"), kNow);
    sqlite(path(), QStringLiteral("UPDATE mail SET state = 2 WHERE key = 'given-up@x'"));
    EXPECT_EQ(store.requeue({QStringLiteral("receipt")}, [](const MailSense::Reading &r) { return r.kind == "receipt"; }),
              3);
    for (const char *key : {"both@x", "odd@x", "old@x"})
        EXPECT_EQ(store.state(QString::fromLatin1(key)), ReadingStore::State::Waiting) << key;
    for (const char *key : {"bill@x", "prefix@x", "broken@x", "badtype@x"})
        EXPECT_EQ(store.state(QString::fromLatin1(key)), ReadingStore::State::Read) << key;
    EXPECT_EQ(store.state(QStringLiteral("given-up@x")), ReadingStore::State::GivenUp);
    // The test sees only readings of the kinds asked.
    EXPECT_EQ(store.requeue({QStringLiteral("bill")}, [](const MailSense::Reading &r) { return r.kind != "bill"; }), 0);
    EXPECT_EQ(store.requeue({}, [](const MailSense::Reading &) { return true; }), 0);
}

#include "mail/understanding/findingsjson.h"

// Findings read in one pass over each reading's keys give what the record codec gives: the same
// readings, and nothing where it fails.
TEST(FindingsJson, OnePassGivesTheRecordCodecsReadings)
{
    MailSense::Reading full = reading(QStringLiteral("trip"), QStringLiteral("Flight to Lisbon"));
    full.language = QStringLiteral("en");
    full.amount = 412.5;
    full.currency = QStringLiteral("EUR");
    full.items = QStringList{QStringLiteral("seat"), QStringLiteral("bag")};
    full.autopay = false;
    full.count = 3;
    full.legs = QList<MailSense::Leg>{{QStringLiteral("flight"), QStringLiteral("TP 1"), std::nullopt, QStringLiteral("Berlin"),
                                       QStringLiteral("BER"), QStringLiteral("Lisbon"), QStringLiteral("LIS"),
                                       QStringLiteral("2026-05-01T09:00"), std::nullopt, QStringLiteral("ABC123"), std::nullopt}};
    full.stay = MailSense::Stay{QStringLiteral("Hotel"), QStringLiteral("Lisbon"), QStringLiteral("2026-05-01"),
                                QStringLiteral("2026-05-04")};
    full.at = kNow.addDays(-2);
    full.tags = QStringList{};
    const QByteArray encoded = *json::encode(QList<MailSense::Reading>{full, reading(QStringLiteral("bill"))});
    const QList<QByteArray> texts = {
        encoded,
        "[]",
        R"([{"kind":"parcel","summary":"s","read":1780000000,"unknown":{"deep":[1,2]},"tracking":null}])",
        R"([{"kind":"parcel","summary":"s","read":1780000000.25,"carrier":"UPS","carrier2":"x"}])",
        R"([{"kind":"a","summary":"s","read":1,"kind":"b"}])",                   // a key twice
        R"([{"summary":"s","read":1}])",                                        // no kind
        R"([{"kind":null,"summary":"s","read":1}])",                            // kind null
        R"([{"kind":"a","summary":"s"}])",                                      // no read time
        R"([{"kind":"a","summary":"s","read":"yesterday"}])",
        R"([{"kind":"a","summary":"s","read":1,"amount":"12"}])",               // wrong types
        R"([{"kind":"a","summary":"s","read":1,"autopay":"yes"}])",
        R"([{"kind":"a","summary":"s","read":1,"count":2.5}])",
        R"([{"kind":"a","summary":"s","read":1,"count":1e300}])",
        R"([{"kind":"a","summary":"s","read":1,"items":["x",1]}])",
        R"([{"kind":"a","summary":"s","read":1,"legs":[{"mode":"train"}]}])",    // a leg without departure
        R"([{"kind":"a","summary":"s","read":1,"legs":[{"mode":"train","departs":"2026-01-01T08:00","seat":null}]}])",
        R"([{"kind":"a","summary":"s","read":1,"stay":[]}])",
        R"([{"kind":"a","summary":"s","read":1},{"kind":"b","summary":"s","read":1,"paid":0}])", // the second fails
        R"([{"kind":"a","summary":"s","read":1},"text"])",
        R"({"kind":"a","summary":"s","read":1})",                               // not a list
        R"("text")", "", "[", "null", "[null]", "[[]]",
        R"([{"kind":"caf\u00e9 \ud83d\ude00","summary":"\"quoted\"","read":-1}])",
    };
    for (const QByteArray &text : texts) {
        const auto want = json::decode<QList<MailSense::Reading>>(text);
        const auto got = findings::decodeFindings(text);
        ASSERT_EQ(got.has_value(), want.has_value()) << text.constData();
        if (want)
            EXPECT_EQ(*got, *want) << text.constData();
    }
    EXPECT_EQ(findings::decodeFindings(encoded).value_or(QList<MailSense::Reading>{}).value(0), full);
}
