// The figures of a period: which records count, on which day, in which currency and account.

#include "lifecardstestsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace mivel;
using namespace mivel::test;

namespace {

double sum(const QList<double> &values)
{
    double s = 0;
    for (double v : values)
        s += v;
    return s;
}

LifeNumbers build(const QList<Expense> &ledger, LifeRange range, const QDateTime &now,
                  std::optional<QString> account = std::nullopt)
{
    return LifeNumbersBuild::build(ledger, lifeQuery(range, now, std::move(account)));
}

} // namespace

TEST(LifeNumbers, AnEmptyLedgerGivesZerosOfEveryLengthInTheHomeCurrency)
{
    const LifeNumbers n = build({}, LifeRange::Month, at(2026, 9, 14));
    EXPECT_EQ(n.currency, "EUR");
    EXPECT_EQ(n.spent, 0);
    EXPECT_EQ(n.before, 0);
    EXPECT_EQ(n.came, 0);
    EXPECT_EQ(n.daily, QList<double>(30, 0.0));
    EXPECT_EQ(n.dailyBefore, QList<double>(31, 0.0));
    EXPECT_EQ(n.elapsed, 14);
    EXPECT_TRUE(n.categories.isEmpty());
    EXPECT_TRUE(n.weekBy.empty());
    EXPECT_EQ(n.week, QList<double>(7, 0.0));
    ASSERT_EQ(n.weekDays.size(), 7);
    EXPECT_EQ(n.weekDays.first(), QDate(2026, 9, 8));
    EXPECT_EQ(n.weekDays.last(), QDate(2026, 9, 14));
    EXPECT_EQ(n.month, QList<double>(30, 0.0));
    EXPECT_TRUE(n.budgets.isEmpty());
    EXPECT_EQ(n.heading, "Spent this month");
    EXPECT_EQ(n.previous, "August");
}

TEST(LifeNumbers, OneCurrencyWrittenTwoWaysCountsTogether)
{
    // Ten records in "€" and three in "EUR" are all euros: every one of them counts.
    QList<Expense> ledger;
    for (int i = 0; i < 10; ++i)
        ledger << spendIn(ExpenseCategory::Groceries, -10, at(2026, 9, 1 + i));
    for (int i = 0; i < 3; ++i)
        ledger << spendIn(ExpenseCategory::Groceries, -1, at(2026, 9, 2 + i), "EUR");
    ledger << spendIn(ExpenseCategory::Groceries, -500, at(2026, 9, 3), "CHF");
    const LifeNumbers n = build(ledger, LifeRange::Month, at(2026, 9, 14));
    EXPECT_EQ(n.currency, "EUR");
    EXPECT_DOUBLE_EQ(n.spent, 103);
    EXPECT_DOUBLE_EQ(sum(n.month), 103);
    ASSERT_EQ(n.categories.size(), 1);
    EXPECT_DOUBLE_EQ(n.categories[0].spent, 103);
}

TEST(LifeNumbers, TheCurrencyIsTheRangesOwnAndDecidesTheWeekAndMonthToo)
{
    // A year mostly in euros, this week mostly in francs.
    QList<Expense> ledger;
    for (int i = 0; i < 20; ++i)
        ledger << spendIn(ExpenseCategory::Shopping, -5, at(2026, 3, 1 + i));
    for (int i = 0; i < 4; ++i)
        ledger << spendIn(ExpenseCategory::EatingOut, -7, at(2026, 9, 11 + i), "CHF");
    ledger << spendIn(ExpenseCategory::Shopping, -3, at(2026, 9, 12));
    const LifeNumbers year = build(ledger, LifeRange::Year, at(2026, 9, 14));
    EXPECT_EQ(year.currency, "EUR");
    EXPECT_DOUBLE_EQ(sum(year.week), 3);
    const LifeNumbers week = build(ledger, LifeRange::Week, at(2026, 9, 14));
    EXPECT_EQ(week.currency, "CHF");
    EXPECT_DOUBLE_EQ(sum(week.week), 28);
    EXPECT_DOUBLE_EQ(sum(week.month), 28);
}

TEST(LifeNumbers, WhatCountsWhere)
{
    const QDateTime now = at(2026, 9, 14, 9);
    const QList<Expense> ledger{
        spendIn(ExpenseCategory::Groceries, -12, at(2026, 9, 14, 22)),   // later today: counts
        spendIn(ExpenseCategory::Groceries, -1000, at(2026, 9, 15, 0, 30)), // tomorrow: nowhere
        spendIn(ExpenseCategory::Income, 2000, at(2026, 9, 1)),          // money in
        spendIn(ExpenseCategory::Income, 900, at(2026, 8, 20)),          // money in before: ignored
        spendIn(ExpenseCategory::Income, -50, at(2026, 9, 2)),           // negative income: nowhere
        spendIn(ExpenseCategory::Groceries, 20, at(2026, 9, 3)),         // a refund: nowhere
        spendIn(ExpenseCategory::Transfers, -300, at(2026, 9, 4)),       // a transfer: nowhere
        spendIn(ExpenseCategory::Bills, -40, at(2026, 8, 10)),           // the month before
    };
    const LifeNumbers n = build(ledger, LifeRange::Month, now);
    EXPECT_DOUBLE_EQ(n.spent, 12);
    EXPECT_DOUBLE_EQ(n.daily[13], 12);
    EXPECT_DOUBLE_EQ(n.week[6], 12);
    EXPECT_DOUBLE_EQ(n.month[13], 12);
    EXPECT_DOUBLE_EQ(n.came, 2000);
    EXPECT_DOUBLE_EQ(n.dailyBefore[9], 40);
    EXPECT_DOUBLE_EQ(n.before, 40); // 10 August is within the first 14 days of August
    ASSERT_EQ(n.categories.size(), 1);
    EXPECT_EQ(n.categories[0].category, ExpenseCategory::Groceries);
    ASSERT_EQ(n.weekBy.size(), 1u);
    EXPECT_EQ(n.weekBy.at(ExpenseCategory::Groceries), (QList<double>{0, 0, 0, 0, 0, 0, 12}));
}

TEST(LifeNumbers, TheComparisonIsLikeForLike)
{
    QList<Expense> ledger;
    for (int d = 1; d <= 31; ++d)
        ledger << spendIn(ExpenseCategory::Other, -d, at(2026, 3, d));
    // The first of April compares with the first of March only.
    const LifeNumbers first = build(ledger, LifeRange::Month, at(2026, 4, 1));
    EXPECT_EQ(first.elapsed, 1);
    EXPECT_DOUBLE_EQ(first.before, 1);
    // The 31st of May after a 30-day April... here the 31st of May compares with all of April.
    QList<Expense> april;
    for (int d = 1; d <= 30; ++d)
        april << spendIn(ExpenseCategory::Other, -1, at(2026, 4, d));
    const LifeNumbers last = build(april, LifeRange::Month, at(2026, 5, 31));
    EXPECT_EQ(last.elapsed, 31);
    EXPECT_EQ(last.dailyBefore.size(), 30);
    EXPECT_DOUBLE_EQ(last.before, 30);
    // A quarter on 15 May: April to June against January to March, the first 45 days of each.
    QList<Expense> daily;
    for (QDate d(2026, 1, 1); d < QDate(2026, 5, 16); d = d.addDays(1))
        daily << spendIn(ExpenseCategory::Other, -1, QDateTime(d, QTime(12, 0)));
    const LifeNumbers quarter = build(daily, LifeRange::Quarter, at(2026, 5, 15));
    EXPECT_EQ(quarter.daily.size(), 91);
    EXPECT_EQ(quarter.dailyBefore.size(), 90);
    EXPECT_EQ(quarter.elapsed, 45);
    EXPECT_DOUBLE_EQ(quarter.before, 45);
    EXPECT_DOUBLE_EQ(quarter.spent, 45);
    EXPECT_DOUBLE_EQ(sum(quarter.dailyBefore), 90);
}

TEST(LifeNumbers, AComparisonNeedsTheWholePeriodBefore)
{
    // A statement that starts on 29 November says nothing about November as a whole.
    QList<Expense> ledger;
    for (QDate d(2026, 11, 29); d <= QDate(2026, 12, 10); d = d.addDays(1))
        ledger << spendIn(ExpenseCategory::Groceries, -20, QDateTime(d, QTime(12, 0)));
    EXPECT_FALSE(build(ledger, LifeRange::Month, at(2026, 12, 10)).beforeCovered);
    // One payment on 1 November (or earlier) and the month before is there to compare with.
    ledger << spendIn(ExpenseCategory::Groceries, -5, at(2026, 11, 1, 9));
    EXPECT_TRUE(build(ledger, LifeRange::Month, at(2026, 12, 10)).beforeCovered);
    ledger.removeLast();
    ledger << spendIn(ExpenseCategory::Groceries, -5, at(2026, 10, 20));
    EXPECT_TRUE(build(ledger, LifeRange::Month, at(2026, 12, 10)).beforeCovered);
    // A week compares with the week before it once the ledger reaches its first day.
    EXPECT_TRUE(build(ledger, LifeRange::Week, at(2026, 12, 10)).beforeCovered);
}

TEST(LifeNumbers, DaysAreTheUsersOwnAcrossClockChanges)
{
    // Records at instants around Rome's two clock changes of 2026; Python's zoneinfo says which
    // local day each falls on.
    const QStringList instants{"2026-03-28T22:30:00Z", "2026-03-28T23:30:00Z", "2026-03-29T00:59:00Z",
                               "2026-03-29T01:00:00Z", "2026-03-29T21:59:00Z", "2026-03-29T22:00:00Z",
                               "2026-10-24T21:40:00Z", "2026-10-24T22:40:00Z", "2026-10-24T23:40:00Z",
                               "2026-10-25T00:40:00Z", "2026-10-25T01:40:00Z", "2026-10-25T22:59:00Z",
                               "2026-10-25T23:00:00Z", "2026-12-31T22:59:00Z", "2026-12-31T23:00:00Z"};
    QList<Expense> ledger;
    for (qsizetype i = 0; i < instants.size(); ++i) {
        const QDateTime when = QDateTime::fromString(instants[i], Qt::ISODate).toLocalTime();
        ASSERT_TRUE(when.isValid());
        ledger << spendIn(ExpenseCategory::Other, -std::ldexp(1.0, int(i)), when);
    }
    const QString days = python(QStringLiteral(R"(
import sys, datetime, zoneinfo
rome = zoneinfo.ZoneInfo("Europe/Rome")
for s in sys.stdin.read().split():
    d = datetime.datetime.fromisoformat(s.replace("Z", "+00:00")).astimezone(rome)
    print(d.timetuple().tm_yday - 1 if d.year == 2026 else -1)
)"),
                                instants.join(' ').toUtf8());
    const QStringList index = days.split('\n');
    ASSERT_EQ(index.size(), instants.size());
    QList<double> expected(365, 0.0);
    for (qsizetype i = 0; i < instants.size(); ++i)
        if (index[i].toInt() >= 0)
            expected[index[i].toInt()] += std::ldexp(1.0, int(i));
    const LifeNumbers year = build(ledger, LifeRange::Year, at(2026, 12, 31, 23, 59));
    EXPECT_EQ(year.daily, expected);
}

TEST(LifeNumbers, AWeekOverAClockChangeHasItsSevenDays)
{
    // Monday 23 to Sunday 29 March 2026; Rome moves its clocks on the Sunday at 2:00.
    const QStringList instants{"2026-03-22T23:30:00Z", "2026-03-28T22:59:00Z", "2026-03-28T23:00:00Z",
                               "2026-03-29T00:30:00Z", "2026-03-29T01:30:00Z", "2026-03-29T21:59:00Z"};
    QList<Expense> ledger;
    for (qsizetype i = 0; i < instants.size(); ++i)
        ledger << spendIn(ExpenseCategory::Other, -std::ldexp(1.0, int(i)),
                          QDateTime::fromString(instants[i], Qt::ISODate).toLocalTime());
    const QString days = python(QStringLiteral(R"(
import sys, datetime, zoneinfo
rome = zoneinfo.ZoneInfo("Europe/Rome")
for s in sys.stdin.read().split():
    print(datetime.datetime.fromisoformat(s.replace("Z", "+00:00")).astimezone(rome).isoweekday() - 1)
)"),
                                instants.join(' ').toUtf8());
    QList<double> expected(7, 0.0);
    const QStringList index = days.split('\n');
    ASSERT_EQ(index.size(), instants.size());
    for (qsizetype i = 0; i < instants.size(); ++i)
        expected[index[i].toInt()] += std::ldexp(1.0, int(i));
    const LifeNumbers week = build(ledger, LifeRange::Week, at(2026, 3, 29, 23, 59));
    EXPECT_EQ(week.daily, expected);
    EXPECT_EQ(week.week, expected); // the last seven days are this week too
    EXPECT_EQ(week.elapsed, 7);
}

TEST(LifeNumbers, AnAccountNarrowsThePeriodButNotTheBudgets)
{
    const QDateTime now = at(2026, 9, 14);
    QList<Expense> ledger{
        spendIn(ExpenseCategory::Groceries, -30, at(2026, 9, 10), "€", QString("/home/u/statement-march.pdf")),
        spendIn(ExpenseCategory::Groceries, -50, at(2026, 9, 11), "€", QString("Apple Pay · Visa 1234")),
        spendIn(ExpenseCategory::Groceries, -70, at(2026, 9, 12)),
    };
    for (int m = 6; m <= 8; ++m)
        ledger << spendIn(ExpenseCategory::Groceries, -100, at(2026, m, 5), "€", QString("Apple Pay"));
    const LifeNumbers all = build(ledger, LifeRange::Month, now);
    const LifeNumbers one = build(ledger, LifeRange::Month, now, QString("statement-march"));
    EXPECT_DOUBLE_EQ(all.spent, 150);
    EXPECT_DOUBLE_EQ(one.spent, 30);
    EXPECT_DOUBLE_EQ(sum(one.week), 30);
    EXPECT_DOUBLE_EQ(sum(one.month), 30);
    EXPECT_EQ(one.budgets, all.budgets);
    ASSERT_EQ(one.budgets.size(), 1);
    EXPECT_DOUBLE_EQ(one.budgets[0].spent, 150);
    EXPECT_DOUBLE_EQ(one.monthAllAccounts, 150);
    const LifeNumbers none = build(ledger, LifeRange::Month, now, QString("nobody"));
    EXPECT_EQ(none.spent, 0);
    EXPECT_EQ(none.currency, "EUR");
    EXPECT_EQ(none.budgets, all.budgets);
}

TEST(LifeNumbers, AccountNames)
{
    const struct {
        std::optional<QString> source;
        const char *account;
    } cases[] = {{std::nullopt, "Added by hand"},
                 {QString(), "Added by hand"},
                 {QString("Apple Pay"), "Apple Pay"},
                 {QString("Apple Pay · Travel Credit ••4821"), "Apple Pay"},
                 {QString("/home/u/Downloads/statement-march.pdf"), "statement-march"},
                 {QString("estratto conto.2024.csv"), "estratto conto.2024"},
                 {QString("apple pay"), "apple pay"}};
    for (const auto &c : cases) {
        Expense e;
        e.source = c.source;
        EXPECT_EQ(accountName(e), QString::fromUtf8(c.account)) << c.source.value_or("none").toStdString();
    }
}

TEST(LifeNumbers, AccountsComeFromTheNewest2000RecordsOnceEach)
{
    QList<Expense> ledger;
    // The oldest record's account lies beyond the newest 2000 and is not offered.
    ledger << spendIn(ExpenseCategory::Other, -1, at(2020, 1, 1), "€", QString("old.csv"));
    for (int i = 0; i < 2000; ++i)
        ledger << spendIn(ExpenseCategory::Other, -1, at(2026, 1, 1).addSecs(i * 60), "€",
                          i % 2 ? std::optional<QString>(QString("b.csv")) : std::optional<QString>(QString("Apple Pay x")));
    ledger << spendIn(ExpenseCategory::Other, -1, at(2026, 2, 1));
    EXPECT_EQ(LifeNumbersBuild::accounts(ledger), (QStringList{"Added by hand", "Apple Pay", "b"}));
}

TEST(LifeNumbers, TrackedSubscriptionsLeftInOtherReadAsSubscriptions)
{
    LifeQuery q = lifeQuery(LifeRange::Month, at(2026, 9, 14));
    q.subscriptionNames = {"Netflix"};
    const QList<Expense> ledger{spend("NETFLIX.COM 123", -13, at(2026, 9, 2), "€", ExpenseCategory::Other),
                                spend("Corner shop", -5, at(2026, 9, 3), "€", ExpenseCategory::Other)};
    const LifeNumbers n = LifeNumbersBuild::build(ledger, q);
    ASSERT_EQ(n.categories.size(), 2);
    EXPECT_EQ(n.categories[0].category, ExpenseCategory::Subscriptions);
    EXPECT_EQ(n.categories[1].category, ExpenseCategory::Other);
}

TEST(LifeNumbers, EqualityIsMemberByMember)
{
    LifeNumbers a = build({}, LifeRange::Month, at(2026, 9, 14));
    LifeNumbers b = a;
    EXPECT_EQ(a, b);
    b.previous = "July";
    EXPECT_NE(a, b);
    LifeSlice nan{ExpenseCategory::Other, std::nan("")};
    EXPECT_NE(nan, nan);
}
