// The ledger read by day for the health insights: which records are statements, which days a
// statement source covers, each covered day's spending in one currency, the late nights out of
// phone payments, and a real bank export imported into the ledger read back day by day.
#include "money/moneydays.h"
#include "money/moneystore.h"
#include "money/statements.h"

#include "moneytestsupport.h"

#include <QFile>

using namespace mivel;
using namespace mivel::money;
using namespace mivel::test;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

using C = ExpenseCategory;

const QTimeZone kRome("Europe/Rome");

QDateTime rome(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), kRome);
}

Expense from(const QString &source, double amount, const QDateTime &date, C category = C::Shopping,
             const QString &currency = QStringLiteral("€"))
{
    return spend(QStringLiteral("Shop"), amount, date, currency, category, std::nullopt, source);
}

} // namespace

TEST(MoneyDays, StatementRecordsAreTheSourcesThatAreNoPhoneMailOrHand)
{
    const struct {
        std::optional<QString> source;
        bool statement;
    } cases[] = {
        {QStringLiteral("italian.csv"), true},
        {QStringLiteral("Revolut"), true},
        {QStringLiteral("Mail"), false}, // the mail reader's own spelling
        {QStringLiteral("mail"), false},
        {QStringLiteral("Phone"), false},
        {QStringLiteral("you"), false},
        {QStringLiteral("Subscription"), false},
        {QStringLiteral("Apple Pay"), false},
        {QStringLiteral("Apple Pay · Visa"), false},
        {QStringLiteral("   "), false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const auto &c : cases) {
        const Expense record = from(QString(), -5, rome(2026, 3, 2));
        Expense made = record;
        made.source = c.source;
        EXPECT_EQ(isStatementRecord(made), c.statement) << c.source.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(MoneyDays, ASourceCoversItsDaysFromMoreThanFourRecordsOverFiveDays)
{
    const QDateTime first = rome(2026, 3, 2, 9);
    auto records = [&](int count, qint64 spread) {
        QList<Expense> list;
        for (int i = 0; i < count; ++i)
            list.append(from(QStringLiteral("bank"), -10, first.addSecs(i == count - 1 ? spread : i * 60)));
        return list;
    };
    const struct {
        int count;
        qint64 spread;
        std::optional<DayRange> covered;
    } cases[] = {
        {5, 432000, DayRange{QDate(2026, 3, 2), QDate(2026, 3, 7)}},
        {5, 432000 - 3600, std::nullopt},
        {4, 10 * 86400, std::nullopt},
        {12, 20 * 86400, DayRange{QDate(2026, 3, 2), QDate(2026, 3, 22)}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(coveredRange(records(c.count, c.spread), kRome), c.covered) << c.count << " over " << c.spread;
    // Each source is counted by itself: three and three records of two banks cover nothing.
    QList<Expense> two;
    for (int i = 0; i < 3; ++i) {
        two.append(from(QStringLiteral("a"), -1, first.addDays(i * 3)));
        two.append(from(QStringLiteral("b"), -1, first.addDays(i * 3)));
    }
    EXPECT_TRUE(moneyInputs(two, kRome).covered.isEmpty());
}

// On a covered day spent counts only its statements' money out in their main currency; eating out
// and delivery count any source; a day outside every range has none of the three.
TEST(MoneyDays, ACoveredDaySpendsInTheStatementsCurrencyOnly)
{
    QList<Expense> records;
    for (int day = 1; day <= 10; ++day)
        records.append(from(QStringLiteral("bank"), -10, rome(2026, 3, day)));
    records.append(from(QStringLiteral("bank"), -7.5, rome(2026, 3, 4, 18), C::Groceries, QStringLiteral("EUR")));
    records.append(from(QStringLiteral("bank"), -200, rome(2026, 3, 4, 19), C::Travel, QStringLiteral("$")));
    records.append(from(QStringLiteral("bank"), -500, rome(2026, 3, 4, 20), C::Transfers));
    records.append(from(QStringLiteral("bank"), 900, rome(2026, 3, 4, 21), C::Income));
    records.append(from(QStringLiteral("Mail"), -30, rome(2026, 3, 5, 20), C::EatingOut));
    records.append(from(QStringLiteral("Phone"), -12, rome(2026, 3, 6, 20), C::Delivery));
    records.append(from(QStringLiteral("Mail"), -44, rome(2026, 3, 12, 20), C::EatingOut));
    const MoneyInputs inputs = moneyInputs(records, kRome);
    EXPECT_EQ(inputs.currency, QStringLiteral("EUR"));
    const struct {
        QDate day;
        DayMoney money;
    } cases[] = {
        {QDate(2026, 3, 4), {17.5, 0.0, 0.0, std::nullopt}}, // "€" and "EUR" are one money; $, transfer, income out
        {QDate(2026, 3, 5), {10.0, 1.0, 0.0, std::nullopt}}, // the mail's dinner is eating out, not statement spending
        {QDate(2026, 3, 6), {10.0, 0.0, 1.0, std::nullopt}},
        {QDate(2026, 3, 10), {10.0, 0.0, 0.0, std::nullopt}},
        {QDate(2026, 3, 11), {}}, // after the statement's last day: nothing known
        {QDate(2026, 3, 12), {}},
        {QDate(2026, 2, 28), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dayMoney(c.day, inputs), c.money) << c.day.toString(Qt::ISODate).toStdString();
}

// A phone payment belongs to the night of its time minus four hours; eating out from 21:00 to
// 03:59 makes that night late, any other phone payment gives the night a 0.
TEST(MoneyDays, PhonePaymentsMarkLateNightsOut)
{
    const QList<Expense> records = {
        from(QStringLiteral("Apple Pay"), -38, rome(2026, 3, 14, 2, 30), C::EatingOut),  // Saturday 02:30: Friday's night
        from(QStringLiteral("Apple Pay"), -20, rome(2026, 3, 15, 20, 59), C::EatingOut), // too early
        from(QStringLiteral("Apple Pay"), -25, rome(2026, 3, 16, 23, 0), C::Groceries),
        from(QStringLiteral("Apple Pay"), -25, rome(2026, 3, 17, 21, 0), C::EatingOut),
        from(QStringLiteral("Apple Pay"), -25, rome(2026, 3, 18, 4, 0), C::EatingOut),    // 04:00 is morning
        from(QStringLiteral("Apple Pay"), 25, rome(2026, 3, 19, 23, 0), C::EatingOut),    // a refund
        from(QStringLiteral("bank"), -25, rome(2026, 3, 20, 23, 0), C::EatingOut),        // not a phone payment
    };
    const MoneyInputs inputs = moneyInputs(records, kRome);
    const QMap<QDate, bool> expected = {
        {QDate(2026, 3, 13), true}, {QDate(2026, 3, 15), false}, {QDate(2026, 3, 16), false},
        {QDate(2026, 3, 17), true}, {QDate(2026, 3, 18), false},
    };
    EXPECT_EQ(inputs.lateOut, expected);
    EXPECT_EQ(dayMoney(QDate(2026, 3, 13), inputs).lateOut, 1.0);
    EXPECT_EQ(dayMoney(QDate(2026, 3, 16), inputs).lateOut, 0.0);
    EXPECT_EQ(dayMoney(QDate(2026, 3, 19), inputs).lateOut, std::nullopt);
}

// Intesa's December export imported into the ledger as the import tool does, read back by day.
TEST(MoneyDays, AnImportedBankExportGivesEachDaysSpending)
{
    QFile file(QStringLiteral(MIVEL_BANKS_DIR "/italian.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<Expense> parsed = parseCSV(csvText(file.readAll()), QStringLiteral("italian.csv"), {}, rome(2025, 1, 10));
    ASSERT_EQ(parsed.size(), 6);
    MoneyStore ledger(std::nullopt);
    ASSERT_EQ(ledger.add(parsed, kRome).value_or(-1), 6);
    const MoneyInputs inputs = moneyInputs(ledger.all(), kRome);
    ASSERT_EQ(inputs.covered, (QList<DayRange>{{QDate(2024, 12, 2), QDate(2024, 12, 27)}}));
    const struct {
        QDate day;
        std::optional<double> spent;
        std::optional<double> eatingOut;
    } cases[] = {
        {QDate(2024, 12, 2), 54.37, 0.0}, {QDate(2024, 12, 5), 850.0, 0.0}, {QDate(2024, 12, 10), 0.0, 0.0},
        {QDate(2024, 12, 14), 42.0, 1.0}, {QDate(2024, 12, 27), 0.0, 0.0}, // the salary is no spending
        {QDate(2024, 12, 1), std::nullopt, std::nullopt}, {QDate(2024, 12, 28), std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const DayMoney money = dayMoney(c.day, inputs);
        ASSERT_EQ(money.spent.has_value(), c.spent.has_value()) << c.day.toString(Qt::ISODate).toStdString();
        if (c.spent)
            EXPECT_NEAR(*money.spent, *c.spent, 1e-9) << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(money.eatingOut, c.eatingOut) << c.day.toString(Qt::ISODate).toStdString();
    }
}
