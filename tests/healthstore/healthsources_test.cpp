// Which source speaks for what, the per-day view built from it and its cache, and how far a
// running total of today was counted.
#include "healthstore/healthstore.h"

#include "app/settingsstore.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <thread>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kRome("Europe/Rome");
const QDateTime kNow(QDate(2026, 3, 5), QTime(18, 0), kRome);

QDateTime dayAgo(int days)
{
    return kNow.date().addDays(-days).startOfDay(kRome);
}

DailyMetric value(int daysAgo, MetricKind kind, double v, const char *source)
{
    return DailyMetric{dayAgo(daysAgo), kind, v, QString::fromUtf8(source)};
}

Workout workout(const char *id, const char *source, const QDateTime &start, int minutes)
{
    return Workout{QString::fromLatin1(id), QStringLiteral("Run"), start, start.addSecs(minutes * 60), QString::fromLatin1(source),
                   std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

std::optional<double> chosenValue(const QList<DailyMetric> &chosen, MetricKind kind, int daysAgo, QString *source = nullptr)
{
    for (const DailyMetric &m : chosen)
        if (m.kind == kind && m.day == dayAgo(daysAgo)) {
            if (source)
                *source = m.source;
            return m.value;
        }
    return std::nullopt;
}

TEST(HealthSources, CategoriesCoverTheKindsOnce)
{
    int covered = 0;
    for (SourceCategory c : kSourceCategories) {
        EXPECT_EQ(sources::categoryFromKey(sources::categoryKey(c)), c);
        for (MetricKind k : sources::kinds(c)) {
            EXPECT_EQ(sources::categoryOf(k), c);
            ++covered;
        }
    }
    EXPECT_EQ(covered, 28);
    EXPECT_FALSE(sources::categoryOf(MetricKind::Weight));
    EXPECT_FALSE(sources::categoryOf(MetricKind::Water));
    EXPECT_TRUE(sources::kinds(SourceCategory::Workouts).isEmpty());
}

TEST(HealthSources, AvailableSourcesMivelAsAppleHealthPreferredFirstThenByText)
{
    const QList<DailyMetric> metrics{value(1, MetricKind::Sleep, 7, "Mivel"),      value(2, MetricKind::Sleep, 7, "Apple Health"),
                                     value(3, MetricKind::Sleep, 7, "Zepp"),       value(3, MetricKind::Sleep, 7, "Oura"),
                                     value(4, MetricKind::Sleep, 7, "WHOOP"),      value(61, MetricKind::Sleep, 7, "Fitbit"),
                                     value(1, MetricKind::Steps, 7, "Fitbit")};
    EXPECT_EQ(sources::available(SourceCategory::Sleep, metrics, {}, kNow),
              (QStringList{"WHOOP", "Apple Health", "Oura", "Zepp"}));
    EXPECT_EQ(sources::available(SourceCategory::Activity, metrics, {}, kNow), QStringList{"Fitbit"});
    EXPECT_TRUE(sources::available(SourceCategory::Workouts, metrics, {}, kNow).isEmpty());
}

// One value per kind and day: (what, stored values, picks, the value chosen for the day).
TEST(HealthSources, OneValuePerKindAndDay)
{
    struct Case {
        const char *what;
        QList<DailyMetric> metrics;
        SourcePicks picks;
        MetricKind kind;
        double chosen;
        const char *source;
    };
    const Case cases[] = {
        {"WHOOP is preferred for sleep", {value(1, MetricKind::Sleep, 6, "Fitbit"), value(1, MetricKind::Sleep, 7, "WHOOP")}, {},
         MetricKind::Sleep, 7, "WHOOP"},
        {"the user's pick wins",
         {value(1, MetricKind::Sleep, 6, "Fitbit"), value(1, MetricKind::Sleep, 7, "WHOOP")},
         {{"sleep", "Fitbit"}}, MetricKind::Sleep, 6, "Fitbit"},
        {"a pick without data in 60 days is ignored",
         {value(61, MetricKind::Sleep, 6, "Fitbit"), value(1, MetricKind::Sleep, 7, "WHOOP"), value(61, MetricKind::Sleep, 7, "WHOOP")},
         {{"sleep", "Fitbit"}}, MetricKind::Sleep, 7, "WHOOP"},
        {"the primary has nothing that day: the next one speaks",
         {value(2, MetricKind::RestingHR, 50, "WHOOP"), value(1, MetricKind::RestingHR, 55, "Apple Health"),
          value(1, MetricKind::RestingHR, 57, "Fitbit")}, {}, MetricKind::RestingHR, 55, "Apple Health"},
        {"weight follows the order of no category",
         {value(1, MetricKind::Weight, 70, "Fitbit"), value(1, MetricKind::Weight, 71, "Apple Health")}, {},
         MetricKind::Weight, 71, "Apple Health"},
        {"two unknown sources of a category: the first in text order is its primary",
         {value(1, MetricKind::Hrv, 40, "Zepp"), value(1, MetricKind::Hrv, 41, "Oura")}, {}, MetricKind::Hrv, 41, "Oura"},
        {"two unknown sources of no category: the first stored",
         {value(1, MetricKind::Weight, 70, "Zepp"), value(1, MetricKind::Weight, 71, "Oura")}, {}, MetricKind::Weight, 70, "Zepp"},
        {"water is summed across sources",
         {value(1, MetricKind::Water, 500, "Apple Health"), value(1, MetricKind::Water, 250, "Mivel")}, {},
         MetricKind::Water, 750, "Several"},
        {"water of one source is summed under it",
         {value(1, MetricKind::Water, 500, "Fitbit"), value(1, MetricKind::Water, 250, "Fitbit")}, {},
         MetricKind::Water, 750, "Fitbit"},
        {"three sources' caffeine",
         {value(1, MetricKind::Caffeine, 80, "Fitbit"), value(1, MetricKind::Caffeine, 60, "Mivel"),
          value(1, MetricKind::Caffeine, 10, "Fitbit")}, {}, MetricKind::Caffeine, 150, "Several"},
    };
    for (const Case &c : cases) {
        const auto primaries = sources::primaries(c.metrics, {}, c.picks, kNow);
        const QList<DailyMetric> chosen = sources::pickMetrics(c.metrics, primaries);
        QString source;
        EXPECT_EQ(chosenValue(chosen, c.kind, 1, &source), c.chosen) << c.what;
        EXPECT_EQ(source, QString::fromLatin1(c.source)) << c.what;
    }
}

TEST(HealthSources, TheSameWorkoutFromTwoSourcesIsKeptOnce)
{
    const QDateTime eight(kNow.date(), QTime(8, 0), kRome);
    struct Case {
        const char *what;
        QList<Workout> workouts;
        std::optional<QString> primary;
        QStringList kept;
    };
    const Case cases[] = {
        {"Fitbit ranks above WHOOP", {workout("w", "WHOOP", eight.addSecs(300), 57), workout("f", "Fitbit", eight, 60)},
         std::nullopt, {"f"}},
        {"WHOOP as the primary", {workout("w", "WHOOP", eight.addSecs(300), 57), workout("f", "Fitbit", eight, 60)},
         QStringLiteral("WHOOP"), {"w"}},
        {"a walk inside a ride from a better source keeps the walk",
         {workout("ride", "WHOOP", eight, 120), workout("walk", "Apple Health", eight.addSecs(1800), 10)}, std::nullopt, {"walk"}},
        {"less than half of the shorter shared: both",
         {workout("a", "WHOOP", eight, 60), workout("b", "Fitbit", eight.addSecs(40 * 60), 60)}, std::nullopt, {"a", "b"}},
        {"one source never removes its own",
         {workout("a", "Fitbit", eight, 60), workout("b", "Fitbit", eight.addSecs(59 * 60), 60)}, std::nullopt, {"a", "b"}},
        {"Mivel and Apple Health are one source",
         {workout("a", "Mivel", eight, 60), workout("b", "Apple Health", eight, 60)}, std::nullopt, {"a", "b"}},
    };
    for (const Case &c : cases) {
        QStringList ids;
        for (const Workout &w : sources::pickWorkouts(c.workouts, c.primary))
            ids << w.id;
        EXPECT_EQ(ids, c.kept) << c.what;
    }
}

TEST(HealthSources, WhatAChosenSourceLacks)
{
    const QList<DailyMetric> metrics{value(1, MetricKind::Recovery, 60, "WHOOP"), value(1, MetricKind::Spo2, 97, "Apple Health"),
                                     value(1, MetricKind::WristTemp, 0.1, "Apple Health"), value(1, MetricKind::Hrv, 50, "WHOOP"),
                                     value(1, MetricKind::Hrv, 55, "Apple Health")};
    EXPECT_EQ(sources::missing(SourceCategory::Recovery, QStringLiteral("WHOOP"), metrics, kNow),
              (QList<MetricKind>{MetricKind::Spo2, MetricKind::WristTemp}));
}

class HealthPicks : public ::testing::Test
{
protected:
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("picks")};
};

TEST_F(HealthPicks, AnActivityChoiceIsCopiedToWorkoutsOnce)
{
    settings.setValue(QString::fromLatin1(kSourcesKey), QVariantMap{{QStringLiteral("activity"), QStringLiteral("Fitbit")}});
    const SourcePicks picks = sources::picks(settings);
    EXPECT_EQ(picks, (SourcePicks{{"activity", "Fitbit"}, {"workouts", "Fitbit"}}));
    EXPECT_TRUE(settings.boolValue(QString::fromLatin1(kSourcesSplitKey)));
    sources::setPick(settings, std::nullopt, SourceCategory::Workouts);
    EXPECT_EQ(sources::picks(settings), (SourcePicks{{"activity", "Fitbit"}})) << "removed stays removed";
    sources::setPick(settings, QStringLiteral("WHOOP"), SourceCategory::Sleep);
    EXPECT_EQ(sources::picks(settings), (SourcePicks{{"activity", "Fitbit"}, {"sleep", "WHOOP"}}));
}

TEST_F(HealthPicks, AMalformedChoiceReadsAsNone)
{
    settings.setValue(QString::fromLatin1(kSourcesKey),
                      QVariantMap{{QStringLiteral("sleep"), QStringLiteral("WHOOP")}, {QStringLiteral("activity"), 3}});
    EXPECT_TRUE(sources::picks(settings).empty());
    settings.setValue(QString::fromLatin1(kSourcesKey), QStringLiteral("WHOOP"));
    EXPECT_TRUE(sources::picks(settings).empty());
}

TEST_F(HealthPicks, TheViewIsCachedUntilTheDataTheDayOrThePicksChange)
{
    HealthStore store(std::nullopt, &settings, kRome);
    ASSERT_TRUE(store.change([](HealthEdit &e) {
        return e.addMetrics({value(0, MetricKind::Sleep, 6, "Fitbit"), value(0, MetricKind::Sleep, 7, "WHOOP")});
    }));
    const auto first = store.chosen(kNow);
    EXPECT_EQ(store.chosen(kNow.addSecs(-3600)), first) << "the same day: from the cache";
    EXPECT_EQ(chosenValue(first->metrics, MetricKind::Sleep, 0), 7);

    sources::setPick(settings, QStringLiteral("Fitbit"), SourceCategory::Sleep);
    const auto picked = store.chosen(kNow);
    EXPECT_NE(picked, first) << "a pick recomputes without a save";
    EXPECT_EQ(chosenValue(picked->metrics, MetricKind::Sleep, 0), 6);

    const auto yesterday = store.chosen(kNow.addDays(-1));
    EXPECT_NE(yesterday, picked);
    EXPECT_EQ(yesterday->day, dayAgo(1));
    EXPECT_NE(store.chosen(kNow), yesterday) << "today again recomputes";

    const auto beforeSave = store.chosen(kNow);
    ASSERT_TRUE(store.change([](HealthEdit &e) { return e.addMetrics({value(0, MetricKind::Sleep, 8, "Fitbit")}); }));
    const auto afterSave = store.chosen(kNow);
    EXPECT_NE(afterSave, beforeSave);
    EXPECT_EQ(chosenValue(afterSave->metrics, MetricKind::Sleep, 0), 8);
    EXPECT_EQ(store.series(MetricKind::Sleep, 0, kNow).value(0).value, 8);
}

TEST_F(HealthPicks, ViewsReadWhileChangesLandAreNeverAheadOfTheStoreAndTheLastIsCurrent)
{
    HealthStore store(std::nullopt, &settings, kRome);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
            (void)store.change([&](HealthEdit &e) { return e.addMetrics({value(0, MetricKind::Steps, double(i + 1), "Fitbit")}); });
        done = true;
    });
    while (!done) {
        const auto view = store.chosen(kNow);
        EXPECT_LE(view->version, store.version());
    }
    writer.join();
    const auto last = store.chosen(kNow);
    EXPECT_EQ(last->version, store.version());
    EXPECT_EQ(chosenValue(last->metrics, MetricKind::Steps, 0), 200);
}

TEST(HealthCounted, HowFarARunningTotalOfTodayWasCounted)
{
    HealthStore store(std::nullopt, nullptr, kRome);
    const QDateTime today = dayAgo(0);
    const QDateTime six(kNow.date(), QTime(18, 0), kRome);
    ASSERT_TRUE(store.change([&](HealthEdit &e) {
        AppleBatch b;
        b.dayMarks << DayThrough{today, six} << DayThrough{dayAgo(1), QDateTime(kNow.date().addDays(-1), QTime(23, 55), kRome)};
        e.setWhoopOpen(DayThrough{today, six.addSecs(-3600)});
        return e.importAppleHealth(b, kNow);
    }));
    struct Case {
        const char *what;
        DailyMetric metric;
        std::optional<QDateTime> through;
    };
    const Case cases[] = {
        {"phone steps marked at 18:00", value(0, MetricKind::Steps, 1, "Apple Health"), six},
        {"phone steps marked at 23:55: complete", value(1, MetricKind::Steps, 1, "Apple Health"), std::nullopt},
        {"no mark for the day", value(2, MetricKind::Steps, 1, "Apple Health"), std::nullopt},
        {"WHOOP's open day", value(0, MetricKind::Steps, 1, "WHOOP"), six.addSecs(-3600)},
        {"WHOOP on another day", value(1, MetricKind::Steps, 1, "WHOOP"), std::nullopt},
        {"not a running total", value(0, MetricKind::Recovery, 1, "WHOOP"), std::nullopt},
        {"Fitbit", value(0, MetricKind::Steps, 1, "Fitbit"), std::nullopt},
        {"Mivel", value(0, MetricKind::Steps, 1, "Mivel"), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store.countedThrough(c.metric), c.through) << c.what;
}

// The line under a daily number: whose it is, whether it stood in for the primary, and how far
// today's running total was counted.
TEST_F(HealthPicks, TheSourceLineNamesTheValuesSource)
{
    HealthStore store(std::nullopt, &settings, kRome);
    ASSERT_TRUE(store.change([&](HealthEdit &e) {
        e.addMetrics({value(0, MetricKind::RestingHR, 50, "WHOOP"), value(1, MetricKind::Sleep, 7, "WHOOP"),
                      value(0, MetricKind::Sleep, 6.5, "Apple Health"), value(0, MetricKind::Weight, 70, "Fitbit"),
                      value(1, MetricKind::Steps, 9000, "Fitbit")});
        AppleBatch b;
        b.dayMarks << DayThrough{dayAgo(0), QDateTime(kNow.date(), QTime(17, 5), kRome)};
        return e.importAppleHealth(b, kNow);
    }));
    sources::setPick(settings, QStringLiteral("Fitbit"), SourceCategory::Activity);
    const struct {
        const char *what;
        DailyMetric metric;
        std::optional<QString> label;
    } cases[] = {
        {"WHOOP's resting heart rate, WHOOP primary", value(0, MetricKind::RestingHR, 50, "WHOOP"), QStringLiteral("WHOOP")},
        {"Apple Health's sleep on a night WHOOP had none", value(0, MetricKind::Sleep, 6.5, "Apple Health"),
         QStringLiteral("Apple Health \u2014 WHOOP had nothing that day")},
        {"a weight, in no category", value(0, MetricKind::Weight, 70, "Fitbit"), QStringLiteral("Fitbit")},
        {"water, summed", value(0, MetricKind::Water, 500, "Apple Health"), std::nullopt},
        {"a sum of several sources", value(0, MetricKind::Hrv, 50, "Several"), std::nullopt},
        {"Mivel is Apple Health", value(2, MetricKind::Weight, 71, "Mivel"), QStringLiteral("Apple Health")},
        {"today's steps counted to 17:05, Fitbit primary",
         value(0, MetricKind::Steps, 4000, "Apple Health"),
         QStringLiteral("Apple Health \u2014 Fitbit had nothing that day \u00B7 until 17:05")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sources::label(c.metric, store, kNow, QLocale(QLocale::English, QLocale::UnitedKingdom), HourCycle::TwentyFour), c.label)
            << c.what;
}

} // namespace
