// The cards' geometry and small rules as numbers: ring slices and arcs, week bars, the spend line,
// the calendar's tiles, safe to spend, the big figure's split and the card names.

#include "lifecardstestsupport.h"

#include "life/cards/cardgeometry.h"
#include "life/cards/cardhelpers.h"
#include "money/moneywatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace mivel;
using namespace mivel::test;
using C = ExpenseCategory;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

QList<LifeSlice> slices(std::initializer_list<std::pair<C, double>> list)
{
    QList<LifeSlice> out;
    for (const auto &[c, v] : list)
        out << LifeSlice{c, v};
    return out;
}

QList<BudgetRow> budgetsSumming(double total)
{
    return {{C::Groceries, 0, total * 0.6, false}, {C::Bills, 0, total * 0.4, true}};
}

} // namespace

TEST(RingCard, TheRestFoldsIntoOther)
{
    const auto five = slices({{C::Groceries, 50}, {C::Bills, 40}, {C::Travel, 30}, {C::Cash, 20}, {C::Health, 10}});
    EXPECT_EQ(LifeCharts::ringShown(five), five);
    // Eight with Other third largest: Other takes the three smallest and keeps its place.
    const auto withOther = slices({{C::Groceries, 80}, {C::Bills, 70}, {C::Other, 60}, {C::Cash, 50}, {C::Health, 40},
                                   {C::Travel, 3}, {C::Shopping, 2}, {C::Transport, 1}});
    EXPECT_EQ(LifeCharts::ringShown(withOther),
              slices({{C::Groceries, 80}, {C::Bills, 70}, {C::Other, 66}, {C::Cash, 50}, {C::Health, 40}}));
    // Eight without Other among the five: a sixth Other slice.
    const auto without = slices({{C::Groceries, 80}, {C::Bills, 70}, {C::Delivery, 60}, {C::Cash, 50}, {C::Health, 40},
                                 {C::Travel, 3}, {C::Shopping, 2}, {C::Transport, 1}});
    const auto shown = LifeCharts::ringShown(without);
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown[5], (LifeSlice{C::Other, 6}));
}

TEST(RingCard, PeriodBudgetIsTheMonthsBudgets)
{
    // A month is its budgets (as the budgets card and safe to spend say), a quarter three of
    // them, a year twelve; a week its share of a month to the nearest ten.
    const struct {
        int days;
        double monthly;
        double expected;
    } cases[] = {{30, 1500, 1500}, {31, 1500, 1500}, {28, 1500, 1500}, {92, 1500, 4500}, {365, 1000, 12000},
                 {7, 1000, 230},   {30, 0, 0},       {7, 20, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(LifeCharts::periodBudget(c.days, budgetsSumming(c.monthly)), c.expected) << c.days << " " << c.monthly;
    EXPECT_DOUBLE_EQ(LifeCharts::periodBudget(30, {}), 0);
}

TEST(RingCard, ArcsLeaveAGapOfFourPointsAndNeverVanish)
{
    const double r = LifeCharts::ringRadius(172, 172, 15);
    EXPECT_DOUBLE_EQ(r, 78.5);
    const double gap = 4 / (78.5 * 2 * std::numbers::pi);
    // A total below 1 divides by 1: the arcs cover less than the turn.
    const QList<double> shares = LifeCharts::ringShares(slices({{C::Groceries, 0.3}, {C::Bills, 0.1}}));
    EXPECT_EQ(shares, (QList<double>{0.3, 0.1}));
    const auto arcs = LifeCharts::ringArcs({0.5, 0.25, 0.0001, 0.2499}, r);
    ASSERT_EQ(arcs.size(), 4);
    EXPECT_DOUBLE_EQ(arcs[0].start, 0);
    EXPECT_DOUBLE_EQ(arcs[0].end, 0.5 - gap);
    EXPECT_DOUBLE_EQ(arcs[1].start, 0.5);
    EXPECT_DOUBLE_EQ(arcs[2].end, arcs[2].start + 0.002); // smaller than the gap
    EXPECT_DOUBLE_EQ(arcs[3].start, 0.7501);
    // The path starts at twelve o'clock and runs clockwise: a quarter ends at three.
    const QPainterPath quarter = LifeCharts::ringArcPath({0, 0.25}, 172, 172, 15);
    EXPECT_NEAR(quarter.elementAt(0).x, 86, 1e-6);
    EXPECT_NEAR(quarter.elementAt(0).y, 7.5, 1e-6);
    EXPECT_NEAR(quarter.currentPosition().x(), 164.5, 1e-6);
    EXPECT_NEAR(quarter.currentPosition().y(), 86, 1e-6);
    EXPECT_NEAR(quarter.pointAtPercent(0.5).x(), 86 + 78.5 * std::sin(std::numbers::pi / 4), 0.05);
}

TEST(WeekCard, BarsSeriesAndTheSelectedDay)
{
    LifeNumbers n = LifeNumbersBuild::build({}, lifeQuery(LifeRange::Month, at(2026, 9, 14)));
    n.week = {0, 0, 12.4, 0, 0, 0, 0.4};
    n.weekBy[C::Groceries] = {0, 0, 12.4, 0, 0, 0, 0};
    const auto all = LifeCharts::weekView(n, std::nullopt, std::nullopt);
    ASSERT_EQ(all.days.size(), 7);
    EXPECT_DOUBLE_EQ(all.total, 12.8);
    EXPECT_DOUBLE_EQ(all.scale, 12.4);
    EXPECT_DOUBLE_EQ(all.days[2].barHeight, 170);
    EXPECT_DOUBLE_EQ(all.days[6].barHeight, 0.4 / 12.4 * 150 + 20);
    EXPECT_DOUBLE_EQ(all.days[0].barHeight, 0);
    EXPECT_EQ(all.selected, 6);
    EXPECT_EQ(LifeCharts::weekView(n, std::nullopt, 3).selected, 3);
    // A category with spending in the range but none this week: seven zeros.
    const auto none = LifeCharts::weekView(n, C::Travel, std::nullopt);
    EXPECT_DOUBLE_EQ(none.total, 0);
    EXPECT_EQ(none.days.size(), 7);
    // Values below 1 keep the scale at 1.
    EXPECT_DOUBLE_EQ(LifeCharts::weekBarHeight(0.4, 1), 80);
    // Fewer dates than values: only the common prefix, the total still of the whole series.
    n.weekDays = n.weekDays.mid(0, 5);
    const auto shorter = LifeCharts::weekView(n, std::nullopt, std::nullopt);
    EXPECT_EQ(shorter.days.size(), 5);
    EXPECT_EQ(shorter.selected, 4);
    EXPECT_DOUBLE_EQ(shorter.total, 12.8);
}

TEST(SpendLine, Geometry)
{
    LifeNumbers n;
    n.daily = QList<double>(30, 0.0);
    n.daily[0] = 10;
    n.daily[4] = 30;
    n.elapsed = 5;
    n.dailyBefore = QList<double>(31, 1.0); // a 31-day month before a 30-day one
    const auto line = LifeCharts::spendLine(n, 634, 128);
    EXPECT_DOUBLE_EQ(line.steps, 30);
    EXPECT_DOUBLE_EQ(line.plotWidth, 600);
    EXPECT_DOUBLE_EQ(line.top, 40 * 1.04);
    ASSERT_EQ(line.current.size(), 5);
    EXPECT_EQ(line.totals, (QList<double>{10, 10, 10, 10, 40}));
    EXPECT_DOUBLE_EQ(line.current[0].x(), 2);
    EXPECT_DOUBLE_EQ(line.previous.last().x(), 634 - 32); // the longer period spans the width
    EXPECT_DOUBLE_EQ(line.current[4].y(), 126 - 102 * 40 / 41.6);
    EXPECT_DOUBLE_EQ(LifeCharts::spendY(line, 0), 126);
    EXPECT_DOUBLE_EQ(LifeCharts::spendY(line, line.top), 24);
    // Picking: left of the first day gives day 0, right of today gives today.
    EXPECT_EQ(LifeCharts::spendPick(line, -40), 0);
    EXPECT_EQ(LifeCharts::spendPick(line, 2 + 600.0 / 30 * 2.5), 3); // 2.5 rounds away from zero
    EXPECT_EQ(LifeCharts::spendPick(line, 600), 4);
    // Labels stay 100 points from either edge and 12 below the top.
    EXPECT_EQ(LifeCharts::spendLabelCentre(line, {20, 30}), QPointF(100, 12));
    EXPECT_EQ(LifeCharts::spendLabelCentre(line, {620, 100}), QPointF(534, 78));
    LifeCharts::SpendLine narrow = LifeCharts::spendLine(n, 150, 128);
    EXPECT_DOUBLE_EQ(LifeCharts::spendLabelCentre(narrow, {70, 50}).x(), 50);
    // No spending: both lines flat 2 points above the bottom, the top 1.04.
    LifeNumbers flat;
    flat.daily = QList<double>(7, 0.0);
    flat.elapsed = 1;
    const auto empty = LifeCharts::spendLine(flat, 300, 128);
    EXPECT_DOUBLE_EQ(empty.top, 1.04);
    ASSERT_EQ(empty.current.size(), 1);
    EXPECT_EQ(empty.current[0], QPointF(2, 126));
    EXPECT_TRUE(empty.previous.isEmpty());
    // The curve's control points sit half-way across, at each end's height.
    const QPainterPath curve = LifeCharts::spendCurve({{0, 10}, {10, 0}});
    ASSERT_EQ(curve.elementCount(), 4);
    EXPECT_EQ(QPointF(curve.elementAt(1)), QPointF(5, 10));
    EXPECT_EQ(QPointF(curve.elementAt(2)), QPointF(5, 0));
    EXPECT_TRUE(LifeCharts::spendCurve({}).isEmpty());
}

TEST(SpendingCalendar, LeadPeakAndTiles)
{
    // February 2026 starts on a Sunday: six blank cells with Monday first, none with Sunday.
    QList<double> days(28, 0.0);
    days[3] = 40;
    days[5] = 20;
    days[6] = 0.4;
    const auto monday = LifeCharts::spendingCalendar(days, QDate(2026, 2, 10), Qt::Monday);
    EXPECT_EQ(monday.lead, 6);
    EXPECT_EQ(LifeCharts::spendingCalendar(days, QDate(2026, 2, 10), Qt::Sunday).lead, 0);
    EXPECT_EQ(monday.weekdays, (QStringList{"M", "T", "W", "T", "F", "S", "S"}));
    EXPECT_DOUBLE_EQ(monday.peak, 40);
    EXPECT_EQ(monday.todayIndex, 9);
    ASSERT_EQ(monday.tiles.size(), 28);
    EXPECT_NEAR(monday.tiles[3].fill.alphaF(), 0.85, 0.01);
    EXPECT_EQ(monday.tiles[3].fill.rgb(), QColor::fromString("#F59E0B").rgb());
    EXPECT_NEAR(monday.tiles[5].fill.alphaF(), 0.55, 0.01);
    EXPECT_NEAR(monday.tiles[0].fill.alphaF(), 0.05, 0.01);
    EXPECT_TRUE(monday.tiles[10].future);
    EXPECT_NEAR(monday.tiles[10].fill.alphaF(), 0.02, 0.01);
    EXPECT_TRUE(monday.tiles[9].today);
    // A peak below 1 counts as 1.
    const auto small = LifeCharts::spendingCalendar({0.4}, QDate(2026, 2, 10), Qt::Monday);
    EXPECT_DOUBLE_EQ(small.peak, 1);
    EXPECT_NEAR(small.tiles[0].fill.alphaF(), 0.25 + 0.6 * 0.4, 0.01);
    // Tiles follow the list, not the calendar.
    EXPECT_EQ(LifeCharts::spendingCalendar(QList<double>(30, 0.0), QDate(2026, 1, 5), Qt::Monday).tiles.size(), 30);
}

TEST(SafeToSpend, BillsCountByCodeAndSpendingOverEveryAccount)
{
    LifeNumbers n;
    n.currency = "EUR";
    n.budgets = {{C::Groceries, 0, 400, false}, {C::Bills, 0, 200, true}};
    n.month = {50};             // this account only
    n.monthAllAccounts = 150;   // every account: budgets ignore the account
    const QDateTime now = at(2026, 12, 20, 15);
    auto bill = [](const QString &currency, const QDateTime &date, std::optional<double> amount) {
        MoneyWatch::Outgoing p;
        p.id = "bill:x";
        p.currency = currency;
        p.date = date;
        p.amount = amount;
        return p;
    };
    const QList<MoneyWatch::Outgoing> outgoing{
        bill("EUR", at(2026, 12, 20, 8), 30),       // earlier today: still to come
        bill("€", at(2026, 12, 28), 20),            // the same money written as a sign
        bill("JPY", at(2026, 12, 22), 50000),       // yen: not part of euro figures
        bill("CHF", at(2026, 12, 23), 70),
        bill("EUR", at(2027, 1, 1, 0), 999),        // the first moment of next month
        bill("EUR", at(2026, 12, 19), 999),         // yesterday
        bill("EUR", at(2026, 12, 24), std::nullopt) // no amount: adds nothing
    };
    const auto f = LifeCharts::safeToSpend(n, outgoing, now, "IT");
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->budget, 600);
    EXPECT_DOUBLE_EQ(f->spent, 150);
    EXPECT_DOUBLE_EQ(f->bills, 50);
    EXPECT_EQ(f->daysLeft, 12);
    EXPECT_DOUBLE_EQ(f->perDay, 400.0 / 12);
    // The last day of the month: one day left.
    EXPECT_EQ(LifeCharts::safeToSpend(n, {}, at(2026, 12, 31, 23), "IT")->daysLeft, 1);
    // No budgets: no figures.
    n.budgets.clear();
    EXPECT_FALSE(LifeCharts::safeToSpend(n, outgoing, now, "IT"));
}

TEST(SafeToSpend, WithAnAccountChosenTheMonthIsStillEveryAccounts)
{
    // The budgets cover every account, so what they have left does too.
    QList<Expense> ledger;
    for (int m = 6; m <= 8; ++m)
        ledger << spend("Market", -300, at(2026, m, 10), "€", C::Groceries);
    ledger << spend("Market", -100, at(2026, 9, 2), "€", C::Groceries, std::nullopt, QString("card.csv"));
    ledger << spend("Market", -50, at(2026, 9, 3), "€", C::Groceries, std::nullopt, QString("Apple Pay"));
    const LifeNumbers one = LifeNumbersBuild::build(ledger, lifeQuery(LifeRange::Month, at(2026, 9, 14), QString("card")));
    const auto f = LifeCharts::safeToSpend(one, {}, at(2026, 9, 14), "IT");
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->budget, 300);
    EXPECT_DOUBLE_EQ(f->spent, 150);
    EXPECT_DOUBLE_EQ(f->perDay, 150.0 / 17);
}

TEST(SpentCard, Comparison)
{
    const struct {
        double spent, before;
        bool shown;
        long long percent;
        bool fell;
    } cases[] = {{112.5, 100, true, 13, false}, {87.5, 100, true, 13, true}, {100, 100, true, 0, true},
                 {50, 0, false, 0, true},        {0, 40, true, 100, true}};
    for (const auto &c : cases) {
        const auto cmp = LifeCharts::comparison(c.spent, c.before);
        ASSERT_EQ(cmp.has_value(), c.shown) << c.spent;
        if (!cmp)
            continue;
        EXPECT_EQ(cmp->percent, c.percent) << c.spent;
        EXPECT_EQ(cmp->fell, c.fell) << c.spent;
        EXPECT_DOUBLE_EQ(cmp->difference, std::fabs(c.spent - c.before));
    }
}

TEST(CardHelpers, SplitAmountAgreesWithBabelsTwoDecimals)
{
    const struct {
        const char *locale;
        double amount;
    } cases[] = {{"en_US", -12.5}, {"en_US", 1234567.891}, {"de_DE", 12}, {"de_DE", 98765.4}, {"fr_FR", 4321.5}, {"it_IT", 0}};
    QStringList lines;
    for (const auto &c : cases)
        lines << QString::fromUtf8(c.locale) + ' ' + QString::number(std::fabs(c.amount), 'f', 3);
    const QString babel = python(QStringLiteral(R"(
import sys
from decimal import Decimal
from babel.numbers import format_decimal
for line in sys.stdin.read().splitlines():
    loc, value = line.split()
    print(format_decimal(Decimal(value), format="#,##0.00", locale=loc).replace("\u202f", " ").replace("\xa0", " "))
)"),
                                lines.join('\n').toUtf8());
    const QStringList peer = babel.split('\n');
    ASSERT_EQ(peer.size(), std::size(cases));
    for (qsizetype i = 0; i < peer.size(); ++i) {
        const auto split = splitAmount(cases[i].amount, "€", QLocale(QString::fromUtf8(cases[i].locale)));
        QString joined = split.large + split.small;
        joined.remove(QChar(0x2212)).remove(QStringLiteral("€"));
        joined.replace(QChar(0x202F), ' ').replace(QChar(0x00A0), ' ');
        EXPECT_EQ(joined.trimmed(), peer[i]) << cases[i].locale;
    }
    // The big figure writes its currency where every other card does: one formatter.
    for (const char *locale : {"en_US", "de_DE", "fr_FR", "it_IT"}) {
        for (const double amount : {-12.5, 12.0, 1234.56}) {
            const auto split = splitAmount(amount, "EUR", QLocale(QString::fromUtf8(locale)), "DE");
            EXPECT_EQ(split.large + split.small, moneyStringFixed(amount, "EUR", 2, "DE", QLocale(QString::fromUtf8(locale))))
                << locale << " " << amount;
        }
    }
    EXPECT_EQ(splitAmount(-12.5, "€", QLocale("en_US")), (SplitAmount{"−€12", ".50"}));
    EXPECT_EQ(splitAmount(12, "CHF", QLocale("en_US")).small.right(3), "CHF");
    const SplitAmount german = splitAmount(12, "€", QLocale("de_DE"));
    EXPECT_EQ(german.large, "12");
    EXPECT_TRUE(german.small.startsWith(",00") && german.small.endsWith(QStringLiteral("€"))) << german.small.toStdString();
}

TEST(CardHelpers, CardNamesAndDigits)
{
    const struct {
        const char *name;
        const char *title;
        std::optional<QString> digits;
    } cases[] = {{"Visa •••• 1234", "Visa", QString("1234")},     {"Debit *5678", "Debit", QString("5678")},
                 {"1234", "Card", QString("1234")},              {"Apple Pay", "Apple Pay", std::nullopt},
                 {"statement-2024", "statement-", QString("2024")}, {"Travel Credit ••4821", "Travel Credit", QString("4821")},
                 {"•• 1234", "Card", QString("1234")},           {"Gold 1234  ", "Gold", QString("1234")}};
    for (const auto &c : cases) {
        EXPECT_EQ(cardTitle(QString::fromUtf8(c.name)), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(cardLastFour(QString::fromUtf8(c.name)), c.digits) << c.name;
    }
}

TEST(CardHelpers, PaymentDaysRoundingAndTotals)
{
    const QDateTime now = at(2026, 9, 14, 15);
    const QLocale en("en_US");
    // The locale's clock (a narrow no-break space before the day half in ICU's English).
    EXPECT_EQ(recentDayText(at(2026, 9, 14, 8, 5), now, en, HourCycle::Locale).replace(QChar(0x202F), QLatin1Char(' ')), "8:05 AM");
    EXPECT_EQ(recentDayText(at(2026, 9, 14, 8, 5), now, en, HourCycle::TwentyFour), "08:05");
    EXPECT_EQ(recentDayText(at(2026, 9, 13, 21), now, en), "Yesterday");
    EXPECT_EQ(recentDayText(at(2026, 9, 9, 16), now, en), "Wednesday");
    EXPECT_EQ(recentDayText(at(2026, 9, 4), now, en), "Sep 4");
    EXPECT_EQ(recentDayText(at(2026, 9, 4), now, QLocale("de_DE")), "4 Sept.");
    EXPECT_EQ(runningTotals({3, 0, 2}), (QList<double>{3, 3, 5}));
    EXPECT_TRUE(runningTotals({}).isEmpty());
    EXPECT_EQ(roundedWhole(12.5), 13);
    EXPECT_EQ(roundedWhole(-12.5), -13);
    EXPECT_EQ(roundedWhole(std::nan("")), 0);
    EXPECT_EQ(percentOf(0.125), 13);
    EXPECT_DOUBLE_EQ(LifeCharts::shareFill(0.25), 0.25);
    EXPECT_DOUBLE_EQ(LifeCharts::shareFill(-0.1), 0);
    EXPECT_DOUBLE_EQ(LifeCharts::shareFill(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(LifeCharts::shareFill(1.7), 1);
    EXPECT_DOUBLE_EQ(LifeCharts::shareFill(std::nullopt), 0);
    EXPECT_DOUBLE_EQ(LifeCharts::budgetFill(240, 200), 1);
    EXPECT_DOUBLE_EQ(LifeCharts::budgetFill(0.25, 0.5), 0.25);
}
