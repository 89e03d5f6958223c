// The weight goal in its setting, the marker a supplement is linked to, and doses counted by
// supplement rather than by a name inside a note.
#include "healthcoach/bodynumbers.h"
#include "healthcoach/supplementlinks.h"
#include "healthcoach/weightgoal.h"

#include "app/settingsstore.h"
#include "healthtoolstest.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

using namespace mivel;
using namespace mivel::health;
using namespace mivel::test;

namespace {

Supplement supplementNamed(const char *name, const QDateTime &started = daysAgo(60))
{
    Supplement s;
    s.name = QString::fromUtf8(name);
    s.started = started;
    s.marker = supplementMarker(s.name);
    return s;
}

} // namespace

TEST(WeightGoals, AGoalIsKeptWithItsDatesFrom2001AndAnUnreadableOneIsNone)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    const WeightGoal goal{75, daysAgo(-70), 80.4, kNow};
    ASSERT_TRUE(WeightGoal::save(settings, goal));
    EXPECT_EQ(WeightGoal::load(settings), goal);
    const QJsonObject stored =
        QJsonDocument::fromJson(settings.stringValue(QLatin1String(kWeightGoalKey)).toUtf8()).object();
    EXPECT_DOUBLE_EQ(stored.value(QLatin1String("started")).toDouble(), double(kNow.toSecsSinceEpoch() - 978307200));

    for (const char *bad : {R"({"target":75,"from":80,"by":1e400,"started":0})", R"({"target":"75","from":80,"by":1,"started":0})",
                            R"({"from":80,"by":1,"started":0})", "not json", R"([75])"}) {
        settings.setValue(QLatin1String(kWeightGoalKey), QString::fromLatin1(bad));
        EXPECT_FALSE(WeightGoal::load(settings)) << bad;
    }
    ASSERT_TRUE(WeightGoal::save(settings, std::nullopt));
    EXPECT_FALSE(settings.contains(QLatin1String(kWeightGoalKey)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(WeightGoal::save(settings, WeightGoal{nan, daysAgo(-70), 80, kNow}));
    EXPECT_FALSE(settings.contains(QLatin1String(kWeightGoalKey))) << "a goal that can't be kept writes nothing";
}

TEST(WeightGoals, ThePaceCountsAtLeastOneWeekAndIsSteadyUpTo0Point6)
{
    struct Case {
        double target, latest;
        int daysAhead;
        double pace;
        bool steady;
    } cases[] = {{75, 80, 70, -0.5, true}, {76, 82, 56, -0.75, false}, {78, 80, 3, -2, false}, {80, 75.8, 49, 0.6, true},
                 {80, 75.73, 49, 0.61, false}};
    for (const Case &c : cases) {
        const double pace = weeklyPace(c.target, c.latest, kNow.addSecs(qint64(c.daysAhead) * 86400), kNow);
        EXPECT_NEAR(pace, c.pace, 1e-9) << c.target << " from " << c.latest;
        EXPECT_EQ(isSteadyPace(pace), c.steady) << c.target << " from " << c.latest;
    }
}

TEST(SupplementLinks, ANameLinksToTheMarkerItIsMeantToMove)
{
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"Vitamin D3", QStringLiteral("vitamin_d")},      {"D3 2000 IU", QStringLiteral("vitamin_d")},
        {"Omega-3 fish oil", QStringLiteral("triglycerides")}, {"Ferrous sulfate", QStringLiteral("ferritin")},
        {"Methyl B12", QStringLiteral("vitamin_b12")},    {"Red yeast rice", QStringLiteral("ldl")},
        {"Creatine", std::nullopt},                         {"Melatonin", std::nullopt}};
    for (const auto &[name, marker] : cases)
        EXPECT_EQ(supplementMarker(QString::fromUtf8(name)), marker) << name;
}

TEST(SupplementLinks, TheEffectComparesTheResultBeforeWithOneMoreThanThreeWeeksAfter)
{
    const QDateTime started = daysAgo(90);
    const Supplement d3 = supplementNamed("Vitamin D3", started);
    auto marker = [](double value, const QDateTime &date) {
        LabMarker m;
        m.key = QStringLiteral("vitamin_d");
        m.name = QStringLiteral("Vitamin D");
        m.value = value;
        m.unit = QStringLiteral("ng/mL");
        m.date = date;
        return m;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(supplementEffect(d3, {marker(18, daysAgo(120)), marker(21, daysAgo(95)), marker(42, daysAgo(10))}, kRome, english),
              QStringLiteral("Vitamin D 21 \u2192 42 since you started it in December"));
    EXPECT_FALSE(supplementEffect(d3, {marker(21, daysAgo(95)), marker(30, started.addDays(20))}, kRome, english))
        << "20 days after the start is too soon";
    EXPECT_FALSE(supplementEffect(d3, {marker(42, daysAgo(10))}, kRome, english)) << "no result before the start";
}

TEST(SupplementDoses, DosesCountBySupplementNotByANameInsideANote)
{
    const Supplement d = supplementNamed("Vitamin D");
    const Supplement d3 = supplementNamed("Vitamin D3");
    const QList<Supplement> both{d, d3};
    auto noted = [](const QString &note, const QDateTime &when) {
        HealthLog log;
        log.kind = QString::fromLatin1(kSupplementLog);
        log.value = 1;
        log.note = note;
        log.date = when;
        return log;
    };
    const QList<HealthLog> logs{doseLog(d3, daysAgo(3)),
                                doseLog(d3, daysAgo(2)),
                                doseLog(d, daysAgo(2)),
                                noted(QStringLiteral("took my vitamin d3"), daysAgo(1)),
                                noted(QStringLiteral("vitamin d3"), daysAgo(1)),
                                doseLog(d3, daysAgo(40))};
    EXPECT_EQ(dosesSince(d, both, logs, daysAgo(10)), 1) << "Vitamin D3's doses are not Vitamin D's";
    EXPECT_EQ(dosesSince(d3, both, logs, daysAgo(10)), 3) << "two by id, one note that is its whole name";
    EXPECT_EQ(dosesSince(d3, both, logs, daysAgo(50)), 4);
    // A whole name two supplements share counts for neither.
    const Supplement again = supplementNamed("vitamin d3 ");
    EXPECT_EQ(dosesSince(d3, {d, d3, again}, logs, daysAgo(10)), 2);
}

TEST(SupplementDoses, AStopByNameFindsOnlyWholeNamesStillTaken)
{
    Supplement old = supplementNamed("Magnesium");
    old.stopped = daysAgo(5);
    const QList<Supplement> all{supplementNamed("Vitamin D3"), supplementNamed("Iron"), old};
    EXPECT_EQ(supplementsNamed(QStringLiteral("  vitamin d3 "), all).size(), 1);
    for (const char *partial : {"d3", "a", "Vitamin", "Vitamin D3 2000", "Magnesium", ""})
        EXPECT_TRUE(supplementsNamed(QString::fromLatin1(partial), all).isEmpty()) << partial;
}

TEST(BodyNumbers, GlucoseTimeInRangeNeeds24ReadingsAndCountsBothEnds)
{
    QList<HealthReading> readings;
    for (int i = 0; i < 23; ++i)
        readings << HealthReading{QString::fromLatin1(kGlucoseReading), daysAgo(1).addSecs(i * 300), i < 6 ? 150.0 : 70.0,
                                  std::nullopt, QStringLiteral("Apple Health")};
    EXPECT_FALSE(glucoseTimeInRange(readings));
    readings << HealthReading{QString::fromLatin1(kGlucoseReading), daysAgo(1), 140, std::nullopt, QStringLiteral("Apple Health")};
    EXPECT_DOUBLE_EQ(*glucoseTimeInRange(readings), 18.0 / 24.0);
}
