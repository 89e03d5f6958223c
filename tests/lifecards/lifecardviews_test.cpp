// What the cards are handed: the spent card's figures, the wallet's card and rows, the texts of
// safe to spend and the ring.

#include "lifecardstestsupport.h"

#include "life/cards/lifecardviews.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using C = ExpenseCategory;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

LifeCardViews::Context context()
{
    return {at(2026, 12, 20, 15), QLocale("en_US"), "IT", Qt::Monday};
}

QStringList column(const QVariantList &rows, const char *key)
{
    QStringList out;
    for (const QVariant &r : rows)
        out << r.toMap().value(key).toString();
    return out;
}

QList<bool> flags(const QVariantList &rows, const char *key)
{
    QList<bool> out;
    for (const QVariant &r : rows)
        out << r.toMap().value(key).toBool();
    return out;
}

} // namespace

TEST(SpentView, FiguresByWhetherMoneyCameIn)
{
    LifeNumbers n;
    n.currency = "EUR";
    n.spent = 300;
    n.elapsed = 1;
    n.categories = {{C::Groceries, 200}, {C::Bills, 100}};
    auto figures = LifeCardViews::spent(n, context()).value("figures").toList();
    EXPECT_EQ(column(figures, "label"), (QStringList{"Went out", "A day", "Most on"}));
    EXPECT_EQ(column(figures, "value"), (QStringList{"€300", "€300", "Groceries"}));
    EXPECT_EQ(flags(figures, "hairline"), (QList<bool>{true, true, false}));
    n.categories.clear();
    figures = LifeCardViews::spent(n, context()).value("figures").toList();
    EXPECT_EQ(column(figures, "label"), (QStringList{"Went out", "A day"}));
    EXPECT_EQ(flags(figures, "hairline"), (QList<bool>{true, true}));
    n.came = 0.01;
    figures = LifeCardViews::spent(n, context()).value("figures").toList();
    EXPECT_EQ(column(figures, "label"), (QStringList{"Came in", "Went out", "Kept"}));
    EXPECT_EQ(column(figures, "value")[2], "−€299.99");
    n.came = 300;
    EXPECT_EQ(column(LifeCardViews::spent(n, context()).value("figures").toList(), "value")[2], "+€0");
}

TEST(SpentView, TheComparisonSentence)
{
    LifeNumbers n;
    n.currency = "EUR";
    n.spent = 100;
    n.before = 100;
    n.previous = "November";
    // Two November days are no November: nothing is compared.
    EXPECT_FALSE(LifeCardViews::spent(n, context()).value("comparison").toMap().value("shown").toBool());
    n.beforeCovered = true;
    const QVariantMap cmp = LifeCardViews::spent(n, context()).value("comparison").toMap();
    EXPECT_TRUE(cmp.value("shown").toBool());
    EXPECT_EQ(cmp.value("chip").toString(), "▼ 0%");
    EXPECT_EQ(cmp.value("sentence").toString(), "€0 less than November by now");
    n.before = 0;
    EXPECT_FALSE(LifeCardViews::spent(n, context()).value("comparison").toMap().value("shown").toBool());
}

TEST(WalletView, ThePhoneCardOrTheLatestPayments)
{
    const QDateTime now = context().now;
    auto pay = [&](const char *merchant, double amount, int daysAgo, std::optional<QString> source) {
        Expense e = spend(merchant, amount, now.addDays(-daysAgo), "€", C::Shopping, std::nullopt, std::move(source));
        return e;
    };
    // No phone payments: the three newest of any kind under a plain statement picture.
    const QList<Expense> plain{pay("a", -1, 0, QString("x.csv")), pay("b", 12, 1, std::nullopt), pay("c", -3, 2, std::nullopt),
                               pay("d", -4, 3, std::nullopt)};
    QVariantMap view = LifeCardViews::wallet(plain, context());
    EXPECT_EQ(view.value("title").toString(), "Latest payments");
    QVariantMap art = view.value("art").toMap();
    EXPECT_EQ(art.value("title").toString(), "Statement");
    EXPECT_EQ(art.value("digits").toString(), "");
    EXPECT_EQ(art.value("kind").toString(), "debit");
    const QVariantList rows = view.value("rows").toList();
    EXPECT_EQ(column(rows, "title"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(column(rows, "amount"), (QStringList{"−€1", "+€12", "−€3"}));
    EXPECT_EQ(flags(rows, "positive"), (QList<bool>{false, true, false}));
    EXPECT_EQ(rows[1].toMap().value("detail").toString(), "Shopping · Yesterday");
    // Two phone payments, the newest naming its card.
    const QList<Expense> phone{pay("a", -1, 0, QString("statement.csv")),
                               pay("b", -2, 1, QString("Apple Pay · Travel Credit ••4821")),
                               pay("c", -3, 2, QString("Apple Pay"))};
    view = LifeCardViews::wallet(phone, context());
    EXPECT_EQ(view.value("title").toString(), "Apple Pay");
    art = view.value("art").toMap();
    EXPECT_EQ(art.value("title").toString(), "Travel Credit");
    EXPECT_EQ(art.value("digits").toString(), "4821");
    EXPECT_EQ(art.value("kind").toString(), "credit");
    EXPECT_EQ(column(view.value("rows").toList(), "title"), (QStringList{"b", "c"}));
    // A source of exactly "Apple Pay": no name, no digits, debit.
    art = LifeCardViews::wallet({pay("c", -3, 2, QString("Apple Pay"))}, context()).value("art").toMap();
    EXPECT_EQ(art.value("title").toString(), "Apple Pay");
    EXPECT_EQ(art.value("digits").toString(), "");
    EXPECT_EQ(art.value("kind").toString(), "debit");
    // Only a masked tail: "Card".
    art = LifeCardViews::wallet({pay("c", -3, 2, QString("Apple Pay ·• 1234"))}, context()).value("art").toMap();
    EXPECT_EQ(art.value("title").toString(), "Card");
    EXPECT_EQ(art.value("digits").toString(), "1234");
    // Nothing at all.
    view = LifeCardViews::wallet({}, context());
    EXPECT_EQ(view.value("title").toString(), "Latest payments");
    EXPECT_TRUE(view.value("rows").toList().isEmpty());
}

TEST(SafeView, TextsOfTheFigures)
{
    LifeNumbers n;
    n.currency = "EUR";
    n.budgets = {{C::Groceries, 0, 600, false}};
    n.monthAllAccounts = 100;
    const LifeCardViews::Context last{at(2026, 12, 31, 10), QLocale("en_US"), "IT", Qt::Monday};
    QVariantMap view = LifeCardViews::safe(n, {}, last);
    EXPECT_EQ(view.value("line").toString(), "a day for the 1 days left in December");
    EXPECT_EQ(view.value("amount").toString(), "€500");
    EXPECT_EQ(column(view.value("rows").toList(), "value"), (QStringList{"+€600", "−€100", "−€0"}));
    // A screen reader hears the amount and its line as one sentence.
    EXPECT_EQ(view.value("spoken").toString(), "€500 a day for the 1 days left in December");
    // Nothing left for the days to come, or less than nothing: the formatted zero and one line for both.
    const struct {
        double spent;
        const char *spentRow;
    } over[] = {{600, "−€600"}, {700, "−€700"}, {1000.4, "−€1,000"}};
    for (const auto &o : over) {
        SCOPED_TRACE(o.spent);
        n.monthAllAccounts = o.spent;
        view = LifeCardViews::safe(n, {}, last);
        EXPECT_FALSE(view.value("positive").toBool());
        EXPECT_EQ(view.value("amount").toString(), "€0");
        EXPECT_EQ(view.value("line").toString(), "Over budget this month");
        EXPECT_EQ(view.value("spoken").toString(), "€0 Over budget this month");
        // The rows keep the unclamped figures.
        EXPECT_EQ(column(view.value("rows").toList(), "value")[1], o.spentRow);
    }
    n.budgets.clear();
    view = LifeCardViews::safe(n, {}, last);
    EXPECT_FALSE(view.value("shown").toBool());
    EXPECT_EQ(view.value("note").toString(), "Shows once there are budgets: a month of payments sets them");
}

TEST(BudgetsView, ARowIsSaidWithItsSpendingAgainstItsBudget)
{
    LifeNumbers n;
    n.currency = "EUR";
    n.budgets = {{C::EatingOut, 130.4, 100, true}, {C::Groceries, 45, 99.5, false}};
    const QVariantList rows = LifeCardViews::budgets(n, context()).value("rows").toList();
    EXPECT_EQ(column(rows, "spoken"), (QStringList{"Eating out: €130 of €100, over budget", "Groceries: €45 of €99.50"}));
    EXPECT_EQ(column(rows, "editorTitle"), (QStringList{"Monthly budget for eating out", "Monthly budget for groceries"}));
}

TEST(RingView, TotalBudgetAndLegend)
{
    LifeNumbers n;
    n.currency = "EUR";
    n.daily = QList<double>(30, 0.0);
    n.categories = {{C::Groceries, 0.3}, {C::Bills, 0.1}};
    QVariantMap view = LifeCardViews::ring(n, context());
    EXPECT_EQ(view.value("note").toString(), "");
    EXPECT_EQ(view.value("under").toString(), "spent");
    EXPECT_EQ(view.value("total").toString(), "€0");
    EXPECT_EQ(column(view.value("legend").toList(), "percent"), (QStringList{"30%", "10%"}));
    n.budgets = {{C::Groceries, 0, 1000, false}};
    view = LifeCardViews::ring(n, context());
    // The month's budget, as the budgets card and safe to spend say it.
    EXPECT_EQ(view.value("note").toString(), "Budget €1,000");
    EXPECT_EQ(view.value("under").toString(), "of €1,000");
    n.categories.clear();
    EXPECT_TRUE(LifeCardViews::ring(n, context()).value("empty").toBool());
}
