// The health insights: the day table read from the store, when a refresh runs (the debounce,
// the stale check, one more run queued while one works, nothing after the shut-down), the
// warning notice through the real notice queue, and the lines built from the results.
#include "healthstore/healthinsights.h"

#include "app/settingsstore.h"
#include "healthstore/healthstore.h"
#include "healthqueue.h"
#include "proactive/notices.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace mivel;
using namespace mivel::health;

namespace {

QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute));
}

LifeFinding finding(const char *id, Confidence tier, std::optional<bool> good = true)
{
    LifeFinding f;
    f.id = QString::fromLatin1(id);
    f.title = QStringLiteral("Title ") + f.id;
    f.advice = QStringLiteral("Advice ") + f.id;
    f.basis = QStringLiteral("Basis ") + f.id;
    f.symbol = QStringLiteral("moon.fill");
    f.tier = tier;
    f.good = good;
    return f;
}

TEST(HealthDayTable, TheStoreDaysBecomeOneRowPerDayOldestFirst)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    HealthStore store(std::nullopt, nullptr, zone);
    const QDateTime now = local(3, 12, 21); // a Thursday
    const QDateTime today = now.date().startOfDay(zone);
    const QDateTime yesterday = today.addDays(-1);
    ASSERT_TRUE(store.change([&](HealthEdit &e) {
        Merged m = e.addMetrics({DailyMetric{today, MetricKind::Recovery, 64, QStringLiteral("WHOOP")},
                                 DailyMetric{yesterday, MetricKind::Sleep, 7.25, QStringLiteral("WHOOP")},
                                 DailyMetric{yesterday, MetricKind::RestingHR, 52, QStringLiteral("WHOOP")},
                                 DailyMetric{today.addDays(-200), MetricKind::Recovery, 10, QStringLiteral("WHOOP")}});
        m += e.mergeWorkouts({Workout{QStringLiteral("w1"), QStringLiteral("Run"), yesterday.addSecs(7 * 3600),
                                      yesterday.addSecs(7 * 3600 + 45 * 60), QStringLiteral("WHOOP"), {}, {}, {}, {}, {}, {}}});
        return m;
    }));
    ASSERT_TRUE(store.addLog(HealthLog{QUuid::createUuid(), QStringLiteral("caffeine"), 63, std::nullopt, today.addSecs(9 * 3600)}));
    ASSERT_TRUE(store.addLog(HealthLog{QUuid::createUuid(), QStringLiteral("caffeine"), 95, std::nullopt, today.addSecs(16 * 3600)}));

    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QList<LifeDay> table = buildDayTable(store, now, kInsightDays, {}, english);
    ASSERT_EQ(table.size(), kInsightDays);
    EXPECT_EQ(table.last().day, today);
    EXPECT_EQ(table.first().day, today.addDays(-(kInsightDays - 1)));
    const LifeDay &last = table.last();
    const LifeDay &before = table[table.size() - 2];
    EXPECT_EQ(last.values.at(DayFeature::Recovery), 64);
    EXPECT_EQ(last.values.at(DayFeature::LateCaffeine), 95) << "only what came from 14:00";
    EXPECT_EQ(last.values.at(DayFeature::TrainingMinutes), 0) << "a rest day after the first workout";
    EXPECT_EQ(before.values.at(DayFeature::Sleep), 7.25);
    EXPECT_EQ(before.values.at(DayFeature::RestingHR), 52);
    EXPECT_EQ(before.values.at(DayFeature::TrainingMinutes), 45);
    EXPECT_FALSE(before.values.contains(DayFeature::LateCaffeine)) << "no caffeine logged that day";
    EXPECT_FALSE(table[10].values.contains(DayFeature::TrainingMinutes)) << "before any workout";
    EXPECT_EQ(last.values.at(DayFeature::Weekend), 0);
    EXPECT_EQ(table[table.size() - 5].values.at(DayFeature::Weekend), 1) << "Sunday";

    const QList<ForecastDay> forecast = forecastDays(table);
    ASSERT_EQ(forecast.size(), table.size());
    EXPECT_EQ(forecast.last().values.at(DayInput::Recovery), 64);
    EXPECT_EQ(forecast.last().weekend, 0.0);
}

// Each daily metric lands in its own feature on its own day; a day without a reading keeps the
// feature out rather than 0.
TEST(HealthDayTable, EveryChosenMetricFillsItsFeatureAndAMissingDayStaysOut)
{
    struct Case {
        MetricKind kind;
        DayFeature feature;
        double value;
    };
    const Case cases[] = {
        {MetricKind::Recovery, DayFeature::Recovery, 61},
        {MetricKind::Hrv, DayFeature::Hrv, 48},
        {MetricKind::RestingHR, DayFeature::RestingHR, 53},
        {MetricKind::Sleep, DayFeature::Sleep, 7.5},
        {MetricKind::DeepSleep, DayFeature::DeepSleep, 1.25},
        {MetricKind::RemSleep, DayFeature::RemSleep, 1.75},
        {MetricKind::Bedtime, DayFeature::Bedtime, 23.5},
        {MetricKind::WristTemp, DayFeature::WristTemp, 0.4},
        {MetricKind::RespiratoryRate, DayFeature::RespiratoryRate, 15.2},
        {MetricKind::Steps, DayFeature::Steps, 9120},
        {MetricKind::Exercise, DayFeature::Exercise, 34},
        {MetricKind::Strain, DayFeature::Strain, 12.1},
        {MetricKind::Caffeine, DayFeature::Caffeine, 180},
        {MetricKind::Water, DayFeature::Water, 1750},
        {MetricKind::Mood, DayFeature::Mood, 4},
        {MetricKind::Mindful, DayFeature::Mindful, 12},
        {MetricKind::Weight, DayFeature::Weight, 71.3},
        {MetricKind::Glucose, DayFeature::Glucose, 5.4},
        {MetricKind::SleepEfficiency, DayFeature::SleepEfficiency, 91},
        {MetricKind::Wakeups, DayFeature::Wakeups, 3},
    };
    const QTimeZone zone("Asia/Tokyo");
    HealthStore store(std::nullopt, nullptr, zone);
    const QDateTime now(QDate(2026, 3, 12), QTime(21, 0), zone);
    const QDateTime today = now.date().startOfDay(zone);
    QList<DailyMetric> metrics;
    for (const Case &c : cases) {
        metrics.append(DailyMetric{today.addDays(-1), c.kind, c.value, QStringLiteral("Apple Health")});
        metrics.append(DailyMetric{today.addDays(-3), c.kind, c.value + 1, QStringLiteral("Apple Health")});
    }
    ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.addMetrics(metrics); }));

    const QList<LifeDay> table = buildDayTable(store, now, 10);
    ASSERT_EQ(table.size(), 10);
    const LifeDay &yesterday = table[8];
    const LifeDay &gap = table[7];
    const LifeDay &earlier = table[6];
    for (const Case &c : cases) {
        SCOPED_TRACE(featureName(c.feature).toStdString());
        ASSERT_TRUE(yesterday.values.contains(c.feature));
        EXPECT_EQ(yesterday.values.at(c.feature), c.value);
        ASSERT_TRUE(earlier.values.contains(c.feature));
        EXPECT_EQ(earlier.values.at(c.feature), c.value + 1);
        EXPECT_FALSE(gap.values.contains(c.feature)) << "no reading that day";
        EXPECT_FALSE(table.last().values.contains(c.feature)) << "no reading today";
    }
}

// Workouts: minutes and the hard mark on their day, 0 after an earlier workout, out before any
// (also when that earlier workout is older than the table); caffeine from 15:00 and its day both
// in the store's zone, not in UTC.
TEST(HealthDayTable, TrainingAndLateCaffeineFollowTheUsersDays)
{
    const QTimeZone zone("Asia/Tokyo");
    HealthStore store(std::nullopt, nullptr, zone);
    const QDateTime now(QDate(2026, 3, 12), QTime(21, 0), zone);
    const QDateTime today = now.date().startOfDay(zone);
    auto workout = [](const char *id, const char *sport, const QDateTime &start, int minutes,
                      std::optional<double> strain) {
        return Workout{QString::fromLatin1(id), QString::fromLatin1(sport), start, start.addSecs(minutes * 60),
                       QStringLiteral("WHOOP"), strain, {}, {}, {}, {}, {}};
    };
    ASSERT_TRUE(store.change([&](HealthEdit &e) {
        return e.mergeWorkouts({workout("old", "Run", today.addDays(-40).addSecs(8 * 3600), 30, 5),
                                workout("hard", "Run", today.addDays(-2).addSecs(7 * 3600), 40, 15.5),
                                workout("easy", "Walk", today.addDays(-2).addSecs(18 * 3600), 20, 3)});
    }));
    const QDateTime d1 = today.addDays(-1);
    // 14:59 and 15:00 on the user's clock; 00:10 of today in Tokyo is 15:10 UTC of yesterday.
    for (const auto &[at, mg] : {std::pair{d1.addSecs(14 * 3600 + 59 * 60), 80.0}, std::pair{d1.addSecs(15 * 3600), 60.0},
                                 std::pair{today.addSecs(10 * 60), 95.0}})
        ASSERT_TRUE(store.addLog(HealthLog{QUuid::createUuid(), QStringLiteral("caffeine"), mg, std::nullopt, at}));

    const QList<LifeDay> table = buildDayTable(store, now, 10);
    ASSERT_EQ(table.size(), 10);
    const LifeDay &twoAgo = table[7];
    EXPECT_EQ(twoAgo.values.at(DayFeature::TrainingMinutes), 60);
    EXPECT_EQ(twoAgo.values.at(DayFeature::HardTraining), 1);
    EXPECT_EQ(table[2].values.at(DayFeature::TrainingMinutes), 0) << "after the workout before the table";
    EXPECT_EQ(table[2].values.at(DayFeature::HardTraining), 0);
    EXPECT_EQ(table[8].values.at(DayFeature::LateCaffeine), 60) << "from 15:00 on the user's clock";
    EXPECT_EQ(table[9].values.at(DayFeature::LateCaffeine), 0) << "00:10 belongs to today and is early";

    HealthStore fresh(std::nullopt, nullptr, zone);
    ASSERT_TRUE(fresh.change([&](HealthEdit &e) { return e.mergeWorkouts({workout("w", "Yoga", today.addDays(-2).addSecs(9 * 3600), 30, {})}); }));
    const QList<LifeDay> second = buildDayTable(fresh, now, 10);
    EXPECT_FALSE(second[5].values.contains(DayFeature::TrainingMinutes)) << "before any workout";
    EXPECT_FALSE(second[5].values.contains(DayFeature::HardTraining));
    EXPECT_EQ(second[7].values.at(DayFeature::HardTraining), 0);
    EXPECT_EQ(second[8].values.at(DayFeature::TrainingMinutes), 0);
}

// Meals: totals on their day in the store's zone, the last one from 17:00 and whether it was from
// 21:00; a day of only early meals has totals but no last meal; a day without meals has none.
TEST(HealthDayTable, MealsGiveTheDaysFoodAndItsLastMeal)
{
    const QTimeZone zone("Asia/Tokyo");
    HealthStore store(std::nullopt, nullptr, zone);
    const QDateTime now(QDate(2026, 3, 12), QTime(21, 0), zone);
    const QDateTime today = now.date().startOfDay(zone);
    const QDateTime d1 = today.addDays(-1), d2 = today.addDays(-2);
    const QList<DayMeal> meals = {
        {d1.addSecs(8 * 3600), 400, 20, 5, 10},
        {d1.addSecs(21 * 3600 + 30 * 60), 700, 35, 6, 12},
        {d1.addSecs(18 * 3600), 100, 1, 0, 0},
        {today.addSecs(15 * 60), 250, 8, 1, 20}, // 15:15 UTC of yesterday, just after midnight here
        {d2.addSecs(12 * 3600), 600, 30, 0, 4},
        {d2.addSecs(20 * 3600 + 45 * 60), 300, 10, 2, 3},
    };
    DayExtras extras;
    extras.meals = [&] { return meals; };
    const QList<LifeDay> table = buildDayTable(store, now, 10, extras);
    const LifeDay &yesterday = table[8];
    EXPECT_EQ(yesterday.values.at(DayFeature::Calories), 1200);
    EXPECT_EQ(yesterday.values.at(DayFeature::Protein), 56);
    EXPECT_EQ(yesterday.values.at(DayFeature::Fiber), 11);
    EXPECT_EQ(yesterday.values.at(DayFeature::Sugar), 22);
    EXPECT_EQ(yesterday.values.at(DayFeature::LastMeal), 21.5);
    EXPECT_EQ(yesterday.values.at(DayFeature::LateMeal), 1);
    EXPECT_EQ(table[7].values.at(DayFeature::LastMeal), 20.75);
    EXPECT_EQ(table[7].values.at(DayFeature::LateMeal), 0);
    EXPECT_EQ(table[9].values.at(DayFeature::Calories), 250);
    EXPECT_FALSE(table[9].values.contains(DayFeature::LastMeal)) << "only an early meal today";
    EXPECT_FALSE(table[9].values.contains(DayFeature::LateMeal));
    for (DayFeature f : {DayFeature::Calories, DayFeature::Protein, DayFeature::Fiber, DayFeature::Sugar,
                         DayFeature::LastMeal, DayFeature::LateMeal})
        EXPECT_FALSE(table[6].values.contains(f)) << featureName(f).toStdString() << ": no meals that day";
}

// The screen memory's days: an hour of use at least gives focus, hours at the computer and the
// minutes from 23:00 to 04:00 (a night's use after midnight counts for the evening before);
// under an hour none of them. The late window is five hours long: on the night the clocks go
// forward it ends at 05:00.
TEST(HealthDayTable, ScreenUseNeedsAnHourAndTheLateWindowRunsFrom23To04)
{
    const QTimeZone zone("Europe/Berlin");
    HealthStore store(std::nullopt, nullptr, zone);
    const QDateTime now(QDate(2026, 3, 31), QTime(12, 0), zone);
    auto at = [&](int month, int day, int hour, int minute = 0) { return QDateTime(QDate(2026, month, day), QTime(hour, minute), zone); };
    const QList<TimeSpan> sessions = {
        {at(3, 27, 22, 30), at(3, 27, 23, 30)}, // 30 minutes of the 27th's late window
        {at(3, 28, 3), at(3, 28, 5)},           // the 27th's too: 60 minutes until 04:00
        {at(3, 28, 23, 50), at(3, 29, 0, 10)},  // the 28th, the night the clocks go forward
        {at(3, 29, 4, 30), at(3, 29, 5)},       // still the 28th's: its window ends at 05:00
        {at(3, 30, 4, 30), at(3, 30, 5)},       // after 04:00: nobody's late use
        {at(3, 26, 23, 30), at(3, 27, 0, 30)},  // a day with under an hour of use
    };
    DayExtras extras;
    extras.screen = [&](const QDateTime &from, const QDateTime &) -> std::optional<ScreenDay> {
        const QDate date = from.toTimeZone(zone).date();
        if (date == QDate(2026, 3, 26))
            return ScreenDay{3599, 1000};
        if (date == QDate(2026, 3, 25))
            return std::nullopt; // the memory couldn't be read
        return ScreenDay{3600, 1800};
    };
    extras.sessions = [&](const QDateTime &from, const QDateTime &to) {
        QList<TimeSpan> overlapping;
        for (const TimeSpan &s : sessions)
            if (s.end > from && s.start < to)
                overlapping.append(s);
        return overlapping;
    };
    const QList<LifeDay> table = buildDayTable(store, now, 10, extras);
    auto row = [&](int day) -> const LifeDay & {
        for (const LifeDay &d : table)
            if (d.day.date() == QDate(2026, 3, day))
                return d;
        throw std::runtime_error("no row");
    };
    EXPECT_EQ(row(27).values.at(DayFeature::LateScreen), 90);
    EXPECT_EQ(row(27).values.at(DayFeature::Focus), 0.5);
    EXPECT_EQ(row(27).values.at(DayFeature::MacHours), 1);
    EXPECT_EQ(row(28).values.at(DayFeature::LateScreen), 50) << "23:00 to 05:00 summer time is five hours";
    EXPECT_EQ(row(29).values.at(DayFeature::LateScreen), 0);
    for (int day : {25, 26})
        for (DayFeature f : {DayFeature::Focus, DayFeature::MacHours, DayFeature::LateScreen})
            EXPECT_FALSE(row(day).values.contains(f)) << day << " " << featureName(f).toStdString();
}

// Meetings: hours of those that start on the day (one across midnight counts where it starts),
// lateMeetings for an end after 19:00 (at 19:00 is not); without any meeting in the window both
// stay out on every day, as no calendar access does.
TEST(HealthDayTable, MeetingsCountWhereTheyStartAndAnEmptyCalendarIsNoData)
{
    const QTimeZone zone("Europe/Berlin");
    HealthStore store(std::nullopt, nullptr, zone);
    const QDateTime now(QDate(2026, 3, 12), QTime(12, 0), zone);
    auto at = [&](int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute), zone); };
    QList<TimeSpan> meetings = {
        {at(10, 23, 30), at(11, 0, 30)},
        {at(10, 9), at(10, 10, 30)},
        {at(11, 18), at(11, 19)},
        {at(9, 18, 30), at(9, 19, 15)},
    };
    DayExtras extras;
    QDateTime askedFrom;
    extras.meetings = [&](const QDateTime &from, const QDateTime &) {
        askedFrom = from;
        return meetings;
    };
    QList<LifeDay> table = buildDayTable(store, now, 5, extras);
    EXPECT_EQ(askedFrom, at(8, 0));
    EXPECT_EQ(table[2].values.at(DayFeature::Meetings), 2.5);
    EXPECT_EQ(table[2].values.at(DayFeature::LateMeetings), 1);
    EXPECT_EQ(table[3].values.at(DayFeature::Meetings), 1);
    EXPECT_EQ(table[3].values.at(DayFeature::LateMeetings), 0) << "an end at 19:00 isn't late";
    EXPECT_EQ(table[1].values.at(DayFeature::Meetings), 0.75);
    EXPECT_EQ(table[1].values.at(DayFeature::LateMeetings), 1);
    EXPECT_EQ(table[0].values.at(DayFeature::Meetings), 0);
    EXPECT_EQ(table[0].values.at(DayFeature::LateMeetings), 0);

    meetings.clear();
    table = buildDayTable(store, now, 5, extras);
    for (const LifeDay &day : table) {
        EXPECT_FALSE(day.values.contains(DayFeature::Meetings));
        EXPECT_FALSE(day.values.contains(DayFeature::LateMeetings));
    }
}

TEST(HealthDayTable, OnlyTimedBusyEventsOfTenMinutesToFiveHoursAreMeetings)
{
    const QDateTime start(QDate(2026, 3, 10), QTime(9, 0), QTimeZone("Europe/Berlin"));
    struct Case {
        const char *what;
        qint64 seconds;
        bool allDay, free;
        const char *url;
        bool meeting;
    } cases[] = {
        {"nine minutes", 540, false, false, "", false},
        {"ten minutes", 600, false, false, "", true},
        {"five hours", 18000, false, false, "https://meet.example/abc", true},
        {"over five hours", 18001, false, false, "", false},
        {"all day", 3600, true, false, "", false},
        {"shown as free", 3600, false, true, "", false},
        {"Mivel's own session", 3600, false, false, "mivel://train/walk", false},
        {"Mivel's own, upper case", 3600, false, false, "MIVEL://train/walk", false},
    };
    for (const Case &c : cases) {
        CalendarEvent event;
        event.start = start;
        event.end = start.addSecs(c.seconds);
        event.allDay = c.allDay;
        event.free = c.free;
        event.url = QString::fromLatin1(c.url);
        EXPECT_EQ(isMeeting(event), c.meeting) << c.what;
    }
}

// Glucose spread from 12 readings of a day on (sample deviation); 11 readings leave it out.
TEST(HealthDayTable, GlucoseSpreadNeedsTwelveReadings)
{
    const QTimeZone zone("Asia/Tokyo");
    HealthStore store(std::nullopt, nullptr, zone);
    const QDateTime now(QDate(2026, 3, 12), QTime(21, 0), zone);
    const QDateTime today = now.date().startOfDay(zone);
    AppleBatch batch;
    for (int i = 0; i < 12; ++i)
        batch.readings.append(HealthReading{QStringLiteral("glucose"), today.addDays(-1).addSecs(3600 + i * 60), i % 2 ? 6.0 : 4.0, {}, QStringLiteral("Apple Health")});
    for (int i = 0; i < 11; ++i)
        batch.readings.append(HealthReading{QStringLiteral("glucose"), today.addDays(-2).addSecs(3600 + i * 60), i % 2 ? 6.0 : 4.0, {}, QStringLiteral("Apple Health")});
    ASSERT_TRUE(store.change([&](HealthEdit &e) { return e.importAppleHealth(batch, now); }));
    const QList<LifeDay> table = buildDayTable(store, now, 10);
    ASSERT_TRUE(table[8].values.contains(DayFeature::GlucoseSpread));
    EXPECT_NEAR(table[8].values.at(DayFeature::GlucoseSpread), std::sqrt(12.0 / 11.0), 1e-9);
    EXPECT_FALSE(table[7].values.contains(DayFeature::GlucoseSpread)) << "11 readings";
}

class HealthInsightsTest : public ::testing::Test
{
protected:
    HealthInsightsTest()
        : settings(folder.path(), QStringLiteral("test"))
        , notices(settings, [this](const Notice &n, const Notices::Shown &told) {
            sent.append(n);
            told(true);
        })
    {
    }

    HealthInsights::Services services()
    {
        HealthInsights::Services s;
        s.settings = &settings;
        s.clock = [this] { return clock; };
        s.days = [this](const QDateTime &) {
            ++runs;
            if (hold)
                gate.acquire();
            return QList<LifeDay>{};
        };
        s.engines.warning = [this](const QList<LifeDay> &) { return warning; };
        s.engines.findings = [this](const QList<LifeDay> &, double) { return findings; };
        s.post = [this](const HealthQueueNotice &told, const QDateTime &now) {
            return mivel::healthtest::postToQueue(notices, told, now);
        };
        s.told = [this](const QString &key) { return notices.told(key); };
        s.markShown = [this](const QStringList &ids, const QDateTime &) { shown << ids; };
        return s;
    }

    static void waitFor(HealthInsights &insights, int refreshes)
    {
        QSignalSpy spy(&insights, &HealthInsights::refreshed);
        while (spy.size() < refreshes)
            ASSERT_TRUE(spy.wait(5000));
    }

    QTemporaryDir folder;
    SettingsStore settings;
    QList<Notice> sent;
    Notices notices;
    QDateTime clock = local(6, 3, 10);
    std::atomic_int runs{0};
    std::atomic_bool hold{false};
    QSemaphore gate;
    std::optional<EarlyWarningResult> warning;
    QList<LifeFinding> findings;
    QStringList shown;
};

TEST_F(HealthInsightsTest, ChangesWaitTenMinutesAfterARefreshAndEightSecondsOtherwise)
{
    HealthInsights insights(services());
    insights.scheduleRefresh();
    EXPECT_EQ(insights.pendingDelaySeconds(), 8);
    insights.scheduleRefresh(); // a later change replaces the wait
    EXPECT_EQ(insights.pendingDelaySeconds(), 8);

    insights.refreshIfStale(clock, 0);
    waitFor(insights, 1);
    EXPECT_EQ(insights.updated(), clock);
    clock = clock.addSecs(100);
    insights.scheduleRefresh();
    EXPECT_EQ(insights.pendingDelaySeconds(), 500);
    clock = clock.addSecs(1100); // 20 minutes after the refresh
    insights.scheduleRefresh();
    EXPECT_EQ(insights.pendingDelaySeconds(), 8);
    insights.shutDown();
    EXPECT_FALSE(insights.pendingDelaySeconds()) << "the shut-down stops the waiting refresh";
}

// A change of many days at once (an import) doesn't wait for the last refresh to be ten minutes old.
TEST_F(HealthInsightsTest, AnImportRefreshesAtOnceAfterARecentRefresh)
{
    HealthInsights insights(services());
    insights.refreshIfStale(clock, 0);
    waitFor(insights, 1);
    clock = clock.addSecs(60);
    insights.scheduleRefresh(); // the store's own change hook, heard first
    EXPECT_EQ(insights.pendingDelaySeconds(), 540);
    insights.scheduleRefresh(HealthInsights::Change::Many);
    EXPECT_FALSE(insights.pendingDelaySeconds()) << "nothing left waiting";
    waitFor(insights, 1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(insights.updated(), clock);
    insights.shutDown();
}

// The wall clock set back before the last refresh: a change of the store still refreshes.
TEST_F(HealthInsightsTest, AChangeRefreshesAfterTheClockWentBack)
{
    HealthInsights insights(services());
    insights.refreshIfStale(clock, 0);
    waitFor(insights, 1);
    EXPECT_EQ(runs, 1);
    clock = clock.addSecs(-3600);
    insights.scheduleRefresh();
    EXPECT_EQ(insights.pendingDelaySeconds(), 8);
    QSignalSpy spy(&insights, &HealthInsights::refreshed);
    ASSERT_TRUE(spy.wait(15000));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(insights.updated(), clock);
    // asked with an age of 0 it always runs
    insights.refreshIfStale(clock.addSecs(-60), 0);
    waitFor(insights, 1);
    EXPECT_EQ(runs, 3);
}

TEST_F(HealthInsightsTest, AStaleCheckRefreshesOnlyValuesOlderThanAsked)
{
    HealthInsights insights(services());
    insights.refreshIfStale(clock, HealthInsights::kStaleSeconds);
    waitFor(insights, 1);
    EXPECT_EQ(runs, 1) << "never refreshed: always stale";
    insights.refreshIfStale(clock.addSecs(2 * 3600), HealthInsights::kStaleSeconds);
    QCoreApplication::processEvents();
    EXPECT_FALSE(insights.working());
    EXPECT_EQ(runs, 1);
    insights.refreshIfStale(clock.addSecs(4 * 3600), HealthInsights::kStaleSeconds);
    waitFor(insights, 1);
    EXPECT_EQ(runs, 2);
}

TEST_F(HealthInsightsTest, RequestsDuringARefreshQueueExactlyOneMore)
{
    HealthInsights insights(services());
    hold = true;
    QSignalSpy refreshed(&insights, &HealthInsights::refreshed);
    insights.refreshIfStale(clock, 0);
    EXPECT_TRUE(insights.working());
    insights.refreshIfStale(clock, 0);
    insights.refreshIfStale(clock, 0);
    EXPECT_TRUE(insights.again());
    gate.release(2);
    while (refreshed.size() < 2)
        ASSERT_TRUE(refreshed.wait(5000));
    EXPECT_FALSE(refreshed.wait(300)) << "no third run";
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(insights.working());
    EXPECT_FALSE(insights.again());
}

TEST_F(HealthInsightsTest, TheShutDownWaitsForTheWorkerAndAppliesNothing)
{
    HealthInsights insights(services());
    hold = true;
    findings = {finding("a", Confidence::High)};
    insights.refreshIfStale(clock, 0);
    while (runs == 0)
        std::this_thread::yield();
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.release();
    });
    insights.shutDown();
    release.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(insights.updated().isValid());
    EXPECT_TRUE(insights.findings().isEmpty());
    insights.refreshIfStale(clock, 0);
    EXPECT_EQ(runs, 1) << "nothing starts after the shut-down";
}

TEST_F(HealthInsightsTest, ANewWarningIsToldOnceADay)
{
    HealthInsights insights(services());
    warning = EarlyWarningResult{{QStringLiteral("HRV 18% below"), QStringLiteral("Resting HR +6")},
                                 QStringLiteral("Your body may be fighting something"),
                                 QStringLiteral("Two signs against your last month."),
                                 0.8};
    insights.refreshIfStale(clock, 0);
    waitFor(insights, 1);
    ASSERT_EQ(sent.size(), 1);
    const qint64 day = clock.date().startOfDay().toSecsSinceEpoch();
    EXPECT_EQ(sent[0].key, QStringLiteral("health:warning:") + QString::number(day));
    EXPECT_EQ(sent[0].title, warning->title);
    EXPECT_EQ(sent[0].validUntil, clock.date().addDays(1).startOfDay());
    EXPECT_EQ(settings.object(QLatin1String(HealthInsights::kWarningToldKey))->toLongLong(), day);

    clock = clock.addSecs(3600);
    insights.refreshIfStale(clock, 0); // still there: nothing new
    waitFor(insights, 1);
    const std::optional<EarlyWarningResult> kept = warning;
    warning.reset();
    clock = clock.addSecs(3600);
    insights.refreshIfStale(clock, 0);
    waitFor(insights, 1);
    EXPECT_FALSE(insights.warningResult());
    warning = kept; // gone and back the same day
    clock = clock.addSecs(3600);
    insights.refreshIfStale(clock, 0);
    waitFor(insights, 1);
    EXPECT_EQ(sent.size(), 1);

    // The next day it may be told again; a held one (at night) leaves the day unmarked.
    warning.reset();
    clock = local(6, 4, 22, 30);
    insights.refreshIfStale(clock, 0);
    waitFor(insights, 1);
    warning = kept;
    insights.refreshIfStale(clock.addSecs(60), 0);
    waitFor(insights, 1);
    EXPECT_EQ(sent.size(), 1) << "held for the morning";
    EXPECT_EQ(settings.object(QLatin1String(HealthInsights::kWarningToldKey))->toLongLong(), day);
}

TEST_F(HealthInsightsTest, TheBriefRotatesTheSureFindingsByDay)
{
    HealthInsights insights(services());
    findings = {finding("a", Confidence::High), finding("low", Confidence::Low), finding("b", Confidence::High),
                finding("m", Confidence::Medium), finding("c", Confidence::High, false)};
    insights.refreshIfStale(clock, 0);
    waitFor(insights, 1);
    EXPECT_EQ(shown, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(insights.mediumConfidenceFindings().size(), 1);
    EXPECT_EQ(insights.maybeFindingsList().size(), 1);

    QStringList titles;
    for (int i = 0; i < 3; ++i)
        titles << insights.briefNote(clock)->title;
    EXPECT_EQ(titles, (QStringList{"Title a", "Title b", "Title c"}));
    const std::optional<HealthNote> bad = insights.briefNote(clock.addDays(1));
    EXPECT_EQ(bad->title, QStringLiteral("Title a")) << "a new day starts from the first again";
    settings.setValue(QLatin1String(HealthInsights::kBriefShownKey), QStringLiteral("broken"));
    EXPECT_EQ(insights.briefNote(clock)->title, QStringLiteral("Title a"));

    // c is bad for the user: its advice in orange; a neutral one shows its basis in green.
    InsightResults results;
    results.findings = {finding("c", Confidence::High, false)};
    insights.apply(results, clock);
    const std::optional<HealthNote> advice = insights.briefNote(clock);
    EXPECT_EQ(advice->detail, QStringLiteral("Advice c"));
    EXPECT_EQ(advice->tint, QStringLiteral("#F97316"));
    results.findings = {finding("n", Confidence::High, std::nullopt)};
    insights.apply(results, clock);
    EXPECT_EQ(insights.briefNote(clock)->detail, QStringLiteral("Basis n"));
    EXPECT_EQ(insights.briefNote(clock)->tint, QStringLiteral("#22C55E"));

    results.warning = EarlyWarningResult{{}, QStringLiteral("Heads up"), QStringLiteral("d"), 1};
    insights.apply(results, clock);
    EXPECT_EQ(insights.briefNote(clock)->detail, QStringLiteral(" — against your last month."));
    results.warning->signs = {QStringLiteral("one"), QStringLiteral("two")};
    insights.apply(results, clock);
    EXPECT_EQ(insights.briefNote(clock)->detail, QStringLiteral("one · two — against your last month."));
}

TEST_F(HealthInsightsTest, TomorrowsLineAndThePhoneList)
{
    HealthInsights insights(services());
    EXPECT_FALSE(insights.tomorrowNote());
    struct Case {
        int value;
        QStringList tips;
        QStringList drivers;
        const char *detail;
        const char *tint;
    };
    const std::vector<Case> cases{
        {66, {}, {QStringLiteral("HRV above your usual (+4)")}, "HRV above your usual (+4).", "#F97316"},
        {67, {QStringLiteral("Off the computer by 11")}, {QStringLiteral("d")}, "Off the computer by 11.", "#22C55E"},
        {34, {}, {}, "A usual morning ahead.", "#F97316"},
        {33, {}, {}, "A usual morning ahead.", "#EF4444"},
    };
    for (const Case &c : cases) {
        InsightResults results;
        results.forecast = RecoveryForecast::Result{c.value, 5, c.drivers, c.tips, QStringLiteral("basis")};
        insights.apply(results, clock);
        const std::optional<HealthNote> note = insights.tomorrowNote();
        ASSERT_TRUE(note);
        EXPECT_EQ(note->title, QStringLiteral("Tomorrow's recovery: about ") + QString::number(c.value));
        EXPECT_EQ(note->detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(note->tint, QString::fromLatin1(c.tint)) << c.value;
    }

    InsightResults results;
    results.warning = EarlyWarningResult{{}, QStringLiteral("Heads up"), QStringLiteral("detail"), 1};
    for (int i = 0; i < 7; ++i)
        results.findings << finding(QByteArray::number(i).constData(), Confidence::High,
                                    i == 0 ? std::optional<bool>() : std::optional<bool>(i % 2 == 0));
    insights.apply(results, clock);
    const QList<InsightItem> phone = insights.phoneInsights();
    ASSERT_EQ(phone.size(), 6);
    EXPECT_EQ(phone[0].id, QStringLiteral("warning"));
    EXPECT_EQ(phone[0].basis, QStringLiteral("Against your last month"));
    EXPECT_EQ(phone[1].tint, QStringLiteral("#8B5CF6"));
    EXPECT_EQ(phone[2].tint, QStringLiteral("#F97316"));
    EXPECT_EQ(phone[3].tint, QStringLiteral("#22C55E"));
    EXPECT_EQ(phone[5].id, QStringLiteral("4"));
    EXPECT_EQ(phone[1].detail, QStringLiteral("Advice 0"));
}

TEST_F(HealthInsightsTest, ObserversHearOnlyOfValuesThatChanged)
{
    HealthInsights insights(services());
    QSignalSpy findingsSpy(&insights, &HealthInsights::findingsChanged);
    QSignalSpy warningSpy(&insights, &HealthInsights::warningChanged);
    InsightResults results;
    results.findings = {finding("a", Confidence::High)};
    insights.apply(results, clock);
    insights.apply(results, clock);
    EXPECT_EQ(findingsSpy.size(), 1);
    EXPECT_EQ(warningSpy.size(), 0);
}

TEST_F(HealthInsightsTest, TheStandardForecastSaysWhyThereIsNoneOnAShortHistory)
{
    HealthInsights::Services s = services();
    s.engines = HealthInsights::standardEngines();
    s.days = [](const QDateTime &) {
        QList<LifeDay> days;
        for (int i = 0; i < 10; ++i)
            days.append(LifeDay{QDate(2026, 5, 1).addDays(i).startOfDay(), {{DayFeature::Recovery, 50.0 + i}}});
        return days;
    };
    HealthInsights insights(std::move(s));
    QSignalSpy forecastSpy(&insights, &HealthInsights::forecastChanged);
    insights.refreshIfStale(clock, 0);
    waitFor(insights, 1);
    EXPECT_FALSE(insights.forecastResult());
    EXPECT_FALSE(insights.noForecast().isEmpty());
    EXPECT_EQ(insights.days().size(), 10);
    EXPECT_GE(forecastSpy.size(), 1) << "the reason is news to the page";
}

} // namespace
