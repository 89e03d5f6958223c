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

TEST(RecoveryContributors, StrainIsTheNewestValueAgainstItsUsualDay)
{
    const struct {
        double latest;
        int latestDaysAgo;
        const char *verdict;
        double fill;
    } cases[] = {
        {11, 0, "optimal", 11 / 21.0},
        {14, 0, "good", 14 / 21.0},      // exactly 1.4 times the usual
        {14.1, 0, "attention", 14.1 / 21.0},
        {10.5, 0, "optimal", 0.5},
        {30, 4, "attention", 1},          // days old, still the newest
    };
    for (const auto &c : cases) {
        MetricHistory history;
        QList<DailyMetric> strain = days(MetricKind::Strain, 10, 10);
        if (c.latestDaysAgo > 0) // the newest value is an old one: the later days have none
            strain = strain.mid(0, strain.size() - c.latestDaysAgo);
        strain << DailyMetric{kNow.addDays(-c.latestDaysAgo), MetricKind::Strain, c.latest, QStringLiteral("whoop")};
        history.insert(MetricKind::Strain, strain);
        const QVariantMap row = rowOf(contributors(Readiness{}, history, kNow, QTimeZone::systemTimeZone()),
                                      QStringLiteral("Yesterday's strain"));
        ASSERT_FALSE(row.isEmpty()) << c.latest;
        EXPECT_EQ(row.value(QStringLiteral("value")).toString(), QString::asprintf("%.1f", c.latest));
        EXPECT_EQ(row.value(QStringLiteral("verdict")).toString(), QString::fromLatin1(c.verdict)) << c.latest;
        EXPECT_NEAR(row.value(QStringLiteral("fill")).toDouble(), c.fill, 1e-9) << c.latest;
        EXPECT_EQ(row.value(QStringLiteral("why")).toString(),
                  QStringLiteral("Your usual day is 10.0: a much harder day takes more recovering from"));
    }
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
