// Waiting mail, loose ends and promises in on-screen conversations: the reading store on a real
// SQLite file, Gmail threads and the AI as doubles.

#include "mail/looseends.h"
#include "mail/mailbookings.h"
#include "mail/waitingthreads.h"

#include "support/coro.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "platform/signalwait.h"
#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::await;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC);

MailSense::Reading waiting(std::optional<QString> ask, std::optional<QString> certainty,
                           std::optional<QString> owner = std::nullopt, const QString &kind = QStringLiteral("waiting"))
{
    MailSense::Reading r;
    r.kind = kind;
    r.summary = QStringLiteral("asks something");
    r.ask = std::move(ask);
    r.certainty = std::move(certainty);
    r.owner = std::move(owner);
    r.read = kNow;
    return r;
}

MailHeader localHeader(qint64 id, const QString &messageID, const QDateTime &received,
                       const QString &sender = QStringLiteral("Ana Lima <ana@example.org>"))
{
    MailHeader h;
    h.ref = MailHeader::Local{id, 3};
    h.messageID = messageID;
    h.subject = QStringLiteral("Re: Fwd: Dinner on Friday?");
    h.sender = sender;
    h.received = received;
    return h;
}

MailHeader gmailHeader(const QString &ref, const QString &messageID, const QDateTime &received)
{
    MailHeader h = localHeader(0, messageID, received);
    h.ref = MailHeader::Gmail{ref};
    return h;
}

ReadingStore::Place inbox()
{
    return ReadingStore::Place{QStringLiteral("Personal"), QStringLiteral("INBOX"), false, {}};
}

struct Store {
    QTemporaryDir folder;
    ReadingStore store{folder.filePath(QStringLiteral("understanding.sqlite"))};
    LooseEndStore ends{folder.path()};

    void add(const MailHeader &header, const QList<MailSense::Reading> &readings,
             std::optional<ReadingStore::Place> place = std::nullopt)
    {
        store.queue({{header, place}});
        store.markRead(readings, header.messageKey(), kNow);
    }
};

gmail::ThreadMessage message(const QString &id, bool sent = false)
{
    gmail::ThreadMessage m;
    m.id = id;
    m.sent = sent;
    return m;
}

// Gmail and the local store's replied flags as the finder sees them.
struct Doubles {
    QHash<QString, GmailThreads> threads; // by account
    QSet<QString> failing;
    QStringList accounts{QStringLiteral("gmail"), QStringLiteral("gmail-2")};
    QSet<qint64> replied;
    QStringList fetched;
    QList<qint64> asked;

    LooseEndFinder finder(Store &s)
    {
        LooseEndFinder::Parts parts;
        parts.store = &s.store;
        parts.looseEnds = &s.ends;
        parts.gmailAccounts = [this] { return accounts; };
        parts.inboxThreads = [this](QString account, int days, int messages) -> QCoro::Task<gmail::Result<GmailThreads>> {
            EXPECT_EQ(days, 14);
            EXPECT_EQ(messages, 25);
            fetched << account;
            if (failing.contains(account))
                co_return std::unexpected(gmail::Failure::problem(QStringLiteral("offline")));
            co_return threads.value(account);
        };
        parts.wasRepliedTo = [this](qint64 id) -> QCoro::Task<bool> {
            asked << id;
            co_return replied.contains(id);
        };
        return LooseEndFinder(std::move(parts));
    }
};

QStringList ids(const QList<LooseEnd> &ends)
{
    QStringList list;
    for (const LooseEnd &e : ends)
        list << e.id;
    return list;
}

} // namespace

TEST(WaitingReadings, PairsOfReadMailSinceATime)
{
    Store s;
    const QDateTime since = kNow.addDays(-14);
    s.add(localHeader(1, QStringLiteral("a@x"), since), {waiting(QStringLiteral("q"), QStringLiteral("sure"), {}, QStringLiteral("bill")),
                                                         waiting(QStringLiteral("q"), QStringLiteral("sure"))});
    s.add(localHeader(2, QStringLiteral("b@x"), since.addSecs(-1)), {waiting(QStringLiteral("q"), QStringLiteral("sure"))});
    s.add(localHeader(3, QStringLiteral("c@x"), since.addDays(1)),
          {waiting(QStringLiteral("one"), {}), waiting(QStringLiteral("two"), {})});
    s.store.queue({{localHeader(4, QStringLiteral("d@x"), since.addDays(2)), std::nullopt}}); // not read yet
    const auto pairs = waitingReadings(s.store, since);
    QStringList got;
    for (const auto &p : pairs)
        got << p.entry.header.messageKey() + u'/' + p.reading.ask.value_or(QString());
    EXPECT_EQ(got, (QStringList{QStringLiteral("a@x/q"), QStringLiteral("c@x/one"), QStringLiteral("c@x/two")}));
}

TEST(EachAccount, AFailingAccountNeverStopsTheOthers)
{
    QStringList ran;
    auto operation = [&](QString account) -> QCoro::Task<gmail::Result<GmailThreads>> {
        ran << account;
        if (account == QStringLiteral("gmail"))
            co_return std::unexpected(gmail::Failure::expired());
        co_return GmailThreads{{message(QStringLiteral("t1"))}};
    };
    const auto threads = await(eachAccount({QStringLiteral("gmail"), QStringLiteral("gmail-2")}, operation));
    ASSERT_EQ(threads.size(), 1);
    EXPECT_EQ(threads[0][0].id, QStringLiteral("t1"));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("gmail"), QStringLiteral("gmail-2")}));
    ran.clear();
    EXPECT_TRUE(await(eachAccount({}, operation)).isEmpty());
    EXPECT_TRUE(ran.isEmpty());
}

TEST(LooseEnds, WhichWaitingMailsBecomeLooseEnds)
{
    struct Case {
        const char *name;
        qint64 ageSeconds;
        std::optional<QString> ask;
        std::optional<QString> certainty;
        std::optional<QString> owner;
        bool returned;
    };
    const Case cases[] = {
        {"47 hours old", 47 * 3600, QStringLiteral("Friday?"), QStringLiteral("sure"), {}, false},
        {"49 hours old", 49 * 3600, QStringLiteral("Friday?"), QStringLiteral("sure"), {}, true},
        {"15 days old", 15 * 86400, QStringLiteral("Friday?"), QStringLiteral("sure"), {}, false},
        {"unsure", 3 * 86400, QStringLiteral("Friday?"), QStringLiteral("unsure"), {}, false},
        {"no certainty", 3 * 86400, QStringLiteral("Friday?"), {}, {}, false},
        {"no question", 3 * 86400, {}, QStringLiteral("sure"), {}, false},
        {"someone else's", 3 * 86400, QStringLiteral("Friday?"), QStringLiteral("sure"), QStringLiteral("other"), false},
        {"mine", 3 * 86400, QStringLiteral("Friday?"), QStringLiteral("sure"), QStringLiteral("me"), true},
        {"owner unknown", 3 * 86400, QStringLiteral("Friday?"), QStringLiteral("sure"), QStringLiteral("unknown"), true},
    };
    for (const Case &c : cases) {
        Store s;
        Doubles d;
        s.add(localHeader(7, QStringLiteral("<m1@example.org>"), kNow.addSecs(-c.ageSeconds)),
              {waiting(c.ask, c.certainty, c.owner)}, inbox());
        auto finder = d.finder(s);
        const auto ends = await(finder.looseEndsFromMail(kNow));
        EXPECT_EQ(ends.size(), c.returned ? 1 : 0) << c.name;
    }
}

TEST(LooseEnds, RecordOfALocalMail)
{
    Store s;
    Doubles d;
    s.add(localHeader(7, QStringLiteral("<M1@Example.org>"), kNow.addDays(-3)),
          {waiting(QStringLiteral("Can you come on Friday?"), QStringLiteral("sure"))}, inbox());
    auto finder = d.finder(s);
    const auto ends = await(finder.looseEndsFromMail(kNow));
    ASSERT_EQ(ends.size(), 1);
    const LooseEnd &e = ends[0];
    EXPECT_EQ(e.id, QStringLiteral("m1@example.org"));
    EXPECT_EQ(e.person, QStringLiteral("Ana Lima"));
    EXPECT_EQ(e.address, QStringLiteral("ana@example.org"));
    EXPECT_EQ(e.subject, QStringLiteral("Dinner on Friday?"));
    EXPECT_EQ(e.question, QStringLiteral("Can you come on Friday?"));
    EXPECT_EQ(e.source, QStringLiteral("mail"));
    EXPECT_FALSE(e.gmailID);
    EXPECT_EQ(e.messageID, QStringLiteral("<M1@Example.org>"));
    EXPECT_EQ(e.received, kNow.addDays(-3));
    EXPECT_EQ(d.asked, (QList<qint64>{7}));
}

// The address kept is the text after the last "<", trimmed and lower-cased: a sender without
// brackets is kept whole, so the loose end still says who it was from.
TEST(LooseEnds, TheAddressIsTheSendersLastBracketedPart)
{
    const struct {
        const char *sender;
        const char *address;
    } cases[] = {
        {"Ana Lima <Ana@Example.org>", "ana@example.org"},
        {"\"Lima, Ana\" <ana@example.org>", "ana@example.org"},
        {"ana@example.org", "ana@example.org"},
        {"Ana Lima", "ana lima"},
        {"Ana <old@example.org> <ana@example.org>", "ana@example.org"},
    };
    for (const auto &c : cases) {
        const MailHeader header = localHeader(1, QStringLiteral("<m@x>"), kNow, QString::fromUtf8(c.sender));
        EXPECT_EQ(LooseEndFinder::make(header, waiting(QStringLiteral("q"), QStringLiteral("sure"))).address,
                  QString::fromUtf8(c.address))
            << c.sender;
    }
}

TEST(LooseEnds, AnsweredMailIsLeftOut)
{
    struct Case {
        const char *name;
        GmailThreads threads; // of gmail-2
        bool failing;
        bool returned;
    };
    // The connector qualifies the ids of a further account's messages, as the mail's reference is.
    const QString id = QStringLiteral("gmail-2/abc");
    const Case cases[] = {
        {"thread ends with the user's reply", {{message(id), message(QStringLiteral("gmail-2/r1"), true)}}, false, false},
        {"thread went on with the sender", {{message(id), message(QStringLiteral("gmail-2/s2"))}}, false, false},
        {"thread ends with this mail", {{message(QStringLiteral("gmail-2/s0")), message(id)}}, false, true},
        {"not among the recent threads", {{message(QStringLiteral("gmail-2/zz"))}}, false, true},
        {"only the bare id in its account", {{message(QStringLiteral("abc")), message(QStringLiteral("gmail-2/s2"))}}, false, true},
        {"Gmail fails", {}, true, true},
    };
    for (const Case &c : cases) {
        Store s;
        Doubles d;
        d.threads.insert(QStringLiteral("gmail-2"), c.threads);
        // The same bare id in the first account's threads belongs to another mail.
        d.threads.insert(QStringLiteral("gmail"), {{message(QStringLiteral("abc")), message(QStringLiteral("x"), true)}});
        if (c.failing)
            d.failing.insert(QStringLiteral("gmail-2"));
        s.add(gmailHeader(QStringLiteral("gmail-2/abc"), QStringLiteral("g1@x"), kNow.addDays(-3)),
              {waiting(QStringLiteral("Sign the form?"), QStringLiteral("sure"))});
        auto finder = d.finder(s);
        const auto ends = await(finder.looseEndsFromMail(kNow));
        ASSERT_EQ(ends.size(), c.returned ? 1 : 0) << c.name;
        if (c.returned) {
            EXPECT_EQ(ends[0].source, QStringLiteral("gmail")) << c.name;
            EXPECT_EQ(ends[0].gmailID, QStringLiteral("gmail-2/abc")) << c.name;
        }
        EXPECT_EQ(d.fetched, QStringList{QStringLiteral("gmail-2")}) << c.name;
    }

    // Local mail: the replied flag of a mail listed from a mailbox; without a mailbox never asked.
    Store s;
    Doubles d;
    d.replied.insert(8);
    s.add(localHeader(8, QStringLiteral("replied@x"), kNow.addDays(-4)), {waiting(QStringLiteral("q"), QStringLiteral("sure"))}, inbox());
    s.add(localHeader(9, QStringLiteral("open@x"), kNow.addDays(-4)), {waiting(QStringLiteral("q"), QStringLiteral("sure"))}, inbox());
    s.add(localHeader(8, QStringLiteral("noplace@x"), kNow.addDays(-4)), {waiting(QStringLiteral("q"), QStringLiteral("sure"))});
    auto finder = d.finder(s);
    EXPECT_EQ(ids(await(finder.looseEndsFromMail(kNow))), (QStringList{QStringLiteral("open@x"), QStringLiteral("noplace@x")}));
    EXPECT_EQ(d.asked, (QList<qint64>{8, 9}));
    EXPECT_TRUE(d.fetched.isEmpty());
}

TEST(LooseEnds, ClosedOnesStayClosedAndTheListIsOldestFirst)
{
    Store s;
    Doubles d;
    const auto sure = waiting(QStringLiteral("q"), QStringLiteral("sure"));
    s.add(localHeader(1, QStringLiteral("newer@x"), kNow.addDays(-3)), {sure}, inbox());
    s.add(localHeader(2, QStringLiteral("older@x"), kNow.addDays(-6)), {sure}, inbox());
    s.add(gmailHeader(QStringLiteral("g9"), QStringLiteral("closed@x"), kNow.addDays(-5)), {sure});
    ASSERT_TRUE(s.ends.close(QStringLiteral("closed@x")));
    auto finder = d.finder(s);
    EXPECT_EQ(ids(await(finder.looseEndsFromMail(kNow))), (QStringList{QStringLiteral("older@x"), QStringLiteral("newer@x")}));

    // The closed keys survive a restart, bounded to the newest 2,000.
    LooseEndStore again(s.folder.path());
    EXPECT_TRUE(again.doneKeys().contains(QStringLiteral("closed@x")));
    for (int i = 0; i < 2001; ++i)
        ASSERT_TRUE(again.close(QStringLiteral("k%1").arg(i)));
    LooseEndStore third(s.folder.path());
    EXPECT_EQ(third.doneKeys().size(), 2000);
    EXPECT_FALSE(third.doneKeys().contains(QStringLiteral("closed@x")));
    EXPECT_TRUE(third.doneKeys().contains(QStringLiteral("k2000")));
    EXPECT_EQ(QFile(s.folder.filePath(QStringLiteral("loose-ends-done.json"))).permissions() & 0x0077, 0);
}

TEST(LooseEnds, SenderNames)
{
    struct Case {
        const char *sender;
        const char *name;
    };
    const Case cases[] = {
        {"Ana Lima <ana@example.org>", "Ana Lima"},
        {"\"Bob\" <bob@example.org>", "Bob"},
        {"no-reply <no-reply@mail.acme.co.uk>", "Acme"},
        {"noreply@shop.example.com", "Example"},
        {"DoNotReply <x@billing.energy.it>", "Energy"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(looseEndPerson(QString::fromUtf8(c.sender)), QString::fromUtf8(c.name)) << c.sender;
}
