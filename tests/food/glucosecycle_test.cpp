// What a meal did to blood glucose and where today falls in the cycle, over readings as the
// health store holds them: the boundaries of the half hour before and three hours after a meal,
// the peak and the return, the sentence and the verdict's steps, the ranking of a month of meals;
// the period starts, usual length and phase of the worked examples, and days counted as whole
// spans of seconds across Berlin's clock changes.
#include "food/cycle.h"
#include "food/mealglucose.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::food;
using health::HealthReading;

namespace {

const QTimeZone kBerlin("Europe/Berlin");
const QDateTime kMeal(QDate(2026, 3, 5), QTime(12, 30), kBerlin);

HealthReading glucoseAt(double minutes, double value)
{
    return HealthReading{QStringLiteral("glucose"), kMeal.addSecs(qint64(minutes * 60)), value, std::nullopt,
                         QStringLiteral("Dexcom")};
}

// One reading 20 minutes before the meal at `baseline`, then `after` readings every 15 minutes
// from 15 minutes on, each at the value given.
QList<HealthReading> around(double baseline, const QList<double> &after)
{
    QList<HealthReading> readings{glucoseAt(-20, baseline)};
    for (qsizetype i = 0; i < after.size(); ++i)
        readings.append(glucoseAt(15.0 * double(i + 1), after[i]));
    return readings;
}

TEST(MealGlucose, TheWindowsPeakAndReturn)
{
    // 95 before; 8 readings after, the peak 141.6 at 45 min, back within 10 at 105 min.
    const QList<double> curve{110, 130, 141.6, 135, 120, 110, 104, 100};
    const auto response = glucoseResponse(kMeal, around(95, curve));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->baseline, 95);
    EXPECT_EQ(response->peak, 141.6);
    EXPECT_EQ(response->peakAfter, 45 * 60);
    EXPECT_EQ(response->backAfter, 105 * 60.0);
    ASSERT_EQ(response->curve.size(), 9);
    EXPECT_EQ(response->curve.first(), (GlucosePoint{0, 95}));
    EXPECT_EQ(response->curve.last(), (GlucosePoint{120 * 60, 100}));
    EXPECT_EQ(response->sentence(), QStringLiteral("Rose 47 mg/dL, peaked after 45 min, back near where it started in 1 h 45"));

    struct Case {
        const char *what;
        QList<HealthReading> readings;
        bool responds;
    };
    QList<HealthReading> seven = around(95, curve);
    seven.removeLast();
    QList<HealthReading> noneBefore = around(95, curve);
    noneBefore.removeFirst();
    QList<HealthReading> tooEarly = noneBefore;
    tooEarly.prepend(glucoseAt(-30.02, 95)); // 31 seconds before the half hour
    QList<HealthReading> atTheEdge = noneBefore;
    atTheEdge.prepend(glucoseAt(-30, 95)); // exactly 30 minutes before: counts
    QList<HealthReading> atTheMeal = seven;
    atTheMeal.append(glucoseAt(0, 96)); // at the meal: before only, not the eighth after
    QList<HealthReading> lastAtThreeHours = seven;
    lastAtThreeHours.append(glucoseAt(180, 99)); // exactly 3 h after: the eighth after
    QList<HealthReading> pastThreeHours = seven;
    pastThreeHours.append(glucoseAt(180.02, 99));
    const Case cases[] = {
        {"one before and eight after", around(95, curve), true},
        {"seven after", seven, false},
        {"none in the half hour before", noneBefore, false},
        {"only one before the half hour", tooEarly, false},
        {"one exactly 30 minutes before", atTheEdge, true},
        {"one at the meal counts before only", atTheMeal, false},
        {"one exactly 3 hours after", lastAtThreeHours, true},
        {"one just past 3 hours", pastThreeHours, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(glucoseResponse(kMeal, c.readings).has_value(), c.responds) << c.what;

    // The order given doesn't matter; a reading at the meal is in the baseline (median of 95, 96).
    QList<HealthReading> shuffled = around(95, curve);
    shuffled.append(glucoseAt(0, 96));
    std::reverse(shuffled.begin(), shuffled.end());
    EXPECT_EQ(glucoseResponse(kMeal, shuffled)->baseline, 95.5);
}

TEST(MealGlucose, TheEarlierOfEqualPeaksAndOnlyAReturnAfterIt)
{
    // A dip within 10 of the baseline before the peak is no return; equal highs: the earlier.
    const auto response = glucoseResponse(kMeal, around(100, {105, 150, 120, 150, 140, 130, 125, 115}));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->peakAfter, 30 * 60);
    EXPECT_EQ(response->backAfter, std::nullopt);
    EXPECT_EQ(response->sentence(), QStringLiteral("Rose 50 mg/dL, peaked after 30 min, still above where it started 3 h later"));

    struct Verdict {
        double rise;
        const char *says;
    };
    for (const Verdict v : {Verdict{29.9, "Steady"}, Verdict{30, "A moderate rise"}, Verdict{50, "A moderate rise"},
                            Verdict{50.1, "A spike"}, Verdict{-4, "Steady"}}) {
        GlucoseResponse r;
        r.baseline = 100;
        r.peak = 100 + v.rise;
        EXPECT_EQ(r.verdict(), QLatin1String(v.says)) << v.rise;
    }
    // A peak 5 minutes after the meal, and halves rounded away from zero.
    GlucoseResponse quick{100, 130.5, 300, 4000.0, {}};
    EXPECT_EQ(quick.sentence(), QStringLiteral("Rose 31 mg/dL, peaked after 5 min, back near where it started in 1 h 07"));
}

TEST(MealGlucose, AMonthOfMealsRankedByTheirRise)
{
    QList<Meal> meals;
    QList<HealthReading> readings;
    const QList<double> rises{40, 10, 60, 10, 25, 5};
    for (qsizetype i = 0; i < rises.size(); ++i) {
        Meal meal;
        meal.title = QStringLiteral("Meal %1").arg(i);
        meal.date = kMeal.addDays(i);
        meals.append(meal);
        readings.append(HealthReading{QStringLiteral("glucose"), meal.date.addSecs(-600), 100, std::nullopt, {}});
        for (int k = 1; k <= 8; ++k)
            readings.append(HealthReading{QStringLiteral("glucose"), meal.date.addSecs(k * 900),
                                          k == 2 ? 100 + rises[i] : 100, std::nullopt, {}});
    }
    // Unsorted readings and a meal without any readings.
    std::reverse(readings.begin(), readings.end());
    Meal bare;
    bare.date = kMeal.addDays(40);
    meals.insert(2, bare);
    QStringList order;
    for (const RankedMeal &r : rankedByGlucose(meals, readings))
        order << r.meal.title;
    EXPECT_EQ(order, (QStringList{"Meal 5", "Meal 1", "Meal 3", "Meal 4", "Meal 0", "Meal 2"})) << "equal rises in the given order";
    meals.removeLast();
    EXPECT_TRUE(rankedByGlucose(meals, readings).isEmpty()) << "five meals with a response rank nothing";
}

HealthReading periodOn(QDate day, int hour = 9)
{
    return HealthReading{QStringLiteral("menstruation"), QDateTime(day, QTime(hour, 0), kBerlin), 1, std::nullopt, {}};
}

QList<HealthReading> periods(const QList<std::pair<QDate, int>> &runs)
{
    QList<HealthReading> readings;
    for (const auto &[first, days] : runs)
        for (int d = 0; d < days; ++d)
            readings.append(periodOn(first.addDays(d)));
    return readings;
}

TEST(Cycle, StartsLengthPhaseAndNext)
{
    const QList<HealthReading> summer =
        periods({{QDate(2026, 6, 1), 5}, {QDate(2026, 6, 29), 4}, {QDate(2026, 7, 27), 5}});
    EXPECT_EQ(cycleStarts(summer, kBerlin),
              (QList<QDateTime>{QDate(2026, 6, 1).startOfDay(kBerlin), QDate(2026, 6, 29).startOfDay(kBerlin),
                                QDate(2026, 7, 27).startOfDay(kBerlin)}));
    QList<HealthReading> mixed = summer;
    mixed.append(HealthReading{QStringLiteral("glucose"), QDateTime(QDate(2026, 7, 10), QTime(8, 0), kBerlin), 95, {}, {}});
    mixed.append(periodOn(QDate(2026, 7, 27), 20)); // the same day twice counts once
    struct Case {
        const char *what;
        QList<HealthReading> readings;
        QDate today;
        std::optional<CycleNow> now;
    };
    const QDateTime next = QDate(2026, 8, 24).startOfDay(kBerlin);
    QList<HealthReading> stray = periods({{QDate(2026, 6, 1), 5}, {QDate(2026, 6, 14), 1}, {QDate(2026, 6, 29), 5}});
    const Case cases[] = {
        {"the worked example", summer, QDate(2026, 8, 8), CycleNow{13, 28, QStringLiteral("Around ovulation"), next}},
        {"other kinds change nothing", mixed, QDate(2026, 8, 8), CycleNow{13, 28, QStringLiteral("Around ovulation"), next}},
        {"the first day", summer, QDate(2026, 7, 27), CycleNow{1, 28, QStringLiteral("Period"), next}},
        {"day 5 still the period", summer, QDate(2026, 7, 31), CycleNow{5, 28, QStringLiteral("Period"), next}},
        {"day 12 follicular", summer, QDate(2026, 8, 7), CycleNow{12, 28, QStringLiteral("Follicular phase"), next}},
        {"day 15 around ovulation", summer, QDate(2026, 8, 10), CycleNow{15, 28, QStringLiteral("Around ovulation"), next}},
        {"day 16 luteal", summer, QDate(2026, 8, 11), CycleNow{16, 28, QStringLiteral("Luteal phase"), next}},
        {"day 38, the last placed", summer, QDate(2026, 9, 2), CycleNow{38, 28, QStringLiteral("Luteal phase"), next}},
        {"day 39 is past placing", summer, QDate(2026, 9, 3), std::nullopt},
        {"the latest start after today", summer, QDate(2026, 7, 20), std::nullopt},
        // A day nine days after the period's last starts nothing; 29 June starts the next.
        {"a stray day within ten", stray, QDate(2026, 7, 1),
         CycleNow{3, 28, QStringLiteral("Period"), QDate(2026, 7, 27).startOfDay(kBerlin)}},
        {"one period only", periods({{QDate(2026, 6, 1), 5}}), QDate(2026, 6, 10), std::nullopt},
        {"starts 60 days apart", periods({{QDate(2026, 5, 1), 4}, {QDate(2026, 6, 30), 4}}), QDate(2026, 7, 2), std::nullopt},
        {"nothing recorded", {}, QDate(2026, 7, 2), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cycleNow(c.readings, QDateTime(c.today, QTime(18, 0), kBerlin), kBerlin), c.now) << c.what;

    // Gaps 27, 28, 29 and 30: the median 28.5 rounds away from zero.
    const QList<HealthReading> varied = periods({{QDate(2026, 6, 1), 3}, {QDate(2026, 6, 28), 3}, {QDate(2026, 7, 26), 3},
                                                 {QDate(2026, 8, 24), 3}, {QDate(2026, 9, 23), 3}});
    EXPECT_EQ(cycleNow(varied, QDateTime(QDate(2026, 9, 24), QTime(8, 0), kBerlin), kBerlin)->length, 29);
}

TEST(Cycle, DaysAreWholeSpansOfSecondsAcrossAClockChange)
{
    // Berlin goes to summer time on 29 March 2026: 20 March to 5 April is 16 calendar days but an
    // hour short of 16 whole days, so today is day 16, not 17.
    const QList<HealthReading> spring = periods({{QDate(2026, 2, 20), 4}, {QDate(2026, 3, 20), 4}});
    const auto now = cycleNow(spring, QDateTime(QDate(2026, 4, 5), QTime(12, 0), kBerlin), kBerlin);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->day, 16);
    EXPECT_EQ(now->length, 28);
    EXPECT_EQ(now->next, QDate(2026, 4, 17).startOfDay(kBerlin)) << "calendar days for the next start";
    // Back to winter time on 25 October: 20 and 30 October are ten days and an hour apart, so the
    // later day starts a period; in July the same ten days are one period.
    EXPECT_EQ(cycleStarts(periods({{QDate(2026, 10, 20), 1}, {QDate(2026, 10, 30), 1}}), kBerlin).size(), 2);
    EXPECT_EQ(cycleStarts(periods({{QDate(2026, 7, 20), 1}, {QDate(2026, 7, 30), 1}}), kBerlin).size(), 1);
}

} // namespace
