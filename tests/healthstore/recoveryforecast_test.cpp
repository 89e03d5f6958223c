// Tomorrow's recovery learned from a made-up but lawful history: recovery follows yesterday's
// HRV and late dinner (and, where asked, steps and the weekend), with a little noise; late
// coffee never moves and late screen time has no effect.
#include "healthstore/recoveryforecast.h"

#include "app/statistics.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <limits>

using namespace mivel;
using namespace mivel::health;
namespace RF = mivel::health::RecoveryForecast;

namespace {

const QDate kFriday(2026, 3, 6);

struct History {
    int days = 60;
    QDate last = kFriday;
    double weekendEffect = 0;                 // added to a weekend day's recovery
    std::function<bool(int)> stepsOn{};       // which days have a step count (none when empty)
    int withoutRecovery = -1;                 // a day left without a recovery score
    // Today's own values (the last day), on top of the generated ones.
    std::map<DayInput, double> today{};
};

// recovery(d + 1) = 50 + 0.5 (hrv(d) - 60) - 10 lateMeal(d) + 0.002 (steps(d) - 5000)
//                   + weekendEffect weekend(d + 1) + noise in [-1, 1]
QList<ForecastDay> history(const History &h)
{
    SplitMix64 random(7);
    QList<ForecastDay> days;
    double recovery = 50;
    for (int d = 0; d < h.days; ++d) {
        ForecastDay day;
        day.day = h.last.addDays(d - h.days + 1);
        day.weekend = day.day.dayOfWeek() >= 6 ? 1.0 : 0.0;
        day.values[DayInput::Recovery] = recovery;
        day.values[DayInput::Hrv] = 40 + static_cast<double>(random.below(41));
        day.values[DayInput::LateMeal] = random.below(3) == 0 ? 1 : 0;
        day.values[DayInput::LateCaffeine] = 0;
        day.values[DayInput::LateScreen] = random.below(2) == 0 ? 60 : 0;
        if (h.stepsOn && h.stepsOn(d))
            day.values[DayInput::Steps] = static_cast<double>(random.below(10001));
        if (d == h.days - 1) {
            for (const auto &[input, value] : h.today)
                day.values[input] = value;
        }
        const double noise = static_cast<double>(random.below(201)) / 100.0 - 1.0;
        const bool weekendNext = day.day.addDays(1).dayOfWeek() >= 6;
        recovery = 50 + 0.5 * (day.values[DayInput::Hrv] - 60) - 10 * day.values[DayInput::LateMeal]
                   + (day.values.contains(DayInput::Steps) ? 0.002 * (day.values[DayInput::Steps] - 5000) : 0)
                   + (weekendNext ? h.weekendEffect : 0) + noise;
        days << day;
    }
    if (h.withoutRecovery >= 0)
        days[h.withoutRecovery].values.erase(DayInput::Recovery);
    return days;
}

} // namespace

// How many day pairs count: one per consecutive pair with both recoveries; a day without one
// breaks the pair before it and the pair after it.
TEST(RecoveryForecast, CountsEachUsablePairOnce)
{
    struct Case {
        const char *name;
        int days;
        int withoutRecovery;
        int pairs; // 0: no forecast
        const char *says;
    } cases[] = {
        {"39 pairs are too few", 40, -1, 0, "Only 39 of your days"},
        {"40 pairs are enough", 41, -1, 40, "Learned from 40 of your days; on the newest 12 it was off by"},
        {"a gap breaks two pairs", 43, 20, 40, "Learned from 40 of your days"},
        {"a gap leaves 39", 42, 20, 0, "Only 39 of your days"},
        {"a long history", 120, 50, 117, "Learned from 117 of your days; on the newest 36"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = RF::forecast(history({.days = c.days, .withoutRecovery = c.withoutRecovery}));
        if (c.pairs == 0) {
            ASSERT_FALSE(result);
            EXPECT_TRUE(result.error().startsWith(QString::fromUtf8(c.says))) << result.error().toStdString();
        } else {
            ASSERT_TRUE(result) << result.error().toStdString();
            EXPECT_TRUE(result->basis.startsWith(QString::fromUtf8(c.says))) << result->basis.toStdString();
            EXPECT_GE(result->range, 3);
        }
    }
}

// The learned model follows the drivers that moved recovery, names them with their signs and
// offers a tip only for a habit that changed it.
TEST(RecoveryForecast, DriversAndTipsFollowWhatMovedRecovery)
{
    const auto result = RF::forecast(history({.days = 120, .today = {{DayInput::Hrv, 80}, {DayInput::LateMeal, 1}}}));
    ASSERT_TRUE(result) << result.error().toStdString();
    // 50 + 0.5 * 20 - 10 = 50.
    EXPECT_NEAR(result->value, 50, 2);
    ASSERT_EQ(result->drivers.size(), 2);
    EXPECT_TRUE(result->drivers[0].startsWith(u"HRV above your usual (+")) << result->drivers[0].toStdString();
    EXPECT_TRUE(result->drivers[1].startsWith(u"A late dinner (\u2212")) << result->drivers[1].toStdString();
    // Only dinner moved recovery: no tip for the late screen time (no effect) or the coffee (never varied).
    ASSERT_EQ(result->tips.size(), 1) << result->tips.join(u" | ").toStdString();
    const QString tip = result->tips[0];
    ASSERT_TRUE(tip.startsWith(u"Dinner before 9 \u2192 about ")) << tip.toStdString();
    const auto match = QRegularExpression(QStringLiteral("^Dinner before 9 \u2192 about (\\d+); a late dinner \u2192 about (\\d+)$"))
                           .match(tip);
    ASSERT_TRUE(match.hasMatch()) << tip.toStdString();
    const int good = match.captured(1).toInt();
    const int bad = match.captured(2).toInt();
    EXPECT_NEAR(good - bad, 10, 2);
    EXPECT_EQ(bad, result->value);
    EXPECT_TRUE(result->basis.startsWith(u"Learned from 119 of your days; on the newest 36 it was off by "));
}

// A column present in 40 % of the pairs is learned from; one in 37.5 % is left out entirely.
TEST(RecoveryForecast, KeepsAColumnPresentInFortyPercentOfPairs)
{
    struct Case {
        const char *name;
        std::function<bool(int)> stepsOn;
        bool kept;
    } cases[] = {
        {"16 of 40 pairs", [](int d) { return d % 5 < 2; }, true},
        {"15 of 40 pairs", [](int d) { return d != 0 && d % 5 < 2; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result =
            RF::forecast(history({.days = 41, .stepsOn = c.stepsOn, .today = {{DayInput::Hrv, 60}, {DayInput::Steps, 10000}}}));
        ASSERT_TRUE(result) << result.error().toStdString();
        EXPECT_EQ(result->drivers.join(u"|").contains(u"An active day (+"), c.kept)
            << result->drivers.join(u" | ").toStdString();
    }
}

// Whether tomorrow is a weekend day comes from the calendar, not from today's own mark.
TEST(RecoveryForecast, WeekendTomorrowComesFromTheCalendar)
{
    ASSERT_EQ(kFriday.dayOfWeek(), Qt::Friday);
    struct Case {
        QDate last;
        const char *driver;
    } cases[] = {
        {kFriday, "The weekend (+"},
        {kFriday.addDays(-2), "A workday tomorrow (\u2212"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver);
        auto days = history({.days = 120, .last = c.last, .weekendEffect = 20,
                             .today = {{DayInput::Hrv, 60}, {DayInput::LateMeal, 0}}});
        days.last().weekend = 1 - *days.last().weekend; // today's own mark must not matter
        const auto result = RF::forecast(days, QLocale::c());
        ASSERT_TRUE(result) << result.error().toStdString();
        EXPECT_TRUE(result->drivers.join(u"|").contains(QString::fromUtf8(c.driver)))
            << result->drivers.join(u" | ").toStdString();
    }
}

// A history with no law in it (recovery as noise) gives no forecast rather than a poor one.
TEST(RecoveryForecast, NoForecastWhenNotClearlyBetterThanGuessing)
{
    SplitMix64 random(3);
    QList<ForecastDay> days;
    for (int d = 0; d < 120; ++d) {
        ForecastDay day;
        day.day = kFriday.addDays(d - 119);
        day.values[DayInput::Recovery] = 40 + static_cast<double>(random.below(41));
        day.values[DayInput::Hrv] = 40 + static_cast<double>(random.below(41));
        days << day;
    }
    const auto result = RF::forecast(days);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().contains(u"no clearly better")) << result.error().toStdString();
}

// A value that isn't a number, or a day table out of order, is refused before anything is learned.
TEST(RecoveryForecast, RefusesWhatItCannotLearnFrom)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        std::function<void(QList<ForecastDay> &)> spoil;
        const char *says;
    } cases[] = {
        {"a NaN HRV", [&](auto &d) { d[30].values[DayInput::Hrv] = nan; }, "The hrv value of"},
        {"an infinite recovery today", [&](auto &d) { d.last().values[DayInput::Recovery] = inf; }, "The recovery value of"},
        {"a NaN weekend mark", [&](auto &d) { d[10].weekend = nan; }, "The weekend mark of"},
        {"a day twice", [](auto &d) { d[41].day = d[40].day; }, "The recorded days are out of order"},
        {"no recovery today", [](auto &d) { d.last().values.erase(DayInput::Recovery); }, "Today has no recovery"},
        {"no days", [](auto &d) { d.clear(); }, "There are no recorded days"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto days = history({.days = 120});
        ASSERT_TRUE(RF::forecast(days));
        c.spoil(days);
        const auto result = RF::forecast(days);
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().startsWith(QString::fromUtf8(c.says))) << result.error().toStdString();
    }
}

TEST(RecoveryForecast, EstimatesAreClampedAndRoundedHalfAwayFromZero)
{
    const std::pair<double, int> cases[] = {
        {0.4, 1}, {-7, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}, {57.5, 58}, {57.49, 57}, {120, 99}, {99.4, 99},
    };
    for (const auto &[raw, value] : cases)
        EXPECT_EQ(RF::clampEstimate(raw), value) << raw;
}

TEST(RecoveryForecast, DriverLabels)
{
    struct Case {
        const char *name;
        bool helps;
        const char *label;
    } cases[] = {
        {"hrv", false, "HRV below your usual"},
        {"trainingMinutes", true, "An easy day"},
        {"hardTraining", false, "Today's training load"},
        {"weekendTomorrow", false, "A workday tomorrow"},
        {"sleep", true, "Last night's sleep"},
        {"Sleep", true, "Sleep"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RF::driverLabel(QString::fromUtf8(c.name), c.helps), QString::fromUtf8(c.label)) << c.name;
    for (const QString &name : RF::inputs())
        EXPECT_NE(RF::driverLabel(name, true), name) << name.toStdString();
}
