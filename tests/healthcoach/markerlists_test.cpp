// The shared orders and phrases of lab results and workouts: the report order by group then
// name, the trend and earlier-value phrases, the window mean's bounds and floor, and workouts by
// sport and by count.
#include "healthcoach/markerlists.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

LabMarker marker(const QString &name, const QString &group, double value = 1, QDateTime date = {})
{
    LabMarker m;
    m.key = name.toLower();
    m.name = name;
    m.group = group;
    m.value = value;
    m.date = date;
    return m;
}

Workout workout(const QString &id, const QString &sport)
{
    return Workout{id, sport, QDateTime(QDate(2025, 3, 1), QTime(9, 0), kZone),
                   QDateTime(QDate(2025, 3, 1), QTime(10, 0), kZone), QStringLiteral("WHOOP")};
}

} // namespace

TEST(LabMarkerReportOrder, GroupPlaceThenNameUnlistedLast)
{
    QList<LabMarker> markers{marker(QStringLiteral("Zeta"), QStringLiteral("Special")),
                             marker(QStringLiteral("LDL"), QStringLiteral("Lipids")),
                             marker(QStringLiteral("Alpha"), QStringLiteral("Other")),
                             marker(QStringLiteral("HDL"), QStringLiteral("Lipids")),
                             marker(QStringLiteral("Beta"), QStringLiteral("Another")),
                             marker(QStringLiteral("Hemoglobin"), QStringLiteral("Blood count"))};
    std::ranges::stable_sort(markers, labMarkerReportOrder);
    QStringList names;
    for (const LabMarker &m : markers)
        names << m.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Hemoglobin"), QStringLiteral("HDL"), QStringLiteral("LDL"),
                                  QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Zeta")}));
    EXPECT_FALSE(labMarkerReportOrder(marker(QStringLiteral("A"), QStringLiteral("Liver")),
                                      marker(QStringLiteral("A"), QStringLiteral("Liver"))));
}

TEST(LabMarkerReportOrder, ByNameIsStable)
{
    LabMarker first = marker(QStringLiteral("B"), QStringLiteral("Liver"), 1);
    LabMarker second = marker(QStringLiteral("B"), QStringLiteral("Lipids"), 2);
    const QList<LabMarker> sorted = labMarkersByName({first, marker(QStringLiteral("A"), QStringLiteral("Other")), second});
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].name, QStringLiteral("A"));
    EXPECT_EQ(sorted[1].value, 1);
    EXPECT_EQ(sorted[2].value, 2);
}

TEST(MarkerPhrases, TrendAndEarlierValue)
{
    const QDateTime march(QDate(2024, 3, 14), QTime(8, 0), kZone);
    const LabMarker previous = marker(QStringLiteral("LDL"), QStringLiteral("Lipids"), 5.2, march);
    EXPECT_EQ(markerTrendText(previous, marker(QStringLiteral("LDL"), {}, 4.1), kZone, kEnglish),
              QStringLiteral(", down from 5.2 in Mar 2024"));
    EXPECT_EQ(markerTrendText(previous, marker(QStringLiteral("LDL"), {}, 6), kZone, kEnglish),
              QStringLiteral(", up from 5.2 in Mar 2024"));
    EXPECT_EQ(markerTrendText(previous, marker(QStringLiteral("LDL"), {}, 5.2), kZone, kEnglish),
              QStringLiteral(", unchanged from 5.2 in Mar 2024"));
    EXPECT_EQ(markerEarlierText(previous, kZone, kEnglish), QStringLiteral("5.2 (Mar 24)"));
    LabMarker bounded = previous;
    bounded.value = 0.5;
    bounded.bound = QStringLiteral("<");
    EXPECT_EQ(markerEarlierText(bounded, kZone, kEnglish), QStringLiteral("< 0.5 (Mar 24)"));
    // The month is the one in the store's zone: 23:30 UTC on 31 March is April in Berlin.
    bounded.date = QDateTime(QDate(2024, 3, 31), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(markerEarlierText(bounded, kZone, kEnglish), QStringLiteral("< 0.5 (Apr 24)"));
}

TEST(DailyMean, WindowBoundsFloorAndKind)
{
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0), kZone);
    const auto day = [&](double daysAgo) { return now.addSecs(qint64(-daysAgo * 86400)); };
    Chosen chosen;
    // Five values of the window [now − 30 d, now): one on its start, none on its end.
    for (double ago : {30.0, 20.0, 10.0, 5.0, 1.0})
        chosen.metrics << DailyMetric{day(ago), MetricKind::Sleep, ago, QStringLiteral("WHOOP")};
    chosen.metrics << DailyMetric{day(0), MetricKind::Sleep, 1000, QStringLiteral("WHOOP")};
    chosen.metrics << DailyMetric{day(30.001), MetricKind::Sleep, 1000, QStringLiteral("WHOOP")};
    chosen.metrics << DailyMetric{day(3), MetricKind::Steps, 1000, QStringLiteral("WHOOP")};
    EXPECT_EQ(dailyMean(MetricKind::Sleep, 0, 30, chosen, now), (30.0 + 20 + 10 + 5 + 1) / 5);
    // Ending a day ago leaves out the value from exactly a day ago: four are too few.
    EXPECT_EQ(dailyMean(MetricKind::Sleep, 1, 30, chosen, now), std::nullopt);
    chosen.metrics << DailyMetric{day(2), MetricKind::Sleep, 2, QStringLiteral("WHOOP")};
    EXPECT_EQ(dailyMean(MetricKind::Sleep, 1, 30, chosen, now), (30.0 + 20 + 10 + 5 + 2) / 5);
    EXPECT_EQ(dailyMean(MetricKind::Steps, 0, 30, chosen, now), std::nullopt);
}

TEST(WorkoutGroups, BySportAndByCount)
{
    EXPECT_TRUE(workoutsBySport({}).isEmpty());
    const auto bySport = workoutsBySport({workout(QStringLiteral("1"), QStringLiteral("Run")),
                                          workout(QStringLiteral("2"), QStringLiteral("Yoga")),
                                          workout(QStringLiteral("3"), QStringLiteral("Run")),
                                          workout(QStringLiteral("4"), QStringLiteral("Swim"))});
    ASSERT_EQ(bySport.size(), 3);
    ASSERT_EQ(bySport.value(QStringLiteral("Run")).size(), 2);
    EXPECT_EQ(bySport.value(QStringLiteral("Run"))[0].id, QStringLiteral("1"));
    EXPECT_EQ(bySport.value(QStringLiteral("Run"))[1].id, QStringLiteral("3"));

    QList<std::pair<QString, QList<Workout>>> sports{
        {QStringLiteral("Yoga"), {workout(QStringLiteral("2"), QStringLiteral("Yoga"))}},
        {QStringLiteral("Run"), bySport.value(QStringLiteral("Run"))},
        {QStringLiteral("Swim"), {workout(QStringLiteral("4"), QStringLiteral("Swim"))}}};
    sportsByCount(sports);
    EXPECT_EQ(sports[0].first, QStringLiteral("Run"));
    EXPECT_EQ(sports[1].first, QStringLiteral("Yoga"));
    EXPECT_EQ(sports[2].first, QStringLiteral("Swim"));
}
