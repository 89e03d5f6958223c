// The money summary: periods and the period before, the main currency, conversion at the
// nearest day's rates, categories, merchants and the derived texts.
#include "money/moneystore.h"
#include "money/moneysummary.h"
#include "money/moneytext.h"

#include "moneytestsupport.h"

using namespace mivel;
using namespace mivel::test;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

class FixedRates final : public RateSource
{
public:
    void refreshIfStale(const QDateTime &now) override { asked << now; }
    QList<RatesDay> days() const override { return list; }
    QList<RatesDay> list;
    QList<QDateTime> asked;
};

TEST(MoneyPeriod, KeywordsAndThePeriodBefore)
{
    const QDateTime tenth = at(2024, 5, 10, 15);
    const struct {
        const char *keyword;
        QDateTime now;
        QDateTime from, to, prevFrom, prevTo;
    } cases[] = {
        {"this_month", tenth, at(2024, 5, 1, 0), tenth, at(2024, 4, 1, 0), at(2024, 4, 10, 15)},
        {"whatever", tenth, at(2024, 5, 1, 0), tenth, at(2024, 4, 1, 0), at(2024, 4, 10, 15)},
        {"today", at(2024, 5, 10, 14), at(2024, 5, 10, 0), at(2024, 5, 10, 14), at(2024, 5, 9, 10), at(2024, 5, 10, 0)},
        {"today", at(2024, 5, 1, 14), at(2024, 5, 1, 0), at(2024, 5, 1, 14), at(2024, 4, 1, 0), at(2024, 4, 1, 14)},
        {"last_month", tenth, at(2024, 4, 1, 0), at(2024, 5, 1, 0), at(2024, 3, 1, 0), at(2024, 4, 1, 0)},
        // The year so far against the same span of last year, never against months it overlaps.
        {"this_year", tenth, at(2024, 1, 1, 0), tenth, at(2023, 1, 1, 0), at(2023, 5, 10, 15)},
        {"this_week", at(2024, 5, 10, 15), at(2024, 5, 5, 0), at(2024, 5, 10, 15), at(2024, 4, 29, 9),
         at(2024, 5, 5, 0)},
    };
    for (const auto &c : cases) {
        const auto [from, to] = money::period(QString(c.keyword), c.now);
        EXPECT_EQ(from, c.from) << c.keyword;
        EXPECT_EQ(to, c.to) << c.keyword;
        const auto [pf, pt] = money::previousPeriod(from, to);
        EXPECT_EQ(pf, c.prevFrom) << c.keyword << " " << pf.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(pt, c.prevTo) << c.keyword;
        EXPECT_LE(pt, from) << c.keyword;
    }
    const auto [from, to] = money::period(QString("last_30_days"), tenth);
    EXPECT_EQ(from, tenth.addDays(-30));
    const auto [pf, pt] = money::previousPeriod(from, to);
    EXPECT_EQ(pt, from);
    EXPECT_EQ(pf.secsTo(pt), from.secsTo(to));
}

TEST(MoneySummary, EmptyLedger)
{
    MoneyStore store(std::nullopt);
    const MoneySummary s = money::summary(at(2024, 5, 1, 0), at(2024, 5, 10), store, nullptr);
    EXPECT_EQ(s.spent, 0);
    EXPECT_EQ(s.previous, 0);
    EXPECT_EQ(s.count, 0);
    EXPECT_TRUE(s.byCategory.isEmpty());
    EXPECT_TRUE(s.merchants.isEmpty());
    EXPECT_EQ(s.currency, "$");
    EXPECT_EQ(s.currencyNote(), std::nullopt);
}

TEST(MoneySummary, SumsSpendingOnlyAgainstThePeriodBefore)
{
    MoneyStore store(std::nullopt);
    ASSERT_TRUE(store.add({
        spend("Esselunga", -35, at(2024, 5, 2), "€", ExpenseCategory::Groceries),
        spend("esselunga", -5, at(2024, 5, 8), "€", ExpenseCategory::Groceries),
        spend("Salary", 2000, at(2024, 5, 3), "€", ExpenseCategory::Income),
        spend("To savings", -500, at(2024, 5, 3), "€", ExpenseCategory::Transfers),
        spend("Refund shop", 12, at(2024, 5, 4), "€", ExpenseCategory::Shopping),
        spend("Cinema", -80, at(2024, 5, 5), "€", ExpenseCategory::Entertainment),
        spend("Esselunga", -20, at(2024, 4, 2), "€", ExpenseCategory::Groceries),
        spend("Cinema", -100, at(2024, 4, 5), "€", ExpenseCategory::Entertainment),
        spend("Late", -999, at(2024, 5, 10, 16), "€", ExpenseCategory::Other), // after the end
    }));
    const MoneySummary s = money::summary(at(2024, 5, 1, 0), at(2024, 5, 10, 15), store, nullptr);
    EXPECT_DOUBLE_EQ(s.spent, 120);
    EXPECT_DOUBLE_EQ(s.previous, 120);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.currency, "€");
    ASSERT_EQ(s.byCategory.size(), 2);
    EXPECT_EQ(s.byCategory[0], (MoneySummary::CategoryLine{ExpenseCategory::Entertainment, 80, 100}));
    EXPECT_EQ(s.byCategory[1], (MoneySummary::CategoryLine{ExpenseCategory::Groceries, 40, 20}));
    // Groceries 20 → 40 is notable (+100%); Fun 100 → 80 (−20%) is not.
    EXPECT_EQ(s.notableChanges(), QStringList{"Groceries +100%"});
    ASSERT_EQ(s.merchants.size(), 2);
    EXPECT_EQ(s.merchants[0], (MoneySummary::MerchantLine{"Cinema", 80, 1}));
    // One merchant in two letter cases, named as its newest record writes it.
    EXPECT_EQ(s.merchants[1], (MoneySummary::MerchantLine{"esselunga", 40, 2}));

    EXPECT_TRUE(money::summary(at(2024, 5, 1, 0), at(2024, 5, 10, 15), store, nullptr, ExpenseCategory::Income)
                    .byCategory.isEmpty());
    const MoneySummary cinema =
        money::summary(at(2024, 5, 1, 0), at(2024, 5, 10, 15), store, nullptr, std::nullopt, QString("CINE"));
    EXPECT_DOUBLE_EQ(cinema.spent, 80);
}

TEST(MoneySummary, NotableChangesRules)
{
    MoneySummary s;
    using C = ExpenseCategory;
    s.byCategory = {{C::Shopping, 35, 20},  {C::Health, 30, 19.99}, {C::Other, 80, 100},
                    {C::Travel, 10, 100},   {C::Bills, 200, 100},   {C::Cash, 300, 100}};
    EXPECT_EQ(s.notableChanges(), (QStringList{"Shopping +75%", "Travel -90%", "Bills +100%"}));
}

TEST(MoneySummary, MainCurrencyAndConversionAtTheNearestDay)
{
    MoneyStore store(std::nullopt);
    QList<Expense> records;
    for (int i = 0; i < 12; ++i)
        records << spend(QString("Diner %1").arg(i), -10, at(2024, 5, 2), "$");
    for (int i = 0; i < 10; ++i)
        records << spend(QString("Bar %1").arg(i), -5, at(2024, 5, 3), "€");
    records << spend("Taxi", -100, at(2024, 5, 3), "EGP");
    records << spend("Hotel", -50, at(2024, 5, 3), "ZZZ");
    ASSERT_TRUE(store.add(records));

    // Without rates: euros and pounds stay apart.
    MoneySummary plain = money::summary(at(2024, 5, 1, 0), at(2024, 5, 10), store, nullptr);
    EXPECT_EQ(plain.currency, "$");
    EXPECT_DOUBLE_EQ(plain.spent, 120);
    EXPECT_EQ(plain.others.size(), 3);
    EXPECT_EQ(plain.others[0], (MoneySummary::CurrencyLine{"EGP", 100}));
    EXPECT_TRUE(plain.converted.isEmpty());
    EXPECT_EQ(plain.currencyNote(), QString::fromUtf8("Also 100 EGP, €50, 50 ZZZ"));

    FixedRates rates;
    rates.list = {{at(2024, 5, 6), {{"USD", 2.0}, {"EGP", 50}}},     // 3 days from the euro records
                  {at(2024, 5, 2), {{"USD", 1.1}}},                   // 1 day: taken
                  {at(2024, 4, 1), {{"USD", 9.0}, {"EGP", 10.0}}}};
    MoneySummary s = money::summary(at(2024, 5, 1, 0), at(2024, 5, 10), store, &rates, std::nullopt, std::nullopt,
                                    at(2024, 5, 10));
    EXPECT_EQ(rates.asked.size(), 1);
    // Each €5 is $5.50; the pounds have no rate on their nearest day, ZZZ is no currency.
    EXPECT_DOUBLE_EQ(s.spent, 120 + 10 * 5.5);
    EXPECT_EQ(s.count, 22);
    ASSERT_EQ(s.converted.size(), 1);
    EXPECT_EQ(s.converted[0], (MoneySummary::CurrencyLine{"€", 50}));
    EXPECT_EQ(s.others, (QList<MoneySummary::CurrencyLine>{{"EGP", 100}, {"ZZZ", 50}}));
    EXPECT_EQ(s.currencyNote(), QString::fromUtf8("Includes €50 at the day's rate · also 100 EGP, 50 ZZZ"));
}

TEST(MoneySummary, SameCodeCountsAtItsOwnAmountRoundedToCents)
{
    const auto [inMain, left] =
        money::convert({spend("A", -10.004, at(2024, 5, 2), "EUR"), spend("B", -3, at(2024, 5, 2), "€")}, "€", {});
    ASSERT_EQ(inMain.size(), 2);
    EXPECT_DOUBLE_EQ(inMain[0].amount, -10.0);
    EXPECT_EQ(inMain[0].currency, "€");
    EXPECT_TRUE(left.isEmpty());
    // A rate that isn't above zero leaves the record unconverted.
    const auto [none, unconverted] =
        money::convert({spend("A", -10, at(2024, 5, 2), "$")}, "€", {{at(2024, 5, 2), {{"USD", 0.0}}}});
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(unconverted.size(), 1);
}

TEST(MoneySummary, AtMostEightMerchants)
{
    MoneyStore store(std::nullopt);
    QList<Expense> records;
    for (int i = 1; i <= 9; ++i)
        records << spend(QString("Shop%1").arg(QChar('A' + i)), -i, at(2024, 5, 2), "€");
    ASSERT_TRUE(store.add(records));
    const MoneySummary s = money::summary(at(2024, 5, 1, 0), at(2024, 5, 10), store, nullptr);
    ASSERT_EQ(s.merchants.size(), 8);
    EXPECT_EQ(s.merchants.first().spent, 9);
    EXPECT_EQ(s.merchants.last().spent, 2);
}

} // namespace
