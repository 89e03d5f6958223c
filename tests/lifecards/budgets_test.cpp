// Budgets: what the user types in the editor (checked against babel's reading of numbers in
// the same locale), what "life.budgets" holds and keeps, and the rows built from spending.

#include "lifecardstestsupport.h"

#include "app/settingsstore.h"
#include "life/cards/budgets.h"
#include "life/cards/budgettext.h"
#include "support/testenv.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

using namespace mivel;
using namespace mivel::test;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

struct Typed {
    const char *locale;
    const char *text;
    std::optional<double> amount; // none: not read
};

} // namespace

TEST(BudgetText, AmountsReadInTheUsersLocaleAsBabelReadsThem)
{
    // Texts babel reads strictly in the locale: ours must give the same number.
    const Typed cases[] = {
        {"de_DE", "1.234,56", 1234.56}, {"de_DE", "45,50", 45.5},   {"de_DE", "1,000", 1.0},
        {"de_DE", "1.000", 1000},       {"de_DE", "250", 250},      {"de_DE", "12,5", 12.5},
        {"de_DE", "1.234.567,8", 1234567.8},
        {"en_US", "1,000", 1000},       {"en_US", "1,234.56", 1234.56}, {"en_US", "45.50", 45.5},
        {"en_US", "1.234", 1.234},      {"en_US", "250", 250},      {"en_US", "12,345,678.9", 12345678.9},
    };
    QStringList lines;
    for (const Typed &c : cases)
        lines << QString::fromUtf8(c.locale) + '\t' + QString::fromUtf8(c.text);
    const QString babel = python(QStringLiteral(R"(
import sys
from babel.numbers import parse_decimal
for line in sys.stdin.read().splitlines():
    loc, text = line.split("\t")
    print(parse_decimal(text, locale=loc, strict=True))
)"),
                                 lines.join('\n').toUtf8());
    const QStringList peer = babel.split('\n');
    ASSERT_EQ(peer.size(), std::size(cases));
    for (qsizetype i = 0; i < peer.size(); ++i) {
        const Typed &c = cases[i];
        const BudgetText read = readBudgetText(QString::fromUtf8(c.text), QLocale(QString::fromUtf8(c.locale)));
        ASSERT_EQ(read.reading, BudgetText::Reading::Amount) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(read.amount, peer[i].toDouble()) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(read.amount, *c.amount) << c.locale << " " << c.text;
    }
}

TEST(BudgetText, CurrencyTextBesideTheNumberAndCommaDecimalsAreRead)
{
    const Typed cases[] = {{"en_US", "€ 300", 300},       {"en_US", "300 €", 300},     {"de_DE", "45,50 EUR", 45.5},
                           {"de_CH", "CHF 1'000", 1000},  {"en_US", "45,50", 45.5},    {"fr_FR", "1 234,56", 1234.56},
                           {"en_US", "  99.5 ", 99.5},    {"en_US", "$1,000.00", 1000}, {"en_US", "0", 0}};
    for (const Typed &c : cases) {
        const BudgetText read = readBudgetText(QString::fromUtf8(c.text), QLocale(QString::fromUtf8(c.locale)));
        ASSERT_EQ(read.reading, BudgetText::Reading::Amount) << c.locale << " " << c.text;
        EXPECT_DOUBLE_EQ(read.amount, *c.amount) << c.locale << " " << c.text;
    }
}

TEST(BudgetText, TyposAreNeverReadAsAnotherAmount)
{
    const struct {
        const char *text;
        BudgetText::Reading reading;
    } cases[] = {{"1.234.56", BudgetText::Reading::NotAnAmount}, {"12a5", BudgetText::Reading::NotAnAmount},
                 {"½", BudgetText::Reading::NotAnAmount},        {"1e5", BudgetText::Reading::NotAnAmount},
                 {"nan", BudgetText::Reading::NotAnAmount},      {"inf", BudgetText::Reading::NotAnAmount},
                 {"1,2,3", BudgetText::Reading::NotAnAmount},    {"45,5,0", BudgetText::Reading::NotAnAmount},
                 {"12.3456", BudgetText::Reading::NotAnAmount},  {"1 2", BudgetText::Reading::NotAnAmount},
                 {"1,234,56", BudgetText::Reading::NotAnAmount}, {"٣٠٠", BudgetText::Reading::NotAnAmount},
                 {"-5", BudgetText::Reading::Negative},          {"−12", BudgetText::Reading::Negative},
                 {"99999999999999", BudgetText::Reading::TooLarge}, {"", BudgetText::Reading::Empty},
                 {"   ", BudgetText::Reading::Empty}};
    for (const auto &c : cases) {
        for (const char *locale : {"en_US", "de_DE"})
            EXPECT_EQ(readBudgetText(QString::fromUtf8(c.text), QLocale(QString::fromUtf8(locale))).reading, c.reading)
                << locale << " " << c.text;
    }
}

TEST(BudgetText, TheEditorsStartingTextReadsBackToTheCent)
{
    // What the editor opens with is saved again by a Save without a change: it must be the same
    // budget, cents included, in the way the user's locale writes numbers.
    const struct {
        const char *locale;
        double budget;
        const char *text;
    } cases[] = {{"de_DE", 1234.56, "1234,56"}, {"en_US", 1234.56, "1234.56"}, {"it_IT", 99.5, "99,50"},
                 {"de_DE", 130, "130"},         {"fr_FR", 0.07, "0,07"},        {"en_US", 1e12, "1000000000000"},
                 {"ar_EG", 45.5, "45.50"},      {"de_CH", 1234.5, "1234.50"},   {"en_US", 12.004, "12"}};
    for (const auto &c : cases) {
        const QLocale locale(QString::fromUtf8(c.locale));
        const QString text = budgetPrefill(c.budget, locale);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.locale << " " << c.budget;
        const BudgetText read = readBudgetText(text, locale);
        ASSERT_EQ(read.reading, BudgetText::Reading::Amount) << c.locale << " " << c.text;
        EXPECT_EQ(std::round(read.amount * 100), std::round(c.budget * 100)) << c.locale << " " << c.text;
    }
    for (double unusable : {std::nan(""), -5.0, 2e12, HUGE_VAL})
        EXPECT_EQ(budgetPrefill(unusable, QLocale("en_US")), QString()) << unusable;
}

TEST(BudgetText, TheRefusalsExampleIsAnAmountTheEditorTakes)
{
    const struct {
        const char *locale;
        const char *example;
    } cases[] = {{"de_DE", "1.234,50"}, {"en_US", "1,234.50"}, {"it_IT", "1.234,50"},
                 {"fr_FR", "1\u202F234,50"}, {"de_CH", "1’234.50"}, {"ar_EG", "1234.50"}};
    for (const auto &c : cases) {
        const QLocale locale(QString::fromUtf8(c.locale));
        const QString example = budgetExample(locale);
        EXPECT_EQ(example, QString::fromUtf8(c.example)) << c.locale;
        const BudgetText read = readBudgetText(example, locale);
        ASSERT_EQ(read.reading, BudgetText::Reading::Amount) << c.locale;
        EXPECT_DOUBLE_EQ(read.amount, 1234.5) << c.locale;
    }
}

TEST(Budgets, TheEditorsReadingSaysWhyInTheAppsWords)
{
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(Budgets::parseTyped("1.234,56", de).value(), 1234.56);
    EXPECT_EQ(Budgets::parseTyped("", de).value(), std::nullopt);
    EXPECT_EQ(Budgets::parseTyped("0", de).value(), std::nullopt);
    const auto typo = Budgets::parseTyped("1.234.56", de);
    ASSERT_FALSE(typo);
    EXPECT_EQ(typo.error(), QString("“1.234.56” isn't an amount: type it the way you write money, like 1.234,50."));
    EXPECT_EQ(Budgets::parseTyped("-5", de).error(), QString("A budget is an amount above 0."));
}

TEST(Budgets, StoredBudgetsReadWithTheirCurrencyAndOldPlainNumbersInTheHomeOne)
{
    const QVariantMap stored{
        {"groceries", 300},                                                     // kept before currencies
        {"eatingOut", QVariantMap{{"amount", 45.5}, {"currency", "CHF"}}},
        {"transfers", 100},                                                     // never a budget
        {"income", QVariantMap{{"amount", 1}, {"currency", "EUR"}}},
        {"shopping", "300"},                                                    // text: not read
        {"health", std::nan("")},
        {"travel", -5},
        {"bills", QVariantMap{{"amount", 10}, {"currency", "€"}}},              // not a code
        {"cash", true},
        {"holidays", 50},                                                       // no such category
        {"delivery", QVariantMap{{"amount", 1e13}, {"currency", "EUR"}}},
    };
    const OwnBudgets own = Budgets::read(stored, "€");
    EXPECT_EQ(own, (OwnBudgets{{ExpenseCategory::Groceries, {300, "EUR"}}, {ExpenseCategory::EatingOut, {45.5, "CHF"}}}));
    EXPECT_TRUE(Budgets::read(QVariant(QStringLiteral("groceries=300")), "EUR").empty());
    EXPECT_TRUE(Budgets::read(QVariant(), "EUR").empty());
    EXPECT_TRUE(Budgets::read(QVariantList{300}, "EUR").empty());
}

TEST(Budgets, SavingChangesOneEntryAndKeepsTheRest)
{
    TempFolder folder;
    {
        SettingsStore settings(folder.path(), "budgets");
        settings.setValue(Budgets::kKey, QVariantMap{{"groceries", 300}, {"futureKey", "kept as it was"}});
        ASSERT_TRUE(Budgets::save(settings, ExpenseCategory::EatingOut, OwnBudget{45.5, "EUR"}));
        ASSERT_TRUE(Budgets::save(settings, ExpenseCategory::Shopping, OwnBudget{250, "EUR"}));
        ASSERT_TRUE(Budgets::save(settings, ExpenseCategory::Shopping, std::nullopt));
        EXPECT_FALSE(Budgets::save(settings, ExpenseCategory::Transfers, OwnBudget{1, "EUR"}));
        EXPECT_FALSE(Budgets::save(settings, ExpenseCategory::Health, OwnBudget{std::nan(""), "EUR"}));
        EXPECT_FALSE(Budgets::save(settings, ExpenseCategory::Health, OwnBudget{10, "€"}));
    }
    // The file as another reader sees it: numbers stay numbers, the unknown key is still there.
    const QString json = python(QStringLiteral(R"(
import json, sys
d = json.load(open(sys.argv[1] if len(sys.argv) > 1 else sys.stdin.readline().strip()))["life.budgets"]
print(json.dumps(d, sort_keys=True))
)"),
                                (folder.path() + "/budgets.json\n").toUtf8());
    EXPECT_EQ(json, R"({"eatingOut": {"amount": 45.5, "currency": "EUR"}, "futureKey": "kept as it was", "groceries": 300})");
    SettingsStore again(folder.path(), "budgets");
    EXPECT_EQ(Budgets::read(*again.object(Budgets::kKey), "EUR"),
              (OwnBudgets{{ExpenseCategory::Groceries, {300, "EUR"}}, {ExpenseCategory::EatingOut, {45.5, "EUR"}}}));
}

TEST(Budgets, ASaveThatCantBeWrittenSaysSo)
{
    // A file where the settings folder should be: nothing can be written there, root or not.
    TempFolder folder;
    const QString blocked = folder.write("blocked", "not a folder");
    SettingsStore settings(blocked, "budgets");
    const auto saved = Budgets::save(settings, ExpenseCategory::Groceries, OwnBudget{300, "EUR"});
    ASSERT_FALSE(saved);
    EXPECT_TRUE(saved.error().startsWith("The budget couldn't be saved: ")) << saved.error().toStdString();
}

TEST(Budgets, RowsOfOwnAndUsualBudgets)
{
    const QDate today(2026, 5, 15);
    auto on = [](int m, int d) { return at(2026, m, d); };
    QList<Expense> ledger{
        // 455 on groceries since 10 March: spread over March and April, 230.
        spendIn(ExpenseCategory::Groceries, -200, on(3, 10)), spendIn(ExpenseCategory::Groceries, -255, on(4, 2)),
        // 100 in each of the three months before and 40 this month: 100.
        spendIn(ExpenseCategory::EatingOut, -100, on(2, 3)), spendIn(ExpenseCategory::EatingOut, -100, on(3, 3)),
        spendIn(ExpenseCategory::EatingOut, -100, on(4, 3)), spendIn(ExpenseCategory::EatingOut, -40, on(5, 3)),
        // 101 in each: 110.
        spendIn(ExpenseCategory::Transport, -101, on(2, 3)), spendIn(ExpenseCategory::Transport, -101, on(3, 3)),
        spendIn(ExpenseCategory::Transport, -101, on(4, 3)),
        // Only last month: divided by 1.
        spendIn(ExpenseCategory::Health, -55, on(4, 20)),
        // Only this month: no row.
        spendIn(ExpenseCategory::Travel, -900, on(5, 1)),
        // Written as "EUR": the same money.
        spendIn(ExpenseCategory::Health, -5, on(4, 21), "EUR"),
        // Another currency, before the three months, transfers, later than today: nowhere.
        spendIn(ExpenseCategory::Shopping, -70, on(4, 1), "CHF"), spendIn(ExpenseCategory::Shopping, -70, on(1, 30)),
        spendIn(ExpenseCategory::Transfers, -500, on(4, 1)), spendIn(ExpenseCategory::Groceries, -1, on(5, 16)),
        // Later today still counts this month.
        spendIn(ExpenseCategory::Groceries, -7, QDateTime(today, QTime(23, 30))),
    };
    const OwnBudgets own{{ExpenseCategory::Cash, {300, "EUR"}}, {ExpenseCategory::Bills, {999, "CHF"}}};
    const QList<BudgetRow> rows = Budgets::rows(ledger, "€", today, own, "IT");
    const QList<BudgetRow> expected{
        {ExpenseCategory::Cash, 0, 300, true},
        {ExpenseCategory::Groceries, 7, 230, false},
        {ExpenseCategory::Transport, 0, 110, false},
        {ExpenseCategory::EatingOut, 40, 100, false},
        {ExpenseCategory::Health, 0, 60, false},
    };
    EXPECT_EQ(rows, expected);
}

TEST(Budgets, ABudgetKeptInOneCurrencyIsNotReadInAnother)
{
    // Abroad, figures in yen: the euro budget is not taken as ¥300.
    const QDate today(2026, 5, 15);
    const QList<Expense> ledger{spendIn(ExpenseCategory::Groceries, -3000, at(2026, 4, 3), "¥")};
    const OwnBudgets own{{ExpenseCategory::Groceries, {300, "EUR"}}};
    const QList<BudgetRow> yen = Budgets::rows(ledger, "JPY", today, own);
    ASSERT_EQ(yen.size(), 1);
    EXPECT_FALSE(yen[0].own);
    EXPECT_DOUBLE_EQ(yen[0].budget, 3000);
    const QList<BudgetRow> euro = Budgets::rows(ledger, "EUR", today, own);
    EXPECT_EQ(euro, (QList<BudgetRow>{{ExpenseCategory::Groceries, 0, 300, true}}));
}

TEST(Budgets, EqualBudgetsKeepTheCategoryOrder)
{
    const OwnBudgets own{{ExpenseCategory::Health, {200, "EUR"}}, {ExpenseCategory::Groceries, {200, "EUR"}}};
    const QList<BudgetRow> rows = Budgets::rows({}, "EUR", QDate(2026, 5, 15), own);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].category, ExpenseCategory::Groceries);
    EXPECT_EQ(rows[1].category, ExpenseCategory::Health);
}
