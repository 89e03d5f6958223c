// The body part's readings cards as tables: the cycle's lines, the month's steadiest meal and
// biggest rise (enough meals, a wide enough spread, only the last 30 days), the glucose card's
// time in range, average and chart readings, and the chart's snap, line and read-out.

#include "healthui/bodyfigures.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone = QTimeZone::utc();
const QDateTime kNow(QDate(2026, 8, 15), QTime(12, 0), kZone);

HealthReading glucoseAt(const QDateTime &at, double value)
{
    return HealthReading{QStringLiteral("glucose"), at, value, std::nullopt, {}};
}

// A meal `daysAgo` before now whose readings rise by `rise` over a level of 100 mg/dL.
food::Meal mealWithRise(const QString &title, double daysAgo, double rise, QList<HealthReading> &readings)
{
    food::Meal meal;
    meal.title = title;
    meal.date = kNow.addSecs(-qint64(std::llround(daysAgo * 86400)));
    readings << glucoseAt(meal.date.addSecs(-600), 100);
    for (int k = 1; k <= 8; ++k)
        readings << glucoseAt(meal.date.addSecs(k * 900), k == 2 ? 100 + rise : 100);
    return meal;
}

QList<HealthReading> periods(const QList<std::pair<QDate, int>> &runs)
{
    QList<HealthReading> readings;
    for (const auto &[first, days] : runs)
        for (int d = 0; d < days; ++d)
            readings << HealthReading{QStringLiteral("menstruation"), QDateTime(first.addDays(d), QTime(9, 0), kZone), 1,
                                      std::nullopt, {}};
    return readings;
}

TEST(BodyFigures, TheCycleCardSaysTheDayThePhaseAndTheNextPeriod)
{
    const QList<HealthReading> summer = periods({{QDate(2026, 6, 1), 5}, {QDate(2026, 6, 29), 4}, {QDate(2026, 7, 27), 5}});
    QList<HealthReading> mixed = summer;
    mixed << glucoseAt(kNow.addDays(-3), 95); // other kinds are passed over
    struct Case {
        const char *what;
        QList<HealthReading> readings;
        QDate today;
        QString title;
        QString detail;
    };
    const QString next = QStringLiteral("Next period around 24 August, estimated from your last cycles.");
    const Case cases[] = {
        {"day 20 of 28: late in the cycle", mixed, QDate(2026, 8, 15), QStringLiteral("Day 20 of about 28 \u00B7 Luteal phase"),
         next + QStringLiteral(" Recovery often runs a little lower now; lighter sessions are fine.")},
        {"day 14: no word on recovery", summer, QDate(2026, 8, 9), QStringLiteral("Day 14 of about 28 \u00B7 Around ovulation"), next},
        {"day 3", summer, QDate(2026, 7, 29), QStringLiteral("Day 3 of about 28 \u00B7 Period"), next},
        {"no period recorded", {glucoseAt(kNow, 100)}, QDate(2026, 8, 15), {}, {}},
        {"an expected period not recorded, long past", summer, QDate(2026, 9, 5), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QVariantMap card = cycleCard(c.readings, QDateTime(c.today, QTime(15, 0), kZone), kZone, QLocale(QLocale::English, QLocale::UnitedKingdom));
        EXPECT_EQ(card.value(QStringLiteral("title")).toString(), c.title);
        EXPECT_EQ(card.value(QStringLiteral("detail")).toString(), c.detail);
        EXPECT_EQ(card.isEmpty(), c.title.isEmpty());
    }
}

TEST(BodyFigures, TheMealLineNamesTheSteadiestAndTheBiggestRise)
{
    struct Case {
        const char *what;
        QList<double> rises;       // a meal each, one to six days ago
        std::optional<double> old; // a meal 30 days and an hour ago with this rise
        std::optional<QString> line;
    };
    const Case cases[] = {
        {"six meals, 20 apart", {20, 12, 25, 30, 32, 15}, std::nullopt,
         QStringLiteral("Steadiest: Meal 1 (+12) \u00B7 biggest rise: Meal 4 (+32)")},
        {"19 apart", {20, 12, 25, 30, 31, 15}, std::nullopt, std::nullopt},
        {"five meals", {20, 12, 25, 32, 15}, std::nullopt, std::nullopt},
        {"rises are cut, not rounded", {25.9, 50, 60, 70, 80, 90.7}, std::nullopt,
         QStringLiteral("Steadiest: Meal 0 (+25) \u00B7 biggest rise: Meal 5 (+90)")},
        {"a meal of more than 30 days ago counts for nothing", {20, 12, 25, 30, 32, 15}, 1.0,
         QStringLiteral("Steadiest: Meal 1 (+12) \u00B7 biggest rise: Meal 4 (+32)")},
        {"with the older one only five are left", {20, 12, 25, 32, 15}, 1.0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<HealthReading> readings;
        QList<food::Meal> meals;
        if (c.old)
            meals << mealWithRise(QStringLiteral("Old"), 30 + 1.0 / 24, *c.old, readings);
        for (qsizetype i = 0; i < c.rises.size(); ++i)
            meals << mealWithRise(QStringLiteral("Meal %1").arg(i), double(c.rises.size() - i), c.rises[i], readings);
        std::reverse(readings.begin(), readings.end());
        EXPECT_EQ(mealRiseLine(meals, readings, kNow), c.line);
    }
}

TEST(BodyFigures, TheGlucoseCardFromTwentyFourReadings)
{
    const auto readings = [](QList<double> values) {
        QList<HealthReading> list;
        for (qsizetype i = 0; i < values.size(); ++i)
            list << glucoseAt(kNow.addSecs(-qint64(values.size() - i) * 1800), values[i]);
        return list;
    };
    const auto repeat = [](int n, double value) { return QList<double>(n, value); };
    struct Case {
        const char *what;
        QList<double> values;
        int percent; // -1: no card
        QString colour;
        QString average;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"23 readings", repeat(23, 100), -1, {}, {}},
        {"24 with a value that isn't finite", repeat(23, 100) + QList<double>{nan}, -1, {}, {}},
        {"18 of 24 in range", repeat(18, 100) + repeat(6, 180), 75, QStringLiteral("#FF9F0A"), QStringLiteral("Average 120")},
        {"34 of 40", repeat(34, 100) + repeat(6, 200), 85, QStringLiteral("#30D158"), QStringLiteral("Average 115")},
        {"70 and 140 are in, 69.9 and 140.1 out", repeat(20, 100) + QList<double>{70, 140, 69.9, 140.1}, 92,
         QStringLiteral("#30D158"), QStringLiteral("Average 101")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GlucoseChart chart;
        chart.slice << glucoseAt(kNow, 1); // what an earlier card left
        const QVariantMap card = glucoseCard(readings(c.values), {}, {}, kNow, &chart);
        if (c.percent < 0) {
            EXPECT_TRUE(card.isEmpty());
            EXPECT_TRUE(chart.slice.isEmpty());
            continue;
        }
        EXPECT_EQ(card.value(QStringLiteral("percent")).toInt(), c.percent);
        EXPECT_EQ(card.value(QStringLiteral("colour")).toString(), c.colour);
        EXPECT_EQ(card.value(QStringLiteral("average")).toString(),
                  c.average + QStringLiteral(" mg/dL \u00B7 each meal's rise is on the meal"));
        EXPECT_FALSE(card.contains(QStringLiteral("mealLine")));
        EXPECT_EQ(chart.slice.size(), c.values.size());
    }

    // 500 readings: the chart takes the last 288, the average and the share all of them.
    GlucoseChart chart;
    QList<HealthReading> many = readings(repeat(212, 200) + repeat(288, 100));
    std::reverse(many.begin(), many.end());
    const QVariantMap card = glucoseCard(many, {}, {}, kNow, &chart);
    EXPECT_EQ(card.value(QStringLiteral("average")).toString().section(u' ', 0, 1), QStringLiteral("Average 142"));
    EXPECT_EQ(card.value(QStringLiteral("percent")).toInt(), 58);
    ASSERT_EQ(chart.slice.size(), 288);
    EXPECT_EQ(chart.slice.first().date, kNow.addSecs(-288 * 1800));
    EXPECT_EQ(chart.slice.last().date, kNow.addSecs(-1800));

    // The month's meals come with it.
    QList<HealthReading> month;
    QList<food::Meal> meals;
    const QList<double> rises{20, 12, 25, 30, 32, 15};
    for (qsizetype i = 0; i < rises.size(); ++i)
        meals << mealWithRise(QStringLiteral("Meal %1").arg(i), double(6 - i), rises[i], month);
    const QVariantMap withMeals = glucoseCard(month, month, meals, kNow, nullptr);
    EXPECT_EQ(withMeals.value(QStringLiteral("mealLine")).toString(),
              QStringLiteral("Steadiest: Meal 1 (+12) \u00B7 biggest rise: Meal 4 (+32)"));
}

TEST(BodyFigures, TheChartSnapsToTheNearestReadingAndReadsIt)
{
    GlucoseChart chart;
    const QDateTime first = kNow.addSecs(-3600);
    chart.slice = {glucoseAt(first, 50), glucoseAt(first.addSecs(600), 126.5), glucoseAt(first.addSecs(1200), 300),
                   glucoseAt(first.addSecs(3600), 135)};
    EXPECT_EQ(chart.path(60, 90), QStringLiteral("M0.00 90.00 L10.00 49.50 L20.00 0.00 L60.00 45.00"));
    EXPECT_DOUBLE_EQ(chart.xOf(60, first.addSecs(1800)), 30);
    struct Case {
        double x;
        std::optional<QDateTime> snapped;
    };
    const Case cases[] = {
        {0, first},
        {4.9, first},
        {5, first}, // halfway: the earlier one
        {5.1, first.addSecs(600)},
        {40, first.addSecs(1200)},
        {60, first.addSecs(3600)},
        {-1, std::nullopt},
        {61, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chart.snap(60, c.x), c.snapped) << c.x;

    const QVariantMap bubble = chart.bubble(first.addSecs(600), kZone, QLocale(QLocale::English, QLocale::UnitedKingdom));
    const QString title = bubble.value(QStringLiteral("title")).toString();
    EXPECT_TRUE(title.contains(QStringLiteral("Sat")) && title.contains(QStringLiteral("15")) && title.contains(QStringLiteral("11:10")))
        << title.toStdString();
    const QVariantList rows = bubble.value(QStringLiteral("rows")).toList();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Glucose"));
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("127 mg/dL"));
    EXPECT_TRUE(chart.bubble(first.addSecs(601), kZone, QLocale()).isEmpty());

    // One reading draws no line; none snaps nowhere.
    EXPECT_TRUE(GlucoseChart{{glucoseAt(first, 100)}}.path(60, 90).isEmpty());
    EXPECT_EQ(GlucoseChart{}.snap(60, 10), std::nullopt);
}

} // namespace
