// The health page's figures as numbers: the marker status and change against the printed range,
// the change texts, the range bar's places, the panels' details, the stat row's texts and the
// vitals' stories.

#include "healthui/healthfigures.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/London");
const QDateTime kNow(QDate(2026, 3, 30), QTime(9, 0), kZone);

LabMarker marker(double value, std::optional<double> low, std::optional<double> high, int daysAgo = 0)
{
    LabMarker m;
    m.key = QStringLiteral("ldl");
    m.name = QStringLiteral("LDL");
    m.value = value;
    m.unit = QStringLiteral("mg/dL");
    m.low = low;
    m.high = high;
    m.date = kNow.addDays(-daysAgo);
    m.group = QStringLiteral("Lipids");
    return m;
}

TEST(BloodFigures, StatusAgainstTheMarkersOwnBounds)
{
    struct Case {
        double value;
        std::optional<double> low, high;
        MarkerStatus status;
    } cases[] = {
        {5, 4, 6, MarkerStatus::InRange}, {4, 4, 6, MarkerStatus::InRange},   {6, 4, 6, MarkerStatus::InRange},
        {3.9, 4, 6, MarkerStatus::Below},   {6.1, 4, 6, MarkerStatus::Above},    {1, std::nullopt, 6, MarkerStatus::InRange},
        {5, std::nullopt, std::nullopt, MarkerStatus::NoRange},
        // Low above high and the value between: below first.
        {5, 6, 4, MarkerStatus::Below},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(markerStatus(marker(c.value, c.low, c.high)), c.status);
    }
}

// The change since the test dated just before, against the latest bounds (a range 45…60).
TEST(BloodFigures, TheChangeSinceTheTestBefore)
{
    struct Case {
        double before, now;
        double pct;
        std::optional<bool> better;
    } cases[] = {
        {70, 62, -11.4286, true},   {50, 40, -20, false}, {55, 56, 1.8182, std::nullopt},
        {62, 62.5, 0.8065, std::nullopt}, {62, 59, -4.8387, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        const LabMarker latest = marker(c.now, 45, 60);
        const std::optional<MarkerChange> change = markerChange(latest, QList<LabMarker>{marker(c.before, 40, 70, 90), latest});
        ASSERT_TRUE(change);
        EXPECT_NEAR(change->pct, c.pct, 1e-3);
        EXPECT_EQ(change->better, c.better);
    }
    // An earlier result in another unit (a percentage before a count) is no earlier result; one
    // in the same unit written another way still is.
    LabMarker percent = marker(58, 40, 75, 90);
    percent.unit = QStringLiteral("%");
    LabMarker count = marker(4.1, 2, 7);
    count.unit = QStringLiteral("10^9/L");
    EXPECT_FALSE(markerChange(count, QList<LabMarker>{percent, count}));
    LabMarker written = marker(3.5, 2, 7, 90);
    written.unit = QStringLiteral("x10^9/L");
    ASSERT_TRUE(markerChange(count, QList<LabMarker>{percent, written, count}));
    EXPECT_NEAR(markerChange(count, QList<LabMarker>{percent, written, count})->pct, 17.1429, 1e-3);
    // One result alone, or an earlier value of 0: no change.
    EXPECT_FALSE(markerChange(marker(5, 4, 6), QList<LabMarker>{marker(5, 4, 6)}));
    EXPECT_FALSE(markerChange(marker(5, 4, 6), QList<LabMarker>{marker(0, 4, 6, 30), marker(5, 4, 6)}));
    // An older report read after a newer one: the latest is measured against the test just
    // before it, not against the last one stored.
    const LabMarker latest = marker(100, 45, 60);
    const std::optional<MarkerChange> change =
        markerChange(latest, QList<LabMarker>{marker(80, 45, 60, 200), marker(50, 45, 60, 100), latest});
    ASSERT_TRUE(change);
    EXPECT_NEAR(change->pct, 100, 1e-9);
    // An older test is compared with the one before it, not with a newer one.
    const LabMarker middle = marker(50, 45, 60, 100);
    EXPECT_NEAR(markerChange(middle, QList<LabMarker>{marker(40, 45, 60, 200), middle, latest})->pct, 25, 1e-9);
}

TEST(BloodFigures, ChangeTexts)
{
    struct Case {
        double pct;
        const char *row;
        const char *card;
    } cases[] = {
        {0, "No change", ""},                 {0.99, "No change", ""},
        {1, "\u25b2 1%", "\u25b21%"},         {12.5, "\u25b2 12%", "\u25b213%"},
        {13.5, "\u25b2 14%", "\u25b214%"},    {-12.5, "\u25bc 12%", "\u25bc13%"},
        {-0.5, "No change", ""},
        {1e30, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pct);
        if (!c.row) {
            // Past 64 bits: clamped, never undefined.
            EXPECT_FALSE(cardChangeText(c.pct).isEmpty());
            EXPECT_FALSE(rowChangeText(c.pct).isEmpty());
            continue;
        }
        EXPECT_EQ(rowChangeText(c.pct), QString::fromUtf8(c.row));
        EXPECT_EQ(cardChangeText(c.pct), QString::fromUtf8(c.card));
    }
    EXPECT_TRUE(cardChangeText(std::numeric_limits<double>::quiet_NaN()).isEmpty());
}

TEST(BloodFigures, RangeBarPlaces)
{
    // Low 4, high 6, value 5: the scale 3.3…6.7.
    RangeBarPlaces p = rangeBarPlaces(marker(5, 4, 6), std::nullopt);
    EXPECT_NEAR(p.low * 200, 41.18, 0.01);
    EXPECT_NEAR(p.high * 200, 158.82, 0.01);
    EXPECT_NEAR(p.value * 200, 100, 1e-9);
    EXPECT_FALSE(p.previous);
    p = rangeBarPlaces(marker(5, 4, 6), 4.5);
    EXPECT_NEAR(*p.previous * 200, 70.59, 0.01);
    // No bounds: 0.15 v … 1.85 v.
    p = rangeBarPlaces(marker(10, std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(p.low, 0);
    EXPECT_EQ(p.high, 1);
    EXPECT_NEAR(p.value, 0.5, 1e-9);
    // Far above the range: the dot stays on the bar.
    p = rangeBarPlaces(marker(1000, 4, 6), std::nullopt);
    EXPECT_LE(p.value, 1);
    EXPECT_GT(p.value, p.high);
}

TEST(BloodFigures, PanelDetails)
{
    EXPECT_EQ(panelDetail({marker(5, std::nullopt, std::nullopt)}), QStringLiteral("1 marker"));
    EXPECT_EQ(panelDetail({marker(5, 4, 6), marker(4, 4, 6), marker(6, 4, 6)}),
              QStringLiteral("3 markers \u00b7 all in range"));
    EXPECT_EQ(panelDetail({marker(1, 4, 6), marker(9, 4, 6), marker(5, 4, 6), marker(5, 4, 6)}),
              QStringLiteral("4 markers \u00b7 2 outside the range"));
}

// The card's summary over three tests, one of them from a second report.
TEST(BloodFigures, TheSummaryWatchesAndMoves)
{
    LabMarker ldl = marker(170, std::nullopt, 130);
    ldl.report = QStringLiteral("/r/b.pdf");
    LabMarker ldlBefore = marker(150, std::nullopt, 130, 120);
    ldlBefore.report = QStringLiteral("/r/a.pdf");
    LabMarker ferritin = marker(12, 30, 400);
    ferritin.key = QStringLiteral("ferritin");
    ferritin.name = QStringLiteral("Ferritin");
    ferritin.group = QStringLiteral("Vitamins & minerals");
    ferritin.report = ldl.report;
    LabMarker odd = marker(3, 1, 5);
    odd.key = QStringLiteral("x");
    odd.name = QStringLiteral("Something");
    odd.group = QStringLiteral("lipids"); // another case: no panel
    odd.report = ldl.report;
    const QHash<QString, QList<LabMarker>> past{
        {ldl.key, {ldlBefore, ldl}}, {ferritin.key, {ferritin}}, {odd.key, {odd}}};
    const QVariantMap blood = bloodWork({ferritin, ldl, odd}, [&](const QString &k) { return past.value(k); },
                                        {ldlBefore, ldl, ferritin, odd}, kZone, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(blood.value("ranged").toInt(), 3);
    EXPECT_EQ(blood.value("inRange").toInt(), 1);
    EXPECT_EQ(blood.value("headline").toString(), QStringLiteral("2 to keep an eye on"));
    const QVariantList watch = blood.value("watch").toList();
    ASSERT_EQ(watch.size(), 2);
    EXPECT_EQ(watch[0].toMap().value("key").toString(), QStringLiteral("ferritin")); // by name
    const QVariantList moves = blood.value("moves").toList();
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].toMap().value("move").toString(), QString::fromUtf8("\u25b213%"));
    EXPECT_EQ(moves[0].toMap().value("changeBetter").toString(), QStringLiteral("worse"));
    const QVariantList panels = blood.value("panels").toList();
    ASSERT_EQ(panels.size(), 2);
    EXPECT_EQ(panels[0].toMap().value("name").toString(), QStringLiteral("Lipids"));
    EXPECT_EQ(panels[1].toMap().value("name").toString(), QStringLiteral("Vitamins & minerals"));
    const QVariantList reports = blood.value("reports").toList();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].toMap().value("count").toInt(), 3); // the newest first
    EXPECT_EQ(reports[0].toMap().value("date").toString(), QStringLiteral("March 30, 2026"));
    EXPECT_EQ(reports[1].toMap().value("detail").toString(), QStringLiteral("1 values"));

    // The page's line when the day has nothing to sum up: the wearables' sync, the newest test
    // and the number of reports; one report has no count, and nothing at all says what the page is for.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime synced(kNow.date(), QTime(7, 5), kZone);
    EXPECT_EQ(pageSubtitle(synced, blood, kNow, kZone, HourCycle::Twelve, us),
              QString::fromUtf8("Wearables synced 7:05 AM · Last blood test Mar 30, 2026 · 2 reports"));
    QVariantMap one = blood;
    one.insert("reports", QVariantList{reports[0]});
    EXPECT_EQ(pageSubtitle(std::nullopt, one, kNow, kZone, HourCycle::Twelve, us), QStringLiteral("Last blood test Mar 30, 2026"));
    EXPECT_EQ(pageSubtitle(std::nullopt, QVariantMap{}, kNow, kZone, HourCycle::Twelve, us),
              QStringLiteral("Your blood tests and wearables, side by side"));
}

QList<DailyMetric> days(MetricKind kind, QList<double> values)
{
    // The last value is today's.
    QList<DailyMetric> list;
    for (qsizetype i = 0; i < values.size(); ++i)
        list << DailyMetric{kNow.date().addDays(-(values.size() - 1 - i)).startOfDay(kZone), kind, values[i],
                            QStringLiteral("whoop")};
    return list;
}

TEST(StatRowFigures, TheTilesTexts)
{
    Readiness r;
    r.tier = Readiness::Tier::Push;
    r.recovery = 58;
    r.score = 70;
    r.hrv = 61.4;
    r.sleep = 6.99;
    r.usualSleep = 7.25;
    MetricHistory history;
    history.insert(MetricKind::Recovery, days(MetricKind::Recovery, {61, 62, 60, 61.4, 63, 61.4, 58}));
    QList<DailyMetric> strain = days(MetricKind::Strain, {9, 12.37, 4});
    history.insert(MetricKind::Strain, strain);
    QVariantMap row = statRow(r, history, kNow, kZone);
    EXPECT_EQ(row.value("number").toString(), QStringLiteral("58%"));
    const QVariantMap comparison = row.value("comparison").toMap();
    EXPECT_EQ(comparison.value("delta").toString(), QString::fromUtf8("\u22123"));
    EXPECT_FALSE(comparison.value("better").toBool());
    EXPECT_EQ(comparison.value("rest").toString(), QString::fromUtf8(" vs your 30-day usual \u00b7 61%"));
    EXPECT_EQ(row.value("heart").toString(), QStringLiteral("HRV 61 ms"));
    const QVariantMap sleep = row.value("sleep").toMap();
    EXPECT_EQ(sleep.value("hours").toString() + " h " + sleep.value("minutes").toString(), QStringLiteral("6 h 59"));
    EXPECT_EQ(sleep.value("difference").toString(), QString::fromUtf8("\u221216 min"));
    EXPECT_TRUE(sleep.value("shorter").toBool());
    const QVariantMap s = row.value("strain").toMap();
    EXPECT_EQ(s.value("text").toString(), QStringLiteral("12.4")); // yesterday's, not today's 4
    EXPECT_EQ(s.value("suggestion").toString(), QString::fromUtf8("suggested 14\u201318 today"));

    // The score when there's no recovery; fewer than five earlier values: no comparison.
    r.recovery.reset();
    r.score = 64;
    r.sleep = 6.0;
    r.usualSleep = 7.25;
    history.insert(MetricKind::Recovery, days(MetricKind::Recovery, {60, 70, 64}));
    history.insert(MetricKind::Strain, days(MetricKind::Strain, {4}));
    row = statRow(r, history, kNow, kZone);
    EXPECT_EQ(row.value("label").toString(), QStringLiteral("Readiness"));
    EXPECT_EQ(row.value("number").toString(), QStringLiteral("64"));
    EXPECT_NEAR(row.value("fraction").toDouble(), 0.64, 1e-9);
    EXPECT_FALSE(row.contains("comparison"));
    EXPECT_EQ(row.value("sleep").toMap().value("difference").toString(), QString::fromUtf8("\u22121 h 15"));
    EXPECT_EQ(row.value("strain").toMap().value("text").toString(), QString::fromUtf8("\u2014"));
    EXPECT_FALSE(row.value("strain").toMap().value("hasValue").toBool());
}

// A night without a light value of its own shows what remains of its total, never 0 or below.
TEST(StatRowFigures, LightSleepIsWhatRemainsWhenNotStored)
{
    struct Case {
        double total, deep, rem;
        std::optional<double> light;
        const char *expected;
    };
    const Case cases[] = {
        {7.0, 1.5, 1.5, std::nullopt, "light 4 h"},
        {7.0, 1.5, 1.5, 3.0, "light 3 h"},
        {3.0, 2.0, 2.0, std::nullopt, "light 0 h"},
    };
    for (const Case &c : cases) {
        Readiness r;
        r.sleep = c.total;
        MetricHistory history;
        history.insert(MetricKind::Sleep, days(MetricKind::Sleep, {c.total}));
        history.insert(MetricKind::DeepSleep, days(MetricKind::DeepSleep, {c.deep}));
        history.insert(MetricKind::RemSleep, days(MetricKind::RemSleep, {c.rem}));
        if (c.light)
            history.insert(MetricKind::LightSleep, days(MetricKind::LightSleep, {*c.light}));
        const QVariantList stages = statRow(r, history, kNow, kZone).value("stages").toList();
        ASSERT_EQ(stages.size(), 3);
        EXPECT_EQ(stages[1].toMap().value("text").toString(), QString::fromUtf8(c.expected)) << c.total;
        double shares = 0;
        for (const QVariant &s : stages)
            shares += s.toMap().value("share").toDouble();
        EXPECT_NEAR(shares, 1.0, 1e-9);
    }
}

TEST(StatRowFigures, SuggestedStrainByTier)
{
    EXPECT_EQ(suggestedStrain(Readiness::Tier::Push), std::pair(14, 18));
    EXPECT_EQ(suggestedStrain(Readiness::Tier::Steady), std::pair(10, 14));
    EXPECT_EQ(suggestedStrain(Readiness::Tier::Easy), std::pair(0, 10));
    EXPECT_EQ(suggestedStrain(Readiness::Tier::Unknown), std::pair(0, 10));
}

// The 30 days before today by calendar day: a week across the clocks' change loses no day.
TEST(StatRowFigures, TheUsualValueCountsCalendarDays)
{
    QList<DailyMetric> values = days(MetricKind::Recovery, {10, 20, 30, 40, std::nan(""), 50, 99});
    EXPECT_EQ(usualValue(values, kNow, kZone), 30); // today's 99 and the NaN left out
    EXPECT_FALSE(usualValue(days(MetricKind::Recovery, {1, 2, 3, 4, 99}), kNow, kZone));
}

TEST(VitalsFigures, StoriesLeadWithTheirFirstMeasureWithData)
{
    MetricHistory history;
    for (MetricKind kind : {MetricKind::Sleep, MetricKind::DeepSleep, MetricKind::RemSleep, MetricKind::LightSleep,
                            MetricKind::SleepEfficiency, MetricKind::Wakeups, MetricKind::Steps, MetricKind::Weight})
        history.insert(kind, days(kind, {1, 2, 3}));
    const QVariantMap v = vitals(history, ChartRange::Month, kNow, kZone, QLocale(QLocale::English, QLocale::UnitedStates));
    const QVariantList stories = v.value("stories").toList();
    ASSERT_EQ(stories.size(), 2); // no heart kind: no heart story
    const QVariantMap sleep = stories[0].toMap();
    EXPECT_EQ(sleep.value("lead").toMap().value("key").toString(), QStringLiteral("sleep"));
    QStringList rows;
    for (const QVariant &row : sleep.value("rows").toList())
        rows << row.toMap().value("key").toString();
    EXPECT_EQ(rows, (QStringList{"deepSleep", "remSleep", "lightSleep"}));
    EXPECT_EQ(stories[1].toMap().value("title").toString(), QStringLiteral("Activity"));
    EXPECT_TRUE(stories[1].toMap().value("rows").toList().isEmpty());
    QStringList measures;
    for (const QVariant &m : v.value("measures").toList())
        measures << m.toMap().value("key").toString();
    EXPECT_EQ(measures, (QStringList{"weight", "sleepEfficiency", "wakeups"}));
}

TEST(VitalsFigures, ValueTexts)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(valueText(MetricKind::Steps, 987.6, us), QStringLiteral("988"));
    EXPECT_EQ(valueText(MetricKind::Steps, 12345, us), QStringLiteral("12,345"));
    EXPECT_EQ(valueText(MetricKind::Sleep, 7.5, us), hoursText(7.5));
    EXPECT_EQ(valueText(MetricKind::Weight, 72.0, us), QStringLiteral("72"));
    EXPECT_EQ(valueText(MetricKind::Spo2, 97.5, us), QStringLiteral("97.5"));
    EXPECT_TRUE(valueUnit(MetricKind::DeepSleep).isEmpty());
    EXPECT_EQ(shortTitle(MetricKind::RestingHR), QStringLiteral("Resting HR"));
    EXPECT_EQ(shortTitle(MetricKind::Steps), metricTitle(MetricKind::Steps));
}

} // namespace

// An open row's chart places each test by its date: from the first to the last, ten days wider on
// each side when the latest test has a bound (the healthy band), one test in the middle.
TEST(BloodFigures, TheChartPlacesEachTestByItsDate)
{
    const auto xs = [](const QList<LabMarker> &history) {
        QList<double> out;
        for (const QVariant &point : markerHistory(history, QTimeZone::utc()))
            out << point.toMap().value(QStringLiteral("x")).toDouble();
        return out;
    };
    const struct {
        const char *name;
        std::optional<double> low, high;
        QList<int> daysAgo;
        QList<double> x;
    } cases[] = {
        {"no bound: first to last", std::nullopt, std::nullopt, {30, 20, 0}, {0, 1.0 / 3, 1}},
        {"a bound: ten days more each side", 4, std::nullopt, {30, 20, 0}, {0.2, 0.4, 0.8}},
        {"two bounds", 4, 6, {30, 20, 0}, {0.2, 0.4, 0.8}},
        {"one test", 4, 6, {0}, {0.5}},
        {"one test, no bound", std::nullopt, std::nullopt, {0}, {0.5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<LabMarker> history;
        for (int back : c.daysAgo)
            history << marker(5, c.low, c.high, back);
        const QList<double> got = xs(history);
        ASSERT_EQ(got.size(), c.x.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got.at(i), c.x.at(i), 2e-3) << i; // an hour of the clocks going back or forth
    }
}

// The open chart's bubble for each test: the value with its unit exactly as stored and the test's
// own healthy range, with the bounds it has.
TEST(BloodFigures, TheChartBubbleTellsEachTestsValueAndRange)
{
    const struct {
        const char *name;
        std::optional<double> low, high;
        const char *unit;
        const char *value;
        const char *note;
    } cases[] = {
        {"two bounds", 4, 6, "mmol/L", "5.2 mmol/L", "Healthy range 4\u20136 mmol/L"},
        {"low bound only", 40, std::nullopt, "mg/dL", "5.2 mg/dL", "Healthy range 40 mg/dL"},
        {"high bound only", std::nullopt, 0.55, "x10^9/L", "5.2 x10^9/L", "Healthy range 0.55 x10^9/L"},
        {"no bound", std::nullopt, std::nullopt, "-", "5.2 -", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LabMarker m = marker(5.2, c.low, c.high);
        m.unit = QString::fromUtf8(c.unit);
        const QVariantList points = markerHistory({m}, kZone);
        ASSERT_EQ(points.size(), 1);
        EXPECT_EQ(points.first().toMap().value(QStringLiteral("bubbleValue")).toString(), QString::fromUtf8(c.value));
        EXPECT_EQ(points.first().toMap().value(QStringLiteral("note")).toString(), QString::fromUtf8(c.note));
    }
}

// The open chart's date axis: about six month starts over the chart's dates ("MMM yy"), placed as
// the tests are; inside a single month the first test's date stands alone.
TEST(BloodFigures, TheChartsDateAxisMarksMonthStarts)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const struct {
        const char *name;
        std::optional<double> low, high;
        QList<int> daysAgo;
        QStringList texts;
    } cases[] = {
        {"a year, banded: every second month", 4, 6, {365, 180, 0},
         {"May 25", "Jul 25", "Sep 25", "Nov 25", "Jan 26", "Mar 26"}},
        {"three months, no band: each month", std::nullopt, std::nullopt, {95, 40, 0}, {"Jan 26", "Feb 26", "Mar 26"}},
        {"one test banded: the month start in its twenty days", 4, 6, {0}, {"Apr 26"}},
        {"one test, no band: its own date", std::nullopt, std::nullopt, {0}, {"Mar 26"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<LabMarker> history;
        for (int back : c.daysAgo)
            history << marker(5, c.low, c.high, back);
        const QVariantMap blood = bloodWork({history.last()}, [&](const QString &) { return history; }, history, kZone, us);
        const QVariantList markers =
            blood.value(QStringLiteral("panels")).toList().value(0).toMap().value(QStringLiteral("markers")).toList();
        ASSERT_EQ(markers.size(), 1);
        const QVariantList ticks = markers.first().toMap().value(QStringLiteral("ticks")).toList();
        QStringList texts;
        double lastX = -1;
        for (const QVariant &tick : ticks) {
            texts << tick.toMap().value(QStringLiteral("text")).toString();
            const double x = tick.toMap().value(QStringLiteral("x")).toDouble();
            EXPECT_GT(x, lastX);
            EXPECT_LE(x, 1.0);
            lastX = x;
        }
        EXPECT_EQ(texts, c.texts);
    }
    // A tick sits where a test on its day would: a test on a month's first day lands on its tick.
    QList<LabMarker> history{marker(5, 4, 6, 0), marker(5, 4, 6, 0)};
    history[0].date = QDateTime(QDate(2025, 12, 1), QTime(0, 0), kZone);
    history[1].date = QDateTime(QDate(2026, 3, 1), QTime(0, 0), kZone);
    const QVariantMap blood = bloodWork({history.last()}, [&](const QString &) { return history; }, history, kZone, us);
    const QVariantList ticks = blood.value(QStringLiteral("panels")).toList().value(0).toMap().value(QStringLiteral("markers"))
                                   .toList().value(0).toMap().value(QStringLiteral("ticks")).toList();
    const QVariantList points = markerHistory(history, kZone, us);
    ASSERT_EQ(ticks.size(), 4);
    EXPECT_DOUBLE_EQ(ticks.first().toMap().value(QStringLiteral("x")).toDouble(), points.first().toMap().value(QStringLiteral("x")).toDouble());
    EXPECT_DOUBLE_EQ(ticks.last().toMap().value(QStringLiteral("x")).toDouble(), points.last().toMap().value(QStringLiteral("x")).toDouble());
}

// The open chart's value scale: the results and the latest test's bounds with a margin, and the
// value axis at a round step inside it.
TEST(BloodFigures, TheChartsValueAxisHoldsTheResultsAndBounds)
{
    const struct {
        const char *name;
        std::vector<double> values;
        std::optional<double> low, high;
        double lo, hi;
        QStringList ticks;
    } cases[] = {
        // Bounds 4 and 6 with no test: the margin is 18 % of the spread.
        {"bounds only", {}, 4, 6, 3.64, 6.36, {"4", "4.5", "5", "5.5", "6"}},
        // A result far above the high bound widens the scale to hold it.
        {"a high result", {150, 210}, std::nullopt, 130, 115.6, 224.4, {"120", "140", "160", "180", "200", "220"}},
        // No bounds and one value: the margin is 0.1 at least.
        {"one small value", {0.8}, std::nullopt, std::nullopt, 0.7, 0.9, {"0.7", "0.75", "0.8", "0.85", "0.9"}},
        {"around zero", {-1, 1}, std::nullopt, std::nullopt, -1.36, 1.36, {"-1", "-0.5", "0", "0.5", "1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<LabMarker> history;
        int back = int(c.values.size());
        for (double v : c.values)
            history << marker(v, c.low, c.high, 30 * --back);
        const LabMarker latest = history.isEmpty() ? marker(5, c.low, c.high) : history.last();
        const QVariantMap blood = bloodWork({latest}, [&](const QString &) { return history; }, history, kZone);
        const QVariantMap scale = blood.value(QStringLiteral("panels")).toList().value(0).toMap().value(QStringLiteral("markers"))
                                      .toList().value(0).toMap().value(QStringLiteral("scale")).toMap();
        EXPECT_NEAR(scale.value(QStringLiteral("lo")).toDouble(), c.lo, 1e-9);
        EXPECT_NEAR(scale.value(QStringLiteral("hi")).toDouble(), c.hi, 1e-9);
        QStringList texts;
        double lastY = -1;
        for (const QVariant &tick : scale.value(QStringLiteral("ticks")).toList()) {
            texts << tick.toMap().value(QStringLiteral("text")).toString();
            const double y = tick.toMap().value(QStringLiteral("y")).toDouble();
            EXPECT_GT(y, lastY);
            EXPECT_LE(y, 1.0);
            lastY = y;
        }
        EXPECT_EQ(texts, c.ticks);
    }
}
