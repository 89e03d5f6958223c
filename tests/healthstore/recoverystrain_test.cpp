// Recovery and strain estimated from the phone's health data: the score's terms against 30
// mornings before, the strain curve, the nights by the day they end, and the fill into a real
// health store (WHOOP's days left alone, one value per day and kind however often a day is
// estimated, only the phone's records read, days counted on the calendar across a clock change).
#include "healthstore/recoverystrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::day::estimates;
using health::MetricKind;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

// Eight mornings whose `pick` alternates mean − a and mean + a: that mean, and a sample
// deviation of a·√(8/7).
constexpr int kHistory = 8;
double spread(double a)
{
    return a * std::sqrt(double(kHistory) / double(kHistory - 1));
}
template <typename Set>
QList<Morning> history(Set set)
{
    QList<Morning> out(kHistory);
    for (int i = 0; i < kHistory; ++i)
        set(out[i], i % 2 == 0 ? -1.0 : 1.0);
    return out;
}

// Every signal at its history's mean: resting 60 ± 5, sleep 7.5 ± 0.5, breathing 15 ± 1,
// wrist 0 ± 0.2, HRV e^(ln 50 ± 0.2).
QList<Morning> usualHistory()
{
    return history([](Morning &m, double sign) {
        m.hrv = std::exp(std::log(50.0) + sign * 0.2);
        m.restingHR = 60 + sign * 5;
        m.sleep = 7.5 + sign * 0.5;
        m.breathing = 15 + sign * 1;
        m.wristTemp = sign * 0.2;
    });
}
Morning usualMorning()
{
    return Morning{50.0, 60.0, 7.5, 15.0, 0.0};
}

TEST(RecoveryEstimate, EachTermMovesTheScoreAsItsDistanceFromTheUsual)
{
    const struct {
        const char *name;
        std::function<void(Morning &)> today;
        std::optional<double> expected;
    } cases[] = {
        {"everything usual", [](Morning &) {}, 58.0},
        {"HRV one deviation above", [](Morning &m) { m.hrv = std::exp(std::log(50.0) + spread(0.2)); }, 72.0},
        {"HRV three and more above: capped", [](Morning &m) { m.hrv = std::exp(std::log(50.0) + 5 * spread(0.2)); }, 99.0},
        // Below −3 deviations the score is 16 before the other terms.
        {"HRV far below", [](Morning &m) { m.hrv = std::exp(std::log(50.0) - 4 * spread(0.2)); }, 16.0},
        {"sleep half the usual", [](Morning &m) { m.sleep = 3.75; }, 38.0},
        {"sleep under half the usual", [](Morning &m) { m.sleep = 3.0; }, 38.0},
        {"9 h against 7.5", [](Morning &m) { m.sleep = 9.0; }, 66.0},
        {"10 h: the gain capped", [](Morning &m) { m.sleep = 10.0; }, 68.0},
        {"wrist 0.8 above", [](Morning &m) { m.wristTemp = 0.8; }, 48.0},
        {"breathing two deviations above", [](Morning &m) { m.breathing = 15 + 2 * spread(1); }, 52.0},
        {"a missing signal drops only its term", [](Morning &m) { m.sleep.reset(); m.breathing.reset(); }, 58.0},
        {"HRV that isn't a number: resting heart rate alone",
         [](Morning &m) { m.hrv = std::numeric_limits<double>::quiet_NaN(); }, 58.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Morning today = usualMorning();
        c.today(today);
        EXPECT_EQ(recovery(today, usualHistory()), c.expected);
    }
}

TEST(RecoveryEstimate, NeedsSevenEarlierHeartRateVariabilitiesOrRestingRates)
{
    // Resting heart rate two deviations above, no HRV: 58 − 18.
    QList<Morning> restingOnly = history([](Morning &m, double sign) { m.restingHR = 60 + sign * 5; });
    EXPECT_EQ(recovery(Morning{std::nullopt, 60 + 2 * spread(5), {}, {}, {}}, restingOnly), 40.0);

    // Six earlier HRV values and no resting heart rate: none.
    QList<Morning> six = history([](Morning &m, double sign) { m.hrv = 50 + sign; });
    six[0].hrv.reset();
    six[1].hrv = 0; // not above 0: not counted
    EXPECT_EQ(recovery(Morning{50.0, {}, 7.5, {}, {}}, six), std::nullopt);
    six[1].hrv = 51;
    EXPECT_TRUE(recovery(Morning{50.0, {}, 7.5, {}, {}}, six));

    // Sleep without seven earlier nights compares with 7.5 h, whatever the few nights said.
    QList<Morning> shortSleeps = history([](Morning &m, double sign) { m.restingHR = 60 + sign * 5; });
    for (int i = 0; i < 6; ++i)
        shortSleeps[i].sleep = 5.0;
    EXPECT_EQ(recovery(Morning{{}, 60.0, 9.0, {}, {}}, shortSleeps), 66.0);
    // With seven, the usual is their mean held to 6.5…9 h: 5 h reads as 6.5.
    shortSleeps[6].sleep = 5.0;
    EXPECT_EQ(recovery(Morning{{}, 60.0, 6.5, {}, {}}, shortSleeps), 58.0);
}

TEST(StrainEstimate, LoadFromZonesAndTheEnergyOutsideWorkouts)
{
    auto workout = [](std::optional<QList<double>> zones, std::optional<double> calories) {
        health::Workout w;
        w.source = QString::fromLatin1(health::kAppleHealth);
        w.zones = std::move(zones);
        w.calories = calories;
        return w;
    };
    const struct {
        const char *name;
        QList<health::Workout> workouts;
        std::optional<double> energy;
        std::optional<double> expected;
    } cases[] = {
        {"400 of active energy: load 50", {}, 400.0, 5.1},
        {"30 minutes in the third zone: load 90", {workout(QList<double>{0, 0, 30}, {})}, std::nullopt, 8.3},
        {"load 180", {workout(QList<double>{180}, {})}, std::nullopt, 13.3},
        {"load 360, entries past the fifth ignored", {workout(QList<double>{0, 0, 0, 0, 72, 1000}, {})}, std::nullopt, 18.2},
        {"the workouts burnt more than the day: nothing for energy",
         {workout(QList<double>{180}, 500.0), workout(std::nullopt, 200.0)}, 600.0, 13.3},
        {"energy less the workouts' calories", {workout(QList<double>{90}, 100.0)}, 820.0, 13.3},
        {"no zones and no energy: none", {workout(std::nullopt, 300.0)}, std::nullopt, std::nullopt},
        {"no zones, no workouts, no energy: none", {}, std::nullopt, std::nullopt},
        {"energy 0: no strain", {}, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strain(c.workouts, c.energy), c.expected);
    }
}

// ---- the fill into a health store ----

class FillEstimates : public ::testing::Test
{
protected:
    health::HealthStore store{std::nullopt, nullptr, kBerlin};

    static QDateTime at(QDate day, int hour = 8) { return QDateTime(day, QTime(hour, 0), kBerlin); }

    // Thirty mornings of the phone's data before `day` (resting 60 ± 5, sleep 7.5 ± 0.5), each
    // counted on the calendar; and `day` itself as given.
    void seed(QDate day, double restingToday, const QString &source = QString::fromLatin1(health::kAppleHealth))
    {
        QList<health::DailyMetric> metrics;
        for (int k = 1; k <= kHistoryDays; ++k) {
            const double sign = k % 2 == 0 ? -1 : 1;
            metrics << health::DailyMetric{at(day.addDays(-k)), MetricKind::RestingHR, 60 + sign * 5, source}
                    << health::DailyMetric{at(day.addDays(-k)), MetricKind::Sleep, 7.5 + sign * 0.5, source};
        }
        metrics << health::DailyMetric{at(day), MetricKind::RestingHR, restingToday, source};
        add(metrics);
    }
    void add(const QList<health::DailyMetric> &metrics)
    {
        ASSERT_TRUE(store.change([&](health::HealthEdit &e) { return e.addMetrics(metrics); }));
    }

    [[nodiscard]] QList<health::DailyMetric> estimates() const
    {
        QList<health::DailyMetric> out;
        for (const health::DailyMetric &m : store.data().metrics)
            if (m.source == QLatin1String(health::kMivel))
                out << m;
        return out;
    }
    [[nodiscard]] std::optional<double> estimated(QDate day, MetricKind kind) const
    {
        for (const health::DailyMetric &m : estimates())
            if (m.kind == kind && m.day == day.startOfDay(kBerlin))
                return m.value;
        return std::nullopt;
    }
};

TEST_F(FillEstimates, NoDaysChangesNothing)
{
    seed(QDate(2026, 3, 10), 60);
    const qint64 version = store.version();
    ASSERT_TRUE(fill({}, store));
    EXPECT_EQ(store.version(), version);
    EXPECT_TRUE(estimates().isEmpty());
}

TEST_F(FillEstimates, ReadsThirtyCalendarDaysAcrossTheClockChange)
{
    // 30 March 2026 follows the change to summer time: a day counted as 86,400 seconds would
    // miss every morning before it, and the score would fall back to none.
    const QDate day(2026, 3, 30);
    // Two deviations above the 30 mornings before (55 and 65 in turn: a deviation of 5·√(30/29)).
    seed(day, 60 + 2 * 5 * std::sqrt(30.0 / 29.0));
    ASSERT_TRUE(fill({at(day, 15)}, store));
    EXPECT_EQ(estimated(day, MetricKind::Recovery), 40.0);
    EXPECT_EQ(estimated(day, MetricKind::Strain), std::nullopt); // no workout, no energy
}

TEST_F(FillEstimates, LeavesWhoopsDaysAloneAndKeepsOneValueADay)
{
    const QDate day(2026, 3, 10);
    seed(day, 60);
    add({{at(day), MetricKind::ActiveEnergy, 400, QString::fromLatin1(health::kAppleHealth)},
         {at(day), MetricKind::Recovery, 81, QString::fromLatin1(health::kWhoop)}});
    ASSERT_TRUE(fill({at(day), at(day, 20)}, store));
    EXPECT_EQ(estimated(day, MetricKind::Recovery), std::nullopt);
    EXPECT_EQ(estimated(day, MetricKind::Strain), 5.1);

    // A later import brings more energy: the day is estimated again and its value replaced.
    add({{at(day), MetricKind::ActiveEnergy, 1440, QString::fromLatin1(health::kAppleHealth)}});
    ASSERT_TRUE(fill({at(day)}, store));
    ASSERT_TRUE(fill({at(day)}, store));
    EXPECT_EQ(estimates().size(), 1);
    EXPECT_EQ(estimated(day, MetricKind::Strain), 13.3); // load 180
}

TEST_F(FillEstimates, ReadsOnlyThePhonesRecordsWithTheNightsHeartRateVariability)
{
    const QDate day(2026, 3, 10);
    // Another source's history and workouts give nothing, even as the only ones.
    seed(day, 60, QStringLiteral("Fitbit"));
    health::Workout other;
    other.id = QStringLiteral("w1");
    other.source = QStringLiteral("Fitbit");
    other.start = at(day, 18);
    other.end = other.start.addSecs(3600);
    other.zones = QList<double>{0, 0, 30};
    ASSERT_TRUE(store.importWorkouts({other}));
    ASSERT_TRUE(fill({at(day)}, store));
    EXPECT_TRUE(estimates().isEmpty());

    // The phone's: HRV history e^(ln 50 ± 0.2) in the nights, today's far above.
    QList<health::SleepNight> nights;
    for (int k = 0; k <= kHistoryDays; ++k) {
        health::SleepNight n;
        n.start = at(day.addDays(-k), 0).addSecs(-3600);
        n.end = at(day.addDays(-k), 7);
        n.asleep = 7;
        n.source = QString::fromLatin1(health::kAppleHealth);
        n.hrv = std::exp(std::log(50.0) + (k % 2 == 0 ? -0.2 : 0.2));
        nights << n;
    }
    nights[0].hrv = std::exp(std::log(50.0) + 4 * spread(0.2)); // today: capped at 99
    ASSERT_TRUE(store.change([&](health::HealthEdit &e) {
        return e.importAppleHealth(health::AppleBatch{{}, nights, std::nullopt, {}}, at(day, 20));
    }));
    ASSERT_TRUE(fill({at(day)}, store));
    EXPECT_EQ(estimated(day, MetricKind::Recovery), 99.0);
}

TEST(NightsByWakeDay, TheLongerNightStaysAndTheEarlierOnATie)
{
    auto night = [](int endHour, double asleep, double hrv) {
        health::SleepNight n;
        n.end = QDateTime(QDate(2026, 3, 10), QTime(endHour, 0), kBerlin);
        n.start = n.end.addSecs(-3600);
        n.asleep = asleep;
        n.hrv = hrv;
        return n;
    };
    const qint64 key = QDate(2026, 3, 10).startOfDay(kBerlin).toSecsSinceEpoch();
    EXPECT_EQ(nightsByWakeDay({night(6, 7, 40), night(14, 1, 90)}, kBerlin).value(key).hrv, 40.0);
    EXPECT_EQ(nightsByWakeDay({night(6, 7, 40), night(14, 7, 90)}, kBerlin).value(key).hrv, 40.0);
    EXPECT_EQ(nightsByWakeDay({night(6, 1, 40), night(14, 7, 90)}, kBerlin).value(key).hrv, 90.0);
    // A night ending at 00:30 belongs to the day it ends on.
    health::SleepNight late = night(0, 2, 10);
    late.end = QDateTime(QDate(2026, 3, 11), QTime(0, 30), kBerlin);
    EXPECT_TRUE(nightsByWakeDay({late}, kBerlin).contains(QDate(2026, 3, 11).startOfDay(kBerlin).toSecsSinceEpoch()));
}

} // namespace
