// The sleep coach's need and debt and the early warning's signs, each rule at its edge, against
// small day lists built here.
#include "healthcoach/sleepcoach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Berlin");

// `count` days ending on 2026-03-29, without values.
QList<LifeDay> emptyDays(int count)
{
    QList<LifeDay> days;
    for (int i = 0; i < count; ++i)
        days.append(LifeDay{QDate(2026, 3, 29).addDays(i - count + 1).startOfDay(kZone), {}});
    return days;
}

// Sets `feature` on the last values.size() days, oldest first.
void fillLast(QList<LifeDay> &days, DayFeature feature, const QList<double> &values)
{
    const qsizetype from = days.size() - values.size();
    for (qsizetype i = 0; i < values.size(); ++i)
        days[from + i].values[feature] = values[i];
}

// Nights of `sleep` with `recovery` on the last `count` days of a list of `total` days.
QList<LifeDay> nights(int total, int count, double sleep, std::optional<double> recovery)
{
    QList<LifeDay> days = emptyDays(total);
    for (int i = total - count; i < total; ++i) {
        days[i].values[DayFeature::Sleep] = sleep;
        if (recovery)
            days[i].values[DayFeature::Recovery] = *recovery;
    }
    return days;
}

} // namespace

TEST(SleepCoach, NeedFromGoodNightsElseAllNightsElseTheDefault)
{
    struct Case {
        const char *what;
        QList<LifeDay> days;
        SleepCoach::Need need;
    } cases[] = {
        {"no days", {}, {7.75, false}},
        {"13 nights and no good one", nights(60, 13, 8.4, 50), {7.75, false}},
        {"14 nights", nights(60, 14, 8.4, 50), {8.4, true}},
        {"a median of 5.9 h is raised", nights(60, 20, 5.9, std::nullopt), {6.5, true}},
        {"a median of 9.4 h is lowered", nights(60, 20, 9.4, std::nullopt), {9.0, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SleepCoach::need(c.days), c.need) << c.what;

    // Twenty good nights on the first 20 of 80 days: older than the 60-day window.
    QList<LifeDay> old = emptyDays(80);
    for (int i = 0; i < 20; ++i)
        old[i].values = {{DayFeature::Sleep, 8.4}, {DayFeature::Recovery, 90}};
    EXPECT_EQ(SleepCoach::need(old), (SleepCoach::Need{7.75, false}));

    // Ten good nights of 8.5 h beside ten others of 7 h: the good ones alone (not 7.75, the
    // median of all). Nine good ones beside eleven others: the median of all twenty.
    for (const auto &[good, expected] : {std::pair{10, 8.5}, std::pair{9, 7.0}}) {
        QList<LifeDay> days = nights(60, 20, 7.0, 40);
        for (int i = 0; i < good; ++i)
            days[59 - i].values = {{DayFeature::Sleep, 8.5}, {DayFeature::Recovery, 67}};
        EXPECT_EQ(SleepCoach::need(days), (SleepCoach::Need{expected, true})) << good << " good nights";
    }
}

TEST(SleepCoach, RecoveryOf67CountsAndJustUnderDoesNot)
{
    for (const auto &[recovery, need] : {std::pair{67.0, 8.5}, std::pair{66.9, 7.75}}) {
        QList<LifeDay> days = nights(30, 10, 8.5, recovery);
        EXPECT_EQ(SleepCoach::need(days).hours, need) << recovery;
    }
}

TEST(SleepCoach, DebtOverTheWeek)
{
    struct Case {
        const char *what;
        QList<double> sleep; // the last days' nights, NaN for a day without one
        std::optional<double> debt;
        int nights = 0;
    } cases[] = {
        {"four nights, the worked example", {7.0, 7.5, 8.0, 6.9}, 3.25, 4},
        {"three of seven days with sleep", {7.0, NAN, NAN, 6.0, NAN, 5.0, NAN}, std::nullopt},
        {"days without sleep are skipped, not zero", {7.75, NAN, NAN, 6.75, NAN, 7.75, 7.75}, 1.75, 4},
        {"long nights pay nothing back", {12, 12, 12, 12, 12, 12, 6.75}, 1.0, 7},
        {"every night at the need", {7.75, 7.75, 8, 9, 7.75}, 0.0, 5},
        {"four nights of 3 h are capped", {3, 3, 3, 3}, 12.0, 4},
        {"an infinite night is no night", {7, 7, 7, std::numeric_limits<double>::infinity()}, std::nullopt},
    };
    for (const Case &c : cases) {
        QList<LifeDay> days = emptyDays(20);
        for (qsizetype i = 0; i < c.sleep.size(); ++i)
            if (!std::isnan(c.sleep[i]))
                days[days.size() - c.sleep.size() + i].values[DayFeature::Sleep] = c.sleep[i];
        const std::optional<SleepResult> result = SleepCoach::assess(days);
        ASSERT_EQ(result.has_value(), c.debt.has_value()) << c.what;
        if (!result)
            continue;
        EXPECT_EQ(result->debt, *c.debt) << c.what;
        EXPECT_EQ(result->nights, c.nights) << c.what;
        EXPECT_EQ(result->need, 7.75) << c.what;
        EXPECT_FALSE(result->personal) << c.what;
    }
}

TEST(SleepCoach, DebtAgainstAPersonalNeed)
{
    // 30 nights of 9.4 h (need 9), then four nights of 6 h: 12 × 7 ÷ 4 = 21, capped at 12.
    QList<LifeDay> days = nights(40, 34, 9.4, std::nullopt);
    fillLast(days, DayFeature::Sleep, {6, 6, 6, 6});
    const std::optional<SleepResult> result = SleepCoach::assess(days);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (SleepResult{9.0, true, 12.0, 7}));
}

namespace {

// Alternating base ± spread with a sample deviation of exactly `deviation` over 30 values.
double spreadFor(double deviation)
{
    return deviation * std::sqrt(29.0 / 30.0);
}

// 30 baseline days (or all before yesterday when fewer) of the four signs' features.
QList<LifeDay> fourBaselines(int total = 32)
{
    QList<LifeDay> days = emptyDays(total);
    const QList<std::tuple<DayFeature, double, double>> features{
        {DayFeature::RestingHR, 50, 0.5}, {DayFeature::Hrv, 50, 1}, {DayFeature::WristTemp, 36.5, 0.05},
        {DayFeature::RespiratoryRate, 14, 0.2}};
    for (const auto &[feature, base, spread] : features)
        for (qsizetype i = 0; i < days.size() - 2; ++i)
            days[i].values[feature] = base + (i % 2 == 0 ? spreadFor(spread) : -spreadFor(spread));
    return days;
}

void setDay(QList<LifeDay> &days, qsizetype fromEnd, std::map<DayFeature, double> values)
{
    for (const auto &[feature, value] : values)
        days[days.size() - 1 - fromEnd].values[feature] = value;
}

} // namespace

TEST(EarlyWarning, EachSignAtItsEdge)
{
    // One sign today and all four yesterday never warn, so every sign is tried beside two
    // others that fire today (wrist and breathing, or resting heart rate and HRV).
    struct Case {
        const char *what;
        DayFeature feature;
        double base;
        double deviation;
        double today;
        std::optional<QString> text; // none: doesn't fire
    } cases[] = {
        {"resting HR, s = 1: 4 over fires", DayFeature::RestingHR, 50, 1, 54, QStringLiteral("resting heart rate +4 bpm")},
        {"resting HR, s = 1: 3.9 over doesn't", DayFeature::RestingHR, 50, 1, 53.9, std::nullopt},
        {"resting HR, s = 3: 6 over fires", DayFeature::RestingHR, 50, 3, 56.0, QStringLiteral("resting heart rate +6 bpm")},
        {"resting HR, s = 3: 5.9 over doesn't", DayFeature::RestingHR, 50, 3, 55.9, std::nullopt},
        {"resting HR +6.5 rounds half away", DayFeature::RestingHR, 50, 3, 56.5, QStringLiteral("resting heart rate +7 bpm")},
        {"HRV at 80 %", DayFeature::Hrv, 50, 1, 40, QString::fromUtf8("HRV \u221220%")},
        {"HRV at 82 %", DayFeature::Hrv, 50, 1, 41, std::nullopt},
        {"HRV 23 % under", DayFeature::Hrv, 50, 1, 38.5, QString::fromUtf8("HRV \u221223%")},
        {"HRV with a baseline of 0 is skipped", DayFeature::Hrv, 0, 0, 0, std::nullopt},
        {"wrist 0.5 over", DayFeature::WristTemp, 36.5, 0.05, 37.0, QString::fromUtf8("wrist +0.5 \u00B0C")},
        {"wrist 0.4 over (36.9)", DayFeature::WristTemp, 36.5, 0.05, 36.9, QString::fromUtf8("wrist +0.4 \u00B0C")},
        {"wrist 0.3 over", DayFeature::WristTemp, 36.5, 0.05, 36.8, std::nullopt},
        {"breathing 1.5 over", DayFeature::RespiratoryRate, 14, 0.2, 15.5, QStringLiteral("breathing +1.5 /min")},
        {"breathing 1.4 over", DayFeature::RespiratoryRate, 14, 0.2, 15.4, std::nullopt},
    };
    for (const Case &c : cases) {
        QList<LifeDay> days = fourBaselines();
        for (qsizetype i = 0; i < days.size() - 2; ++i)
            days[i].values[c.feature] = c.base + (i % 2 == 0 ? spreadFor(c.deviation) : -spreadFor(c.deviation));
        // Yesterday: one persisting sign elsewhere, so two signs today make a warning.
        const bool heart = c.feature == DayFeature::RestingHR || c.feature == DayFeature::Hrv;
        const DayFeature other = heart ? DayFeature::WristTemp : DayFeature::RestingHR;
        setDay(days, 1, {{other, heart ? 38.0 : 70.0}});
        setDay(days, 0, {{c.feature, c.today}, {other, heart ? 38.0 : 70.0}});
        const std::optional<EarlyWarningResult> result = EarlyWarning::check(days);
        ASSERT_EQ(result.has_value(), c.text.has_value()) << c.what;
        if (result) {
            EXPECT_TRUE(result->signs.contains(*c.text)) << c.what << ": " << qPrintable(result->signs.join(" | "));
        }
    }
}

TEST(EarlyWarning, HowManySignsMakeAWarning)
{
    const std::map<DayFeature, double> all{{DayFeature::RestingHR, 60},
                                           {DayFeature::Hrv, 30},
                                           {DayFeature::WristTemp, 37.5},
                                           {DayFeature::RespiratoryRate, 17}};
    auto only = [&](std::initializer_list<DayFeature> features) {
        std::map<DayFeature, double> picked;
        for (DayFeature f : features)
            picked[f] = all.at(f);
        return picked;
    };
    using F = DayFeature;
    struct Case {
        const char *what;
        std::map<DayFeature, double> today;
        std::map<DayFeature, double> yesterday;
        std::optional<double> score;
    } cases[] = {
        {"nothing", {}, {}, std::nullopt},
        {"two signs, none yesterday", only({F::RestingHR, F::Hrv}), {}, std::nullopt},
        {"two signs and another one yesterday", only({F::RestingHR, F::Hrv}), only({F::WristTemp}), 0.95},
        {"one sign today, all four yesterday", only({F::RestingHR}), all, std::nullopt},
        {"three signs", only({F::RestingHR, F::Hrv, F::WristTemp}), {}, 0.95},
        {"three signs, one persisting", only({F::RestingHR, F::Hrv, F::WristTemp}), only({F::Hrv}), 1.0},
        {"four signs", all, {}, 1.0},
    };
    for (const Case &c : cases) {
        QList<LifeDay> days = fourBaselines();
        setDay(days, 1, c.yesterday);
        setDay(days, 0, c.today);
        const std::optional<EarlyWarningResult> result = EarlyWarning::check(days);
        ASSERT_EQ(result.has_value(), c.score.has_value()) << c.what;
        if (!result)
            continue;
        EXPECT_NEAR(result->score, *c.score, 1e-12) << c.what;
        EXPECT_EQ(result->signs.size(), qsizetype(c.today.size())) << c.what;
    }
}

TEST(EarlyWarning, TheTextsInTableOrder)
{
    QList<LifeDay> days = fourBaselines();
    setDay(days, 0, {{DayFeature::RespiratoryRate, 16}, {DayFeature::RestingHR, 57}, {DayFeature::Hrv, 38.5}});
    const std::optional<EarlyWarningResult> result = EarlyWarning::check(days);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->title, "Your body is asking for an easy day");
    EXPECT_EQ(result->detail,
              QString::fromUtf8("resting heart rate +7 bpm, HRV \u221223%, breathing +2.0 /min \u2014 compared with your "
                                "last month. Rest, fluids and an easy day help; if you feel unwell, look after yourself "
                                "and ask a doctor if it goes on."));
}

TEST(EarlyWarning, TooFewDaysOrBaselineValues)
{
    const std::map<DayFeature, double> three{{DayFeature::RestingHR, 60}, {DayFeature::Hrv, 30}, {DayFeature::WristTemp, 37.5}};
    // 19 days never warn; 20 days have 18 baseline days, enough for a sign with 14 values.
    for (const auto &[total, warns] : {std::pair{19, false}, std::pair{20, true}}) {
        QList<LifeDay> days = fourBaselines(total);
        setDay(days, 0, three);
        EXPECT_EQ(EarlyWarning::check(days).has_value(), warns) << total << " days";
    }
    // A sign with 13 baseline values neither fires today nor counts for yesterday.
    for (const auto &[values, warns] : {std::pair{13, false}, std::pair{14, true}}) {
        QList<LifeDay> days = fourBaselines();
        for (qsizetype i = 0; i < days.size() - 2; ++i)
            days[i].values.erase(DayFeature::WristTemp);
        for (qsizetype i = days.size() - 3, n = 0; n < values; --i, ++n)
            days[i].values[DayFeature::WristTemp] = 36.5;
        setDay(days, 1, {{DayFeature::WristTemp, 38}});
        setDay(days, 0, {{DayFeature::RestingHR, 60}, {DayFeature::Hrv, 30}});
        EXPECT_EQ(EarlyWarning::check(days).has_value(), warns) << values << " baseline values";
    }
    // Days older than the 30 before yesterday aren't the baseline: a high old month doesn't
    // hide today's rise.
    QList<LifeDay> days = fourBaselines(60);
    for (qsizetype i = 0; i < 28; ++i)
        days[i].values[DayFeature::RestingHR] = 80;
    setDay(days, 0, three);
    EXPECT_TRUE(EarlyWarning::check(days));
    // A value that isn't finite is no value.
    QList<LifeDay> odd = fourBaselines();
    setDay(odd, 0, {{DayFeature::RestingHR, std::numeric_limits<double>::quiet_NaN()}, {DayFeature::Hrv, 30},
                    {DayFeature::WristTemp, std::numeric_limits<double>::infinity()}});
    EXPECT_FALSE(EarlyWarning::check(odd));
}
