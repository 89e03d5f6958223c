// The health page's headline and recovery contributors as tables: the verdicts' edges, the bars,
// the usual values from the history, the newest strain whatever its day, the sources named in
// their fixed order and the week of the year by the locale's rules.

#include "healthui/healthcards.h"

#include <gtest/gtest.h>

#include <limits>

using namespace mivel;
using namespace mivel::health;

namespace {

const QDateTime kNow(QDate(2027, 3, 10), QTime(9, 0));

QVariantMap rowOf(const QVariantMap &card, const QString &name)
{
    for (const QVariant &row : card.value(QStringLiteral("rows")).toList())
        if (row.toMap().value(QStringLiteral("name")).toString() == name)
            return row.toMap();
    return {};
}

// `count` daily values of `kind` on the days before today, each `value`.
QList<DailyMetric> days(MetricKind kind, int count, double value, const QString &source = QStringLiteral("whoop"))
{
    QList<DailyMetric> out;
    for (int back = count; back >= 1; --back)
        out << DailyMetric{kNow.addDays(-back), kind, value, source};
    return out;
}

} // namespace

TEST(RecoveryContributors, VerdictsAndBarsStandAgainstTheUsual)
{
    const struct {
        const char *name;
        Readiness readiness;
        const char *row;
        const char *value;
        const char *verdict;
        double fill;
    } cases[] = {
        {"hrv at usual", [] { Readiness r; r.hrv = 60; r.usualHRV = 60; return r; }(), "Heart-rate variability", "60 ms", "optimal", 0.75},
        {"hrv a little under", [] { Readiness r; r.hrv = 56; r.usualHRV = 60; return r; }(), "Heart-rate variability", "56 ms", "good", 0.7},
        {"hrv under", [] { Readiness r; r.hrv = 55; r.usualHRV = 60; return r; }(), "Heart-rate variability", "55 ms", "attention", 0.6875},
        {"resting at usual", [] { Readiness r; r.restingHR = 52; r.usualRestingHR = 52; return r; }(), "Resting heart rate", "52 bpm", "optimal", 0.75},
        {"resting a little up", [] { Readiness r; r.restingHR = 56; r.usualRestingHR = 52; return r; }(), "Resting heart rate", "56 bpm", "good", (2 - 56.0 / 52) * 0.75},
        {"resting up", [] { Readiness r; r.restingHR = 57; r.usualRestingHR = 52; return r; }(), "Resting heart rate", "57 bpm", "attention", (2 - 57.0 / 52) * 0.75},
        {"resting far up keeps a sliver", [] { Readiness r; r.restingHR = 120; r.usualRestingHR = 52; return r; }(), "Resting heart rate", "120 bpm", "attention", 0.1},
        {"sleep short", [] { Readiness r; r.sleep = 7.5; r.usualSleep = 8; return r; }(), "Sleep", nullptr, "good", 0.9375 * 0.75},
    };
    for (const auto &c : cases) {
        const QVariantMap row = rowOf(contributors(c.readiness, {}, kNow, QTimeZone::systemTimeZone()), QString::fromLatin1(c.row));
        ASSERT_FALSE(row.isEmpty()) << c.name;
        if (c.value)
            EXPECT_EQ(row.value(QStringLiteral("value")).toString(), QString::fromLatin1(c.value)) << c.name;
        EXPECT_EQ(row.value(QStringLiteral("verdict")).toString(), QString::fromLatin1(c.verdict)) << c.name;
        EXPECT_NEAR(row.value(QStringLiteral("fill")).toDouble(), c.fill, 1e-9) << c.name;
    }
}

// The row is named by the newest value's own day.
TEST(RecoveryContributors, StrainIsTheNewestValueAgainstItsUsualDay)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        double latest;
        int latestDaysAgo;
        const char *name;
        const char *verdict;
        double fill;
    } cases[] = {
        {11, 0, "Today's strain", "optimal", 11 / 21.0},
        {14, 0, "Today's strain", "good", 14 / 21.0},      // exactly 1.4 times the usual
        {14.1, 0, "Today's strain", "attention", 14.1 / 21.0},
        {10.5, 0, "Today's strain", "optimal", 0.5},
        {9, 1, "Yesterday's strain", "optimal", 9 / 21.0},
        {30, 4, "Strain on Sat, Mar 6", "attention", 1},  // days old, still the newest
    };
    for (const auto &c : cases) {
        MetricHistory history;
        QList<DailyMetric> strain = days(MetricKind::Strain, 10, 10);
        if (c.latestDaysAgo > 0) // the newest value is an old one: the later days have none
            strain = strain.mid(0, strain.size() - c.latestDaysAgo);
        strain << DailyMetric{kNow.addDays(-c.latestDaysAgo), MetricKind::Strain, c.latest, QStringLiteral("whoop")};
        history.insert(MetricKind::Strain, strain);
        const QVariantMap card = contributors(Readiness{}, history, kNow, QTimeZone::systemTimeZone());
        ASSERT_EQ(card.value(QStringLiteral("rows")).toList().size(), 1) << c.latest;
        const QVariantMap row = rowOf(card, QString::fromLatin1(c.name));
        ASSERT_FALSE(row.isEmpty()) << c.latest << " has no row " << c.name;
        EXPECT_EQ(row.value(QStringLiteral("value")).toString(), QString::asprintf("%.1f", c.latest));
        EXPECT_EQ(row.value(QStringLiteral("verdict")).toString(), QString::fromLatin1(c.verdict)) << c.latest;
        EXPECT_NEAR(row.value(QStringLiteral("fill")).toDouble(), c.fill, 1e-9) << c.latest;
        EXPECT_EQ(row.value(QStringLiteral("why")).toString(),
                  QStringLiteral("Your usual day is 10.0: a much harder day takes more recovering from"));
    }
    QLocale::setDefault(before);
}

// A usual value from the history needs five days of the thirty before today; sleep has no such
// fallback; the order is fixed and the title names the recovery.
TEST(RecoveryContributors, RowsNeedTheirUsualValues)
{
    Readiness r;
    r.hrv = 50;
    r.sleep = 7;
    r.recovery = 67.5;
    MetricHistory history;
    history.insert(MetricKind::Hrv, days(MetricKind::Hrv, 4, 60));
    history.insert(MetricKind::Sleep, days(MetricKind::Sleep, 10, 8));
    QVariantMap card = contributors(r, history, kNow, QTimeZone::systemTimeZone());
    EXPECT_TRUE(card.value(QStringLiteral("rows")).toList().isEmpty());
    EXPECT_EQ(card.value(QStringLiteral("title")).toString(), QStringLiteral("What made today's 68%"));

    history.insert(MetricKind::Hrv, days(MetricKind::Hrv, 5, 60));
    r.restingHR = 50;
    r.usualRestingHR = 50;
    r.usualSleep = 7;
    card = contributors(r, history, kNow, QTimeZone::systemTimeZone());
    QStringList names;
    for (const QVariant &row : card.value(QStringLiteral("rows")).toList())
        names << row.toMap().value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Heart-rate variability"), QStringLiteral("Resting heart rate"), QStringLiteral("Sleep")}));
    EXPECT_EQ(rowOf(card, QStringLiteral("Heart-rate variability")).value(QStringLiteral("why")).toString(),
              QStringLiteral("Your usual is 60 ms: higher means more recovered"));
    // Values that aren't finite count as missing.
    Readiness broken;
    broken.hrv = std::numeric_limits<double>::quiet_NaN();
    broken.usualHRV = 60;
    broken.recovery = std::numeric_limits<double>::infinity();
    card = contributors(broken, {}, kNow, QTimeZone::systemTimeZone());
    EXPECT_TRUE(card.value(QStringLiteral("rows")).toList().isEmpty());
    EXPECT_EQ(card.value(QStringLiteral("title")).toString(), QStringLiteral("What made today"));
}

TEST(HealthHeadline, SourcesTitleAndSummary)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const struct {
        const char *name;
        QStringList connected;
        QStringList sources;
        const char *line;
    } lines[] = {
        {"nothing", {}, {}, ""},
        {"WHOOP signed in only", {QStringLiteral("WHOOP")}, {}, "WHOOP"},
        {"fixed order", {}, {QStringLiteral("Apple Health"), QStringLiteral("fitbit")}, "Fitbit and Apple Health"},
        {"all three", {QStringLiteral("Fitbit")}, {QStringLiteral("apple watch"), QStringLiteral("WHOOP")}, "WHOOP, Fitbit and Apple Health"},
    };
    for (const auto &c : lines) {
        MetricHistory history;
        int k = 0;
        for (const QString &source : c.sources)
            history.insert(k++ == 0 ? MetricKind::Steps : MetricKind::Hrv, days(MetricKind::Steps, 3, 1, source));
        EXPECT_EQ(sourcesLine(history, c.connected), QString::fromLatin1(c.line)) << c.name;
    }
    // A source only among the older values of a kind isn't named.
    MetricHistory old;
    QList<DailyMetric> steps = days(MetricKind::Steps, 30, 1, QStringLiteral("fitbit"));
    for (int i = 0; i < 16; ++i)
        steps[steps.size() - 1 - i].source = QStringLiteral("whoop");
    old.insert(MetricKind::Steps, steps);
    EXPECT_EQ(sourcesLine(old, {}), QStringLiteral("WHOOP"));

    Readiness r;
    r.tier = Readiness::Tier::Steady;
    r.sleep = 7.25;
    QVariantMap h = headline(r, {}, {}, kNow, us);
    EXPECT_EQ(h.value(QStringLiteral("eyebrow")).toString(), QStringLiteral("Health"));
    EXPECT_EQ(h.value(QStringLiteral("words")).toString(), QStringLiteral("A steady day"));
    EXPECT_EQ(h.value(QStringLiteral("subtitle")).toString(), hoursText(7.25) + QStringLiteral(" asleep \u00b7 a day for steady effort"));
    r.recovery = 71.5;
    r.tier = Readiness::Tier::Push;
    h = headline(r, {}, {QStringLiteral("WHOOP")}, kNow, us);
    EXPECT_EQ(h.value(QStringLiteral("eyebrow")).toString(), QStringLiteral("Health \u00b7 WHOOP"));
    EXPECT_EQ(h.value(QStringLiteral("subtitle")).toString(),
              hoursText(7.25) + QStringLiteral(" asleep \u00b7 72% recovered \u00b7 a good day for a hard session"));
    h = headline(Readiness{}, {}, {}, kNow, us);
    EXPECT_EQ(h.value(QStringLiteral("words")).toString(), QStringLiteral("Health"));
    EXPECT_TRUE(h.value(QStringLiteral("subtitle")).toString().isEmpty());
    EXPECT_EQ(h.value(QStringLiteral("week")).toString(), QStringLiteral(" \u00b7 week 11"));
}

// The week of the year as the locale counts it (CLDR's first day and minimal days): the first of
// January 2027, a Friday, is in week 1 in the United States and in week 53 of 2026 in Germany.
TEST(HealthHeadline, TheWeekOfTheYearFollowsTheLocale)
{
    const struct {
        QDate day;
        QLocale locale;
        int week;
    } cases[] = {
        {QDate(2027, 1, 1), QLocale(QLocale::English, QLocale::UnitedStates), 1},
        {QDate(2027, 1, 1), QLocale(QLocale::German, QLocale::Germany), 53},
        {QDate(2027, 1, 1), QLocale(QLocale::English, QLocale::UnitedKingdom), 53},
        {QDate(2027, 3, 10), QLocale(QLocale::French, QLocale::France), 10},
        {QDate(2027, 3, 10), QLocale(QLocale::English, QLocale::UnitedStates), 11},
        {QDate(2027, 1, 1), QLocale(QLocale::Japanese, QLocale::Japan), 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(weekOfYear(c.day, c.locale), c.week) << c.day.toString(Qt::ISODate).toStdString() << " " << c.locale.name().toStdString();
}

// The sleep columns: the last seven nights of the thirty calendar days, the ceiling, short
// nights against the usual, the stages with light as what's left, awake from the recorded night.
TEST(SleepColumns, NightsCeilingAndShortNights)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    MetricHistory history;
    QList<DailyMetric> sleep;
    // Nine nights: the two oldest fall out of the seven.
    const double totals[] = {7, 7, 7.5, 8, 7.65, 7.64, 10.2, 7.2, 7.8};
    for (int i = 0; i < 9; ++i)
        sleep << DailyMetric{kNow.addDays(i - 8), MetricKind::Sleep, totals[i], QStringLiteral("whoop")};
    history.insert(MetricKind::Sleep, sleep);
    history.insert(MetricKind::DeepSleep, {DailyMetric{kNow.addDays(-2), MetricKind::DeepSleep, 1.5, QStringLiteral("whoop")}});
    history.insert(MetricKind::RemSleep, {DailyMetric{kNow.addDays(-2), MetricKind::RemSleep, 9, QStringLiteral("whoop")}});
    SleepNight recorded;
    recorded.start = kNow.addDays(-2).addSecs(-8 * 3600);
    recorded.end = kNow.addDays(-2);
    recorded.asleep = 10.2;
    recorded.awake = 0.4;
    Readiness r;
    r.usualSleep = 8;
    const QVariantMap card = sleepColumns(r, history, {recorded}, kNow, zone, us);
    const QVariantList nights = card.value(QStringLiteral("nights")).toList();
    ASSERT_EQ(nights.size(), 7);
    EXPECT_EQ(nights.first().toMap().value(QStringLiteral("hours")).toString(), hoursText(7.5));
    // 10.2 asleep and 0.4 awake: the ceiling is 11.1.
    EXPECT_NEAR(card.value(QStringLiteral("ceiling")).toDouble(), 11.1, 1e-9);
    const QVariantMap longNight = nights[4].toMap();
    EXPECT_NEAR(longNight.value(QStringLiteral("value")).toDouble(), 10.6, 1e-9);
    // Deep and REM above the total leave light at 0, never below.
    const QVariantList parts = longNight.value(QStringLiteral("parts")).toList();
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[1].toMap().value(QStringLiteral("value")).toDouble(), 0);
    EXPECT_EQ(parts[3].toMap().value(QStringLiteral("value")).toDouble(), 0.4);
    EXPECT_EQ(longNight.value(QStringLiteral("rows")).toList().size(), 4);
    EXPECT_EQ(nights[3].toMap().value(QStringLiteral("rows")).toList().size(), 3); // no awake of its own
    EXPECT_EQ(card.value(QStringLiteral("stages")).toStringList(),
              (QStringList{QStringLiteral("deep"), QStringLiteral("light"), QStringLiteral("rem"), QStringLiteral("awake")}));
    // 0.35 h under the usual isn't short, 0.36 h is.
    EXPECT_FALSE(nights[2].toMap().value(QStringLiteral("short")).toBool()); // 7.65
    EXPECT_TRUE(nights[3].toMap().value(QStringLiteral("short")).toBool());  // 7.64
    EXPECT_EQ(card.value(QStringLiteral("usualText")).toString(), QStringLiteral("usual ") + hoursText(8));

    // Five nights of 7 to 8 hours and no usual (four before today are too few for one): a
    // ceiling of 9, nothing short, three stages.
    MetricHistory plain;
    QList<DailyMetric> week;
    for (int i = 0; i < 5; ++i)
        week << DailyMetric{kNow.addDays(i - 4), MetricKind::Sleep, 7 + i / 4.0, QStringLiteral("whoop")};
    plain.insert(MetricKind::Sleep, week);
    const QVariantMap simple = sleepColumns(Readiness{}, plain, {}, kNow, zone, us);
    EXPECT_EQ(simple.value(QStringLiteral("ceiling")).toDouble(), 9);
    EXPECT_FALSE(simple.contains(QStringLiteral("usual")));
    EXPECT_EQ(simple.value(QStringLiteral("stages")).toStringList().size(), 3);
    for (const QVariant &n : simple.value(QStringLiteral("nights")).toList())
        EXPECT_FALSE(n.toMap().value(QStringLiteral("short")).toBool());
    // No nights: the ceiling stays 9.
    EXPECT_EQ(sleepColumns(Readiness{}, {}, {}, kNow, zone, us).value(QStringLiteral("ceiling")).toDouble(), 9);
}

// The thirty days count calendar days: across the clocks' change in October a night 29 days back
// stays in (29 days of seconds from today's start would end an hour into it), one 30 days back doesn't.
TEST(SleepColumns, TheWindowCountsCalendarDaysAcrossTheClockChange)
{
    const QTimeZone london("Europe/London");
    const QDateTime now(QDate(2027, 11, 5), QTime(0, 30), london);
    MetricHistory history;
    history.insert(MetricKind::Sleep,
                   {DailyMetric{QDateTime(QDate(2027, 10, 6), QTime(0, 0), london), MetricKind::Sleep, 7, QStringLiteral("whoop")},
                    DailyMetric{QDateTime(QDate(2027, 10, 7), QTime(0, 0), london), MetricKind::Sleep, 8, QStringLiteral("whoop")}});
    const QVariantList nights = sleepColumns(Readiness{}, history, {}, now, london, QLocale(QLocale::English, QLocale::UnitedStates))
                                    .value(QStringLiteral("nights"))
                                    .toList();
    ASSERT_EQ(nights.size(), 1);
    EXPECT_EQ(nights.first().toMap().value(QStringLiteral("hours")).toString(), hoursText(8));
}
