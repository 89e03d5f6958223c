// The health page kit's rules: the past-day label against ICU's own patterns in several locales,
// the rings' arcs, the entrance delay and the outline symbol.
#include "health/healthkit.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace mivel::healthkit {
namespace {

// The local zone is the test's own (Rome), so a time near midnight shows the day really changes.
class PastDayLabel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("TZ", "Europe/Rome");
        tzset();
    }
    QDateTime at(int y, int m, int d, int h, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime); }
};

TEST_F(PastDayLabel, TodayYesterdayAndOlderDays)
{
    const QDateTime now = at(2026, 3, 5, 0, 30);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    struct Case {
        QDateTime when;
        QString label;
    };
    const Case cases[] = {
        {at(2026, 3, 5, 0, 0), "today"},
        {at(2026, 3, 5, 23, 59), "today"},
        {at(2026, 3, 4, 23, 59), "yesterday"},
        {at(2026, 3, 4, 0, 0), "yesterday"},
        {at(2026, 3, 3, 23, 59), "Tue, Mar 3"},
        {at(2025, 12, 31, 12), "Wed, Dec 31"},
        // A time given in another zone counts by its local day: 23:30 UTC on the 3rd is the 4th
        // in Rome.
        {QDateTime(QDate(2026, 3, 3), QTime(23, 30), QTimeZone::utc()), "yesterday"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pastDayLabel(c.when, now, us), c.label) << c.when.toString(Qt::ISODate).toStdString();
}

TEST_F(PastDayLabel, TheLocaleArrangesTheDate)
{
    const QDateTime now = at(2026, 3, 10, 12);
    const QDateTime when = at(2026, 3, 3, 9);
    // CLDR's patterns for the skeleton "EEEMMMd" (checked against babel's format_skeleton).
    EXPECT_EQ(pastDayLabel(when, now, QLocale(QLocale::English, QLocale::UnitedKingdom)), "Tue, 3 Mar");
    EXPECT_EQ(pastDayLabel(when, now, QLocale(QLocale::Italian, QLocale::Italy)), "mar 3 mar");
    EXPECT_EQ(pastDayLabel(when, now, QLocale(QLocale::German, QLocale::Germany)), "Di., 3. März");
    EXPECT_EQ(pastDayLabel(QDateTime(), now), "");
}

TEST(RingFraction, LimitsToADotAndAFullTurn)
{
    struct Case {
        double fraction;
        bool shown;
        double drawn;
    };
    const Case cases[] = {
        {0.5, true, 0.5},      {0, true, 0.001},   {-3, true, 0.001}, {1.7, true, 1},
        {0.5, false, 0.001},   {std::nan(""), true, 0.001},
        {std::numeric_limits<double>::infinity(), true, 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ringFraction(c.fraction, c.shown), c.drawn) << c.fraction << " " << c.shown;
}

TEST(SegmentArcs, ScaleGapsAndSkippedParts)
{
    struct Case {
        const char *what;
        QList<double> counts;
        bool shown;
        QList<SegmentArc> arcs;
    };
    const double g = 0.008;
    const Case cases[] = {
        {"one part under 1 fills its share, no gap", {0.4}, true, {{0, 0, 0.4}}},
        {"parts summing to 3 share the turn", {1, 2}, true, {{0, g, 1.0 / 3 - g}, {1, 1.0 / 3 + g, 1 - g}}},
        {"a zero part draws nothing and the gap rule counts positives", {0, 2}, true, {{1, 0, 1}}},
        {"a negative part shifts the ones after it", {-1, 2, 2}, true,
         {{1, -1.0 / 3 + g, 1.0 / 3 - g}, {2, 1.0 / 3 + g, 1 - g}}},
        {"an arc shorter than two gaps shrinks to nothing", {0.01, 10}, true,
         {{0, g, g}, {1, 0.01 / 10.01 + g, 1 - g}}},
        {"not shown: every arc at its start", {1, 1}, false, {{0, g, g}, {1, 0.5 + g, 0.5 + g}}},
        {"not a number counts as nothing", {std::nan(""), 1}, true, {{1, 0, 1}}},
        {"no parts", {}, true, {}},
    };
    for (const Case &c : cases) {
        const QList<SegmentArc> arcs = segmentArcs(c.counts, c.shown);
        ASSERT_EQ(arcs.size(), c.arcs.size()) << c.what;
        for (qsizetype i = 0; i < arcs.size(); ++i) {
            EXPECT_EQ(arcs[i].index, c.arcs[i].index) << c.what;
            EXPECT_NEAR(arcs[i].from, c.arcs[i].from, 1e-12) << c.what;
            EXPECT_NEAR(arcs[i].to, c.arcs[i].to, 1e-12) << c.what;
            EXPECT_GE(arcs[i].to, arcs[i].from) << c.what;
        }
    }
}

TEST(RiseDelay, GrowsToIndexEightThenStays)
{
    const std::pair<int, double> cases[] = {{-2, 0}, {0, 0}, {1, 0.06}, {5, 0.3}, {8, 0.48}, {20, 0.48}};
    for (auto [index, delay] : cases)
        EXPECT_NEAR(riseDelay(index), delay, 1e-12) << index;
}

TEST(OutlineSymbol, DropsOnlyATrailingFill)
{
    const std::pair<QString, QString> cases[] = {
        {"drop.fill", "drop"}, {"atom", "atom"}, {"heart.fill.circle", "heart.fill.circle"}, {".fill", ""}};
    for (const auto &[name, outline] : cases)
        EXPECT_EQ(outlineSymbol(name), outline) << name.toStdString();
}

} // namespace
} // namespace mivel::healthkit
