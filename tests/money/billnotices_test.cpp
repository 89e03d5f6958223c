// The bills' notices: which open bill says what at a moment (due today or tomorrow, in two or
// three days, unpaid up to ten days late, a direct debit higher than the bill before), their
// texts in United States English, the new-bill notice and the sink that tells it once.
#include "money/billnotices.h"

#include "moneytestsupport.h"

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::at;

namespace {

const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new mivel::test::MoneyEnvironment);

Bill bill(const char *payee, std::optional<double> amount, std::optional<QDateTime> due, bool autopay = false)
{
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = QString::fromUtf8(payee);
    b.amount = amount;
    b.currency = QStringLiteral("EUR");
    b.due = due;
    if (autopay)
        b.autopay = true;
    return b;
}

BillExpense payment(const QDateTime &on)
{
    return BillExpense{QUuid::createUuid(), -5, QStringLiteral("EUR"), on, QStringLiteral("shop"), {}};
}

const BillNoticeTexts kTexts{QStringLiteral("EUR"), QLocale(QLocale::English, QLocale::UnitedStates)};

} // namespace

TEST(BillNotices, EachOpenBillSaysWhatItsDayCallsFor)
{
    ASSERT_TRUE(kEnvironment);
    const QDateTime now = at(2026, 3, 10, 9, 0);
    // The ledger reaches three days past every due date (a bill is judged unpaid only then),
    // with no payment of these bills.
    const std::vector<BillExpense> ledger{payment(now.addDays(3)), payment(now.addDays(-1))};
    struct Case {
        const char *what;
        Bill bill;
        const char *key;   // empty: no notice
        const char *title;
        const char *body;
        bool urgent;
    } cases[] = {
        {"due today", bill("Acme", 42.5, at(2026, 3, 10)), "bill.1|", "Acme bill due today",
         "\u20AC42.50. Mark it paid in Life once it's done.", true},
        {"due tomorrow, no amount", bill("Acme", {}, at(2026, 3, 11)), "bill.1|", "Acme bill due tomorrow",
         "Mark it paid in Life once it's done.", true},
        {"in two days", bill("Acme", 42.5, at(2026, 3, 12)), "bill.3|", "Acme bill due in 2 days",
         "\u20AC42.50 \u00B7 due Mar 12, 2026", false},
        {"in three days, no amount", bill("Acme", {}, at(2026, 3, 13)), "bill.3|", "Acme bill due in 3 days",
         "due Mar 13, 2026", false},
        {"in four days", bill("Acme", 10, at(2026, 3, 14)), "", "", "", false},
        {"a day late", bill("Acme", 10, at(2026, 3, 9)), "bill.late|", "Acme bill looks unpaid",
         "It was due 1 day ago and no payment showed up. If it's paid, mark it in Life.", false},
        {"ten days late", bill("Acme", 10, at(2026, 2, 28)), "bill.late|", "Acme bill looks unpaid",
         "It was due 10 days ago and no payment showed up. If it's paid, mark it in Life.", false},
        {"eleven days late", bill("Acme", 10, at(2026, 2, 27)), "", "", "", false},
        {"no due date", bill("Acme", 10, std::nullopt), "", "", "", false},
    };
    for (const Case &c : cases) {
        const QList<BillNotice> notices = dueBillNotices({c.bill}, now, ledger, kTexts);
        if (!*c.key) {
            EXPECT_TRUE(notices.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(notices.size(), 1) << c.what;
        EXPECT_EQ(notices[0].key, QString::fromLatin1(c.key) + c.bill.key()) << c.what;
        EXPECT_EQ(notices[0].title, QString::fromUtf8(c.title)) << c.what;
        EXPECT_EQ(notices[0].body, QString::fromUtf8(c.body)) << c.what;
        EXPECT_EQ(notices[0].urgent, c.urgent) << c.what;
        EXPECT_EQ(notices[0].kind, BillNotice::Kind::Money) << c.what;
        EXPECT_EQ(notices[0].prompt, BillNotice::kOpenBills) << c.what;
        // Due notices are worth telling only today.
        if (QString::fromLatin1(c.key).startsWith(QStringLiteral("bill.1|")) || QString::fromLatin1(c.key).startsWith(QStringLiteral("bill.3|")))
            EXPECT_EQ(notices[0].validUntil, at(2026, 3, 11, 0, 0)) << c.what;
        else
            EXPECT_FALSE(notices[0].validUntil) << c.what;
    }
    // A paid bill says nothing.
    Bill paid = bill("Acme", 10, at(2026, 3, 10));
    paid.status = Bill::Status::Paid;
    EXPECT_TRUE(dueBillNotices({paid}, now, ledger, kTexts).isEmpty());
}

TEST(BillNotices, ADirectDebitMuchHigherThanTheBillBeforeIsTold)
{
    const QDateTime now = at(2026, 3, 10, 9, 0);
    struct Case {
        double previous;
        double amount;
        bool told;
    } cases[] = {{100.0, 130.01, true}, {100.0, 130.0, false}, {0.0, 50.0, false}, {100.0, 90.0, false}};
    for (const Case &c : cases) {
        const Bill before = bill("Power Co", c.previous, at(2026, 2, 12), true);
        const Bill older = bill("Power Co", 1.0, at(2026, 1, 12), true);
        const Bill other = bill("Water Co", 1.0, at(2026, 2, 20), true);
        const Bill now_ = bill("Power Co", c.amount, at(2026, 3, 12), true);
        const QList<BillNotice> notices = dueBillNotices({older, before, other, now_}, now, {}, kTexts);
        QList<BillNotice> high;
        for (const BillNotice &n : notices)
            if (n.key.startsWith(QStringLiteral("bill.high|")))
                high << n;
        ASSERT_EQ(high.size(), c.told ? 1 : 0) << c.amount;
        if (!c.told)
            continue;
        EXPECT_EQ(high[0].key, QStringLiteral("bill.high|") + now_.key());
        EXPECT_EQ(high[0].title, QStringLiteral("Power Co's bill is higher than usual"));
        EXPECT_EQ(high[0].body, QStringLiteral("\u20AC130.01, up from \u20AC100 last time. It's paid by direct debit on "
                                               "Mar 12, 2026."));
        EXPECT_EQ(high[0].prompt, BillNotice::kWhyHigher);
    }
}

TEST(BillNotices, ANewBillIsToldOnceUnlessItsDayHasPassed)
{
    const QDateTime now = at(2026, 3, 10, 9, 0);
    QStringList told;
    int deliveries = 0;
    BillNoticeSink sink;
    sink.post = [&](const BillNotice &n, const QDateTime &) {
        if (told.contains(n.key))
            return false;
        told << n.key;
        return true;
    };
    sink.deliver = [&](const QDateTime &) { ++deliveries; };
    const Bill debit = bill("Acme", 42.5, at(2026, 3, 20), true);
    const Bill late = bill("Late Co", 10, at(2026, 3, 1));
    const Bill undated = bill("Undated", std::nullopt, std::nullopt);
    // Due earlier today is before now: no longer news. Due later today still is.
    const Bill earlierToday = bill("Earlier Co", 7, at(2026, 3, 10, 8, 59));
    const Bill laterToday = bill("Later Co", 7, at(2026, 3, 10, 12, 0));
    tellNewBills({debit, late, undated, earlierToday, laterToday}, now, kTexts, sink);
    tellNewBills({debit}, now, kTexts, sink);
    EXPECT_EQ(told, (QStringList{QStringLiteral("bill.new|") + debit.key(), QStringLiteral("bill.new|") + undated.key(),
                                 QStringLiteral("bill.new|") + laterToday.key()}));
    EXPECT_EQ(deliveries, 3);
    const BillNotice n = newBillNotice(debit, kTexts);
    EXPECT_EQ(n.kind, BillNotice::Kind::Info);
    EXPECT_EQ(n.title, QStringLiteral("Acme bill added"));
    EXPECT_EQ(n.body, QStringLiteral("\u20AC42.50 \u00B7 due Mar 20, 2026 \u00B7 direct debit"));
    EXPECT_EQ(newBillNotice(undated, kTexts).body, QString());
}
