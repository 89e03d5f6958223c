// Spending flags: a charge taken twice, a large first payment to a new payee, a refund that did not
// come; waved-through flags stay hidden; which flags would be told as notices.

#include "money/moneyflags.h"
#include "money/billkeys.h"
#include "money/moneystore.h"

#include "moneytestsupport.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using MoneyWatch::Flag;
using MoneyWatch::OrderState;

namespace {

QString uuid(const Expense &e)
{
    return e.id.toString(QUuid::WithoutBraces).toUpper();
}

QList<Expense> newestFirst(QList<Expense> list)
{
    sortNewestFirst(list);
    return list;
}

// An old, steady ledger: one small payment a day from `from` for `days` days, at a few shops.
QList<Expense> steadyLedger(const QDateTime &from, int days, double size = 35)
{
    QList<Expense> list;
    const QStringList shops = {"Corner Shop", "Book Nook", "Pharmacy Verde"};
    for (int i = 0; i < days; ++i)
        list << spend(shops[i % shops.size()], -size, from.addDays(i), "€", ExpenseCategory::Shopping);
    return list;
}

} // namespace

TEST(MoneyFlags, Twice)
{
    const QDateTime now = at(2026, 3, 10, 12);
    const QDateTime first = at(2026, 3, 5, 9);
    struct Case {
        const char *name;
        double a, b;
        qint64 apart;
        std::optional<QString> refA, refB;
        ExpenseCategory category;
        int flags;
    };
    const Case cases[] = {
        {"30 hours, different refs", -49.99, -49.99, 30 * 3600, "R1", "R2", ExpenseCategory::Shopping, 1},
        {"the same ref", -49.99, -49.99, 30 * 3600, "R1", "R1", ExpenseCategory::Shopping, 0},
        {"a ref on one only", -49.99, -49.99, 30 * 3600, "R1", std::nullopt, ExpenseCategory::Shopping, 1},
        {"a cent apart", -49.99, -50.00, 24 * 3600, std::nullopt, std::nullopt, ExpenseCategory::Shopping, 0},
        {"exactly 48 hours", -49.99, -49.99, 48 * 3600, std::nullopt, std::nullopt, ExpenseCategory::Shopping, 1},
        {"48 hours and a second", -49.99, -49.99, 48 * 3600 + 1, std::nullopt, std::nullopt, ExpenseCategory::Shopping, 0},
        {"groceries", -49.99, -49.99, 3600, std::nullopt, std::nullopt, ExpenseCategory::Groceries, 0},
        {"under 20", -19.99, -19.99, 3600, std::nullopt, std::nullopt, ExpenseCategory::Shopping, 0},
        {"travel", -300, -300, 3600, std::nullopt, std::nullopt, ExpenseCategory::Travel, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Expense a = spend("AMZN Mktp 4411", c.a, first, "€", c.category, c.refA);
        const Expense b = spend("AMZN Mktp 4411", c.b, first.addSecs(c.apart), "€", c.category, c.refB);
        const QList<Flag> got = MoneyWatch::flags(newestFirst({a, b}), {}, now, {});
        ASSERT_EQ(got.size(), c.flags);
        if (got.isEmpty())
            continue;
        EXPECT_EQ(got[0].id, "twice|" + uuid(a) + "|" + uuid(b));
        EXPECT_EQ(got[0].kind, Flag::Kind::Twice);
        EXPECT_EQ(got[0].date, b.date);
        EXPECT_TRUE(got[0].title.endsWith(" charged twice?")) << got[0].title.toStdString();
        EXPECT_TRUE(got[0].detail.startsWith("€49.99 on Mar 5, 2026 and again Mar ")) << got[0].detail.toStdString();
    }

    // Monday, Tuesday, Wednesday: two overlapping pairs, newest first.
    const Expense mon = spend("Gym Club", -45, at(2026, 3, 2, 8), "€", ExpenseCategory::Health);
    const Expense tue = spend("Gym Club", -45, at(2026, 3, 3, 8), "€", ExpenseCategory::Health);
    const Expense wed = spend("Gym Club", -45, at(2026, 3, 4, 8), "€", ExpenseCategory::Health);
    const QList<Flag> three = MoneyWatch::flags(newestFirst({mon, tue, wed}), {}, now, {});
    ASSERT_EQ(three.size(), 2);
    EXPECT_EQ(three[0].id, "twice|" + uuid(tue) + "|" + uuid(wed));
    EXPECT_EQ(three[1].id, "twice|" + uuid(mon) + "|" + uuid(tue));
    // Older than 45 days: out of the rule's reach.
    EXPECT_TRUE(MoneyWatch::flags(newestFirst({mon, tue}), {}, at(2026, 4, 20), {}).isEmpty());
    // Waved through: never again.
    EXPECT_EQ(MoneyWatch::flags(newestFirst({mon, tue, wed}), {}, now, {three[0].id}).size(), 1);
}

TEST(MoneyFlags, FirstLarge)
{
    const QDateTime now = at(2026, 5, 20, 12);
    const QDateTime when = at(2026, 5, 15, 15);
    // 40 payments of 35 in the 90 days before, the ledger reaching back to January.
    const QList<Expense> old = steadyLedger(at(2026, 1, 2), 2) + steadyLedger(when.addDays(-80), 40);
    struct Case {
        const char *name;
        QList<Expense> history;
        double size;
        ExpenseCategory category;
        bool flagged;
    };
    const Case cases[] = {
        {"450 to a new payee", old, 450, ExpenseCategory::Shopping, true},
        {"90 is under 100", old, 90, ExpenseCategory::Shopping, false},
        {"travel", old, 450, ExpenseCategory::Travel, false},
        {"money moved", old, 450, ExpenseCategory::Transfers, false},
        {"19 payments of history", steadyLedger(at(2026, 1, 2), 2) + steadyLedger(when.addDays(-80), 19), 450,
         ExpenseCategory::Shopping, false},
        {"the ledger reaches only 50 days back", steadyLedger(when.addDays(-50), 40), 450, ExpenseCategory::Shopping,
         false},
        {"three times the usual is more", steadyLedger(at(2026, 1, 2), 2) + steadyLedger(when.addDays(-80), 40, 160),
         450, ExpenseCategory::Shopping, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Expense big = spend("Velo Bikes Torino", -c.size, when, "€", c.category);
        const QList<Flag> got = MoneyWatch::flags(newestFirst(c.history + QList<Expense>{big}), {}, now, {});
        ASSERT_EQ(got.size(), c.flagged ? 1 : 0);
        if (c.flagged) {
            EXPECT_EQ(got[0].id, "first|" + uuid(big));
            EXPECT_EQ(got[0].kind, Flag::Kind::FirstLarge);
            EXPECT_EQ(got[0].title, "A first payment to Velo Bikes Torino");
            EXPECT_EQ(got[0].detail, "€450 on May 15, 2026 — more than you usually spend in one go. Yours?");
        }
    }
    // Paid there before: not a first payment. Two large payments there: only the first is a first.
    const Expense before = spend("Velo Bikes Torino", -20, at(2026, 3, 1), "€", ExpenseCategory::Shopping);
    const Expense big = spend("Velo Bikes Torino", -450, when, "€", ExpenseCategory::Shopping);
    EXPECT_TRUE(MoneyWatch::flags(newestFirst(old + QList<Expense>{before, big}), {}, now, {}).isEmpty());
    const Expense second = spend("Velo Bikes Torino", -450, when.addDays(3), "€", ExpenseCategory::Shopping);
    const QList<Flag> once = MoneyWatch::flags(newestFirst(old + QList<Expense>{big, second}), {}, now, {});
    ASSERT_EQ(once.size(), 1);
    EXPECT_EQ(once[0].id, "first|" + uuid(big));
}

TEST(MoneyFlags, RefundMissing)
{
    const QDateTime now = at(2026, 4, 30, 12);
    const QDateTime cancelled = now.addDays(-20);
    OrderState order;
    order.merchant = "Zalando SE";
    order.number = "ZA-1001-B";
    order.total = 100;
    order.currency = "EUR";
    order.status = OrderState::Status::Cancelled;
    order.updated = cancelled;
    const QList<Expense> upToYesterday = {spend("Corner Shop", -5, now.addDays(-1))};

    struct Case {
        const char *name;
        QList<Expense> ledger;
        bool flagged;
    };
    const Case cases[] = {
        {"no money back", upToYesterday, true},
        {"99.50 back from the shop", upToYesterday + QList<Expense>{spend("ZALANDO REFUND 8812", 99.50, cancelled.addDays(3))}, false},
        {"101 back the day before", upToYesterday + QList<Expense>{spend("Zalando", 101, cancelled.addSecs(-86400))}, false},
        {"98.90 is another amount", upToYesterday + QList<Expense>{spend("Zalando", 98.90, cancelled.addDays(3))}, true},
        {"money back from someone else", upToYesterday + QList<Expense>{spend("Mario Rossi", 100, cancelled.addDays(3))}, true},
        {"back before it was cancelled", upToYesterday + QList<Expense>{spend("Zalando", 100, cancelled.addDays(-2))}, true},
        {"the ledger stops 10 days ago", {spend("Corner Shop", -5, now.addDays(-10))}, false},
        {"an empty ledger", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Flag> got = MoneyWatch::flags(newestFirst(c.ledger), {order}, now, {});
        ASSERT_EQ(got.size(), c.flagged ? 1 : 0);
        if (c.flagged) {
            EXPECT_EQ(got[0].id, "refund|" + payeeKey("Zalando SE") + "|za-1001-b");
            EXPECT_EQ(got[0].title, "No refund yet from Zalando SE");
            EXPECT_EQ(got[0].detail, "€100 for order ZA-1001-B, cancelled Apr 10, 2026.");
            EXPECT_EQ(got[0].date, cancelled);
        }
    }
    // Returned: its own date counts, and the text says so; without a total or a date it is skipped.
    OrderState returned = order;
    returned.status = OrderState::Status::Returned;
    returned.returned = now.addDays(-30);
    const QList<Flag> back = MoneyWatch::flags(upToYesterday, {returned}, now, {});
    ASSERT_EQ(back.size(), 1);
    EXPECT_TRUE(back[0].detail.endsWith(", sent back Mar 31, 2026.")) << back[0].detail.toStdString();
    OrderState noTotal = order;
    noTotal.total.reset();
    OrderState noDate = order;
    noDate.updated.reset();
    OrderState delivered = order;
    delivered.status = OrderState::Status::Delivered;
    EXPECT_TRUE(MoneyWatch::flags(upToYesterday, {noTotal, noDate, delivered}, now, {}).isEmpty());
}

TEST(MoneyFlags, NoticesAndOrder)
{
    const QDateTime now = at(2026, 4, 30, 12);
    Flag oldTwice{"twice|A|B", Flag::Kind::Twice, "Shop charged twice?", "d", now.addDays(-12)};
    Flag newTwice{"twice|C|D", Flag::Kind::Twice, "Shop charged twice?", "d", now.addDays(-9)};
    Flag oldRefund{"refund|x|1", Flag::Kind::Refund, "No refund yet from X", "d", now.addDays(-60)};
    const QList<MoneyWatch::FlagNotice> told = MoneyWatch::flagNotices({newTwice, oldTwice, oldRefund}, now);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0].key, "flag|twice|C|D");
    EXPECT_EQ(told[1].key, "flag|refund|x|1");
    EXPECT_EQ(told[1].prompt.text(), QStringLiteral("Open my money and the charges to check."));

    // All three rules at once come out newest first.
    const Expense a = spend("Gym Club", -45, now.addDays(-3), "€", ExpenseCategory::Health);
    const Expense b = spend("Gym Club", -45, now.addDays(-2), "€", ExpenseCategory::Health);
    OrderState order{"Shop", "7", 30, std::nullopt, OrderState::Status::Cancelled, std::nullopt, now.addDays(-20)};
    const QList<Flag> all = MoneyWatch::flags(newestFirst({a, b, spend("X", -1, now.addDays(-1))}), {order}, now, {},
                                              {"IT", std::nullopt});
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].kind, Flag::Kind::Twice);
    EXPECT_EQ(all[1].kind, Flag::Kind::Refund);
    EXPECT_EQ(all[1].detail, "€30 for order 7, cancelled Apr 10, 2026.");
}
