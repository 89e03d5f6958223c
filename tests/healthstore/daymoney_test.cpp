// The day table's money features: the ledger's records read by the store's calendar days, only
// on the days a statement covers, and the late nights of phone payments.
#include "healthstore/daytable.h"

#include "healthstore/healthstore.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

Expense record(const QString &source, double amount, const QDateTime &date, Expense::Category category)
{
    Expense e;
    e.merchant = QStringLiteral("Shop");
    e.amount = amount;
    e.date = date;
    e.currency = QStringLiteral("¥");
    e.category = category;
    e.source = source;
    return e;
}

std::optional<double> value(const LifeDay &day, DayFeature feature)
{
    const auto at = day.values.find(feature);
    return at == day.values.end() ? std::nullopt : std::optional<double>(at->second);
}

} // namespace

// A bank's records over a week in Tokyo, one of them at 07:30 there (22:30 UTC the day before):
// each counts on the store's day, days after the statement's last one have none, a phone dinner at 22:00 makes
// its night late.
TEST(HealthDayTable, TheLedgerGivesTheMoneyFeaturesOfCoveredDays)
{
    const QTimeZone zone("Asia/Tokyo");
    HealthStore store(std::nullopt, nullptr, zone);
    const QDateTime now(QDate(2026, 3, 12), QTime(9, 0), zone);
    const QDateTime today = now.date().startOfDay(zone);
    QList<Expense> ledger;
    for (int back = 9; back >= 3; --back)
        ledger.append(record(QStringLiteral("mufg.csv"), -1000, today.addDays(-back).addSecs(12 * 3600),
                             Expense::Category::Groceries));
    ledger.append(record(QStringLiteral("mufg.csv"), -2500, today.addDays(-5).addSecs(7 * 3600 + 1800).toUTC(),
                         Expense::Category::EatingOut));
    ledger.append(record(QStringLiteral("Apple Pay"), -3000, today.addDays(-1).addSecs(22 * 3600),
                         Expense::Category::EatingOut));
    int reads = 0;
    DayExtras extras;
    extras.expenses = [&] {
        ++reads;
        return ledger;
    };
    const QList<LifeDay> table = buildDayTable(store, now, 10, extras);
    ASSERT_EQ(table.size(), 10);
    EXPECT_EQ(reads, 1) << "the ledger is read once per table";
    // table[9] is today, table[9 - n] n days back.
    EXPECT_EQ(value(table[4], DayFeature::Spent), 3500.0);
    EXPECT_EQ(value(table[4], DayFeature::EatingOut), 1.0);
    EXPECT_EQ(value(table[5], DayFeature::Spent), 1000.0);
    EXPECT_EQ(value(table[5], DayFeature::EatingOut), 0.0);
    EXPECT_EQ(value(table[5], DayFeature::Delivery), 0.0);
    for (int i : {7, 9})
        for (DayFeature f : {DayFeature::Spent, DayFeature::EatingOut, DayFeature::Delivery})
            EXPECT_EQ(value(table[i], f), std::nullopt) << i << " " << featureName(f).toStdString();
    EXPECT_EQ(value(table[8], DayFeature::LateOut), 1.0);
    EXPECT_EQ(value(table[8], DayFeature::Spent), std::nullopt) << "a phone payment covers no day";
    EXPECT_EQ(value(table[5], DayFeature::LateOut), std::nullopt);
}
