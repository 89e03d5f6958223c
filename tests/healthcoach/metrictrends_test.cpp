// Each measure's chart family and better side, and its trend from the health store's values.
#include "healthcoach/metrictrends.h"

#include "healthstore/healthstore.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

TEST(MetricTrends, EveryKindHasAFamilyAndTheTablesDirection)
{
    int counts[4] = {0, 0, 0, 0};
    int higher = 0;
    int lower = 0;
    for (const MetricKindInfo &k : metricKinds()) {
        ++counts[int(family(k.kind))];
        const std::optional<bool> d = higherIsBetter(k.kind);
        higher += d == true;
        lower += d == false;
    }
    EXPECT_EQ(counts[int(MetricFamily::Sleep)], 12);
    EXPECT_EQ(counts[int(MetricFamily::Heart)], 10);
    EXPECT_EQ(counts[int(MetricFamily::Activity)], 9);
    EXPECT_EQ(counts[int(MetricFamily::Body)], 8);
    EXPECT_EQ(higher, 20);
    EXPECT_EQ(lower, 6);
    EXPECT_EQ(family(MetricKind::Bedtime), MetricFamily::Sleep);
    EXPECT_EQ(family(MetricKind::DayHR), MetricFamily::Heart);
    EXPECT_EQ(family(MetricKind::Mood), MetricFamily::Body);
    EXPECT_EQ(higherIsBetter(MetricKind::AwakeSleep), false);
    EXPECT_EQ(higherIsBetter(MetricKind::SleepNeed), std::nullopt);
    EXPECT_EQ(higherIsBetter(MetricKind::SleepConsistency), true);
    EXPECT_EQ(colourHex(MetricFamily::Sleep, true), "#6366F1");
    EXPECT_EQ(colourHex(MetricFamily::Sleep, false), "#4F46E5");
}

TEST(MetricTrends, ATrendFromTheStoresSeries)
{
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 3, 31), QTime(9, 0), zone);
    HealthStore store(std::nullopt, nullptr, zone);
    QList<DailyMetric> values;
    for (int i = 0; i < 20; ++i)
        for (MetricKind kind : {MetricKind::RestingHR, MetricKind::Strain})
            values << DailyMetric{now.date().addDays(i - 19).startOfDay(zone), kind, i == 19 ? 70.0 : 50.0 + i % 3, "WHOOP"};
    ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(values); }));
    const DayRange week = chartDays(ChartRange::Week, now, zone);
    const Trend rhr = trendOf(store.series(MetricKind::RestingHR, 90, now), MetricKind::RestingHR, week, 7, zone);
    EXPECT_EQ(rhr.points.size(), 7);
    EXPECT_EQ(rhr.standing, Trend::Standing::Worse) << "a resting heart rate above the band";
    const Trend strain = trendOf(store.series(MetricKind::Strain, 90, now), MetricKind::Strain, week, 7, zone);
    EXPECT_EQ(strain.standing, Trend::Standing::Above) << "strain has no better side";
}
