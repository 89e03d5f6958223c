// The notes under an opened lab marker: the explanation table against the lab catalogue, the
// range words, the recheck date and sentence (calendar months against 30-day periods), the
// changes between two tests with each measure's data floor and threshold, and the rows the panel
// shows for explanations, supplements and a single result.
#include "healthcoach/markernotes.h"

#include "healthstore/labcatalog.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

QDateTime at(int y, int m, int d, int hour = 9)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0), kZone);
}

LabMarker result(double value, std::optional<double> low, std::optional<double> high, const QDateTime &date,
                 const QString &key = QStringLiteral("vitamin_d"), const QString &name = QStringLiteral("Vitamin D"))
{
    LabMarker m;
    m.key = key;
    m.name = name;
    m.value = value;
    m.low = low;
    m.high = high;
    m.date = date;
    m.group = QStringLiteral("Vitamins & minerals");
    return m;
}

// `count` daily values of `kind`, one a day back from `last`.
void addDaily(Chosen &chosen, MetricKind kind, const QDateTime &last, int count, double value)
{
    for (int i = 0; i < count; ++i)
        chosen.metrics << DailyMetric{last.date().addDays(-i).startOfDay(kZone), kind, value, QStringLiteral("WHOOP")};
}

Supplement supplement(const QString &name, const QDateTime &started, std::optional<QString> marker = {})
{
    Supplement s;
    s.name = name;
    s.started = started;
    s.marker = std::move(marker);
    return s;
}

const QDateTime kPrevious = at(2025, 1, 10);
const QDateTime kThis = at(2025, 6, 10);

} // namespace

TEST(MarkerExplanations, ThirtyEightCatalogueTestsEachExplainedAndUnknownKeysAreNot)
{
    const QStringList keys = explainedMarkerKeys();
    EXPECT_EQ(keys.size(), 38);
    EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()).size(), 38);
    for (const QString &key : keys) {
        // A key the catalogue never gives a result would never find its explanation.
        EXPECT_NE(labs::entryForKey(key), nullptr) << key.toStdString();
        const auto e = markerExplanation(key);
        ASSERT_TRUE(e) << key.toStdString();
        EXPECT_TRUE(e->what.endsWith(u'.') && e->moves.endsWith(u'.')) << key.toStdString();
    }
    EXPECT_EQ(markerExplanation(QStringLiteral("ldl")),
              (MarkerExplanation{QStringLiteral("Cholesterol carried by LDL particles — the one most tied to heart risk."),
                                 QStringLiteral("Saturated and trans fat, soluble fibre (oats, beans), weight, genetics; "
                                                "it usually responds over 6–12 weeks.")}));
    EXPECT_EQ(markerExplanation(QStringLiteral("bilirubin"))->moves,
              QStringLiteral("Fasting, illness; a mildly high value is often a harmless family trait (Gilbert's)."));
    EXPECT_FALSE(markerExplanation(QStringLiteral("lipoprotein_a")));
    EXPECT_FALSE(markerExplanation(QStringLiteral("LDL"))); // exact keys only
}

TEST(MarkerRange, BoundsDecideOutsideAndWithin)
{
    struct Case {
        double value;
        std::optional<double> low, high;
        bool outside, within;
    } cases[] = {
        {30, 30, 100, false, true},  {29.9, 30, 100, true, false},         {100, 30, 100, false, true},
        {100.1, 30, 100, true, false}, {5.2, std::nullopt, 5, true, false}, {4, std::nullopt, 5, false, true},
        {50, std::nullopt, std::nullopt, false, false},
    };
    for (const Case &c : cases) {
        const LabMarker m = result(c.value, c.low, c.high, kThis);
        EXPECT_EQ(outsideRange(m), c.outside) << c.value;
        EXPECT_EQ(withinRange(m), c.within) << c.value;
    }
}

TEST(MarkerRecheck, ThreeCalendarMonthsOutsideTwelveOtherwise)
{
    const QDateTime tested = at(2025, 2, 1);
    EXPECT_EQ(recheckDate(result(29.9, 30, 100, tested), kZone), at(2025, 5, 1));
    EXPECT_EQ(recheckDate(result(30, 30, 100, tested), kZone), at(2026, 2, 1));
    EXPECT_EQ(recheckDate(result(30, std::nullopt, std::nullopt, tested), kZone), at(2026, 2, 1));
}

TEST(MarkerRecheck, TheSentenceBeforeAndOnceDue)
{
    const QDateTime tested = at(2025, 2, 1);
    // Due on 1 May, 89 days on: two whole 30-day periods.
    EXPECT_EQ(recheckText(result(29.9, 30, 100, tested), at(2025, 5, 1), kZone, kEnglish),
              QStringLiteral("Due for a recheck — it was outside its range 2 months ago. Or as your doctor advises."));
    EXPECT_EQ(recheckText(result(29.9, 30, 100, tested), at(2025, 4, 30), kZone, kEnglish),
              QStringLiteral("Worth rechecking around May 2025, or as your doctor advises."));
    EXPECT_EQ(recheckText(result(50, std::nullopt, std::nullopt, tested), at(2026, 2, 1), kZone, kEnglish),
              QStringLiteral("Due for a recheck — it's been a year. Or as your doctor advises."));
    EXPECT_EQ(recheckText(result(50, 30, 100, tested), at(2026, 1, 1), kZone, kEnglish),
              QStringLiteral("Worth rechecking around February 2026, or as your doctor advises."));
}

TEST(MarkerChanges, SleepNeedsTwentyDaysAWindowAndAThirdOfAnHour)
{
    struct Case {
        int beforeDays, afterDays;
        double before, after;
        const char *line; // none: no line
    } cases[] = {
        {20, 20, 7.0, 7.4, "Sleep 7 h 24 (was 7 h 00)"},
        {20, 20, 7.0, 7.3, nullptr},
        {19, 30, 5.0, 8.0, nullptr},
        {30, 19, 5.0, 8.0, nullptr},
        {20, 20, 8.0, 6.5, "Sleep 6 h 30 (was 8 h 00)"},
    };
    for (const Case &c : cases) {
        Chosen chosen;
        addDaily(chosen, MetricKind::Sleep, kPrevious, c.beforeDays, c.before);
        addDaily(chosen, MetricKind::Sleep, kThis, c.afterDays, c.after);
        const QStringList lines = changesBetweenTests(kPrevious, kThis, chosen, {}, {}, kZone, kEnglish);
        if (c.line)
            EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.line)});
        else
            EXPECT_TRUE(lines.isEmpty()) << lines.join(u'|').toStdString();
    }
}

TEST(MarkerChanges, StepsTrainingFoodWeightAndSupplementsInOrder)
{
    Chosen chosen;
    addDaily(chosen, MetricKind::Steps, kPrevious, 25, 7000);
    addDaily(chosen, MetricKind::Steps, kThis, 25, 9500.5);
    // 12 workouts in the window before this test, 2 in the one before the previous.
    for (int i = 0; i < 12; ++i)
        chosen.workouts << Workout{QString::number(i), QStringLiteral("Run"), kThis.addDays(-3 * i - 1),
                                   kThis.addDays(-3 * i - 1).addSecs(1800), QStringLiteral("WHOOP")};
    for (int i = 0; i < 2; ++i)
        chosen.workouts << Workout{QStringLiteral("p%1").arg(i), QStringLiteral("Ride"), kPrevious.addDays(-i - 1),
                                   kPrevious.addDays(-i - 1).addSecs(1800), QStringLiteral("WHOOP")};
    // Four weigh-ins between the tests (the first at the previous test's day start is outside).
    const double weights[] = {82.4, 81.8, 81.2, 80.9};
    for (int i = 0; i < 4; ++i)
        chosen.metrics << DailyMetric{kPrevious.date().addDays(10 + 20 * i).startOfDay(kZone), MetricKind::Weight,
                                      weights[i], QStringLiteral("Apple Health")};
    // Two meals a day on 20 days in each window: fibre up by 10 g a day, sugar by 2 g, protein the same.
    QList<MealNutrients> meals;
    for (int i = 0; i < 20; ++i) {
        meals << MealNutrients{kPrevious.addDays(-i).addSecs(-3600), 50, 8, 20}
              << MealNutrients{kPrevious.addDays(-i).addSecs(-7200), 50, 8, 20}
              << MealNutrients{kThis.addDays(-i).addSecs(-3600), 50, 13, 21}
              << MealNutrients{kThis.addDays(-i).addSecs(-7200), 50, 13, 21};
    }
    const QList<Supplement> supplements{supplement(QStringLiteral("Psyllium"), kPrevious),
                                        supplement(QStringLiteral("Vitamin D3"), at(2025, 3, 2)),
                                        supplement(QStringLiteral("Omega-3"), kThis),
                                        supplement(QStringLiteral("Zinc"), kThis.addSecs(1))};
    EXPECT_EQ(changesBetweenTests(kPrevious, kThis, chosen, supplements, meals, kZone, kEnglish),
              (QStringList{QStringLiteral("Steps 9,501/day (was 7,000/day)"), QStringLiteral("Training 0.9×/week (was 0.2)"),
                           QStringLiteral("Fibre 26 g/day (was 16)"), QStringLiteral("Weight −1.5 kg"),
                           QStringLiteral("Started Vitamin D3 in March"), QStringLiteral("Started Omega-3 in June")}));
}

TEST(MarkerChanges, TooFewWeighInsOrFoodDaysGiveNoLine)
{
    Chosen chosen;
    const double weights[] = {82.4, 81.0, 79.0};
    for (int i = 0; i < 3; ++i)
        chosen.metrics << DailyMetric{kPrevious.date().addDays(10 + 20 * i).startOfDay(kZone), MetricKind::Weight,
                                      weights[i], QStringLiteral("Apple Health")};
    QList<MealNutrients> meals;
    for (int i = 0; i < 20; ++i)
        meals << MealNutrients{kThis.addDays(-i), 50, 40, 20};
    for (int i = 0; i < 19; ++i)
        meals << MealNutrients{kPrevious.addDays(-i), 10, 5, 5};
    EXPECT_TRUE(changesBetweenTests(kPrevious, kThis, chosen, {}, meals, kZone, kEnglish).isEmpty());
}

TEST(MarkerNotesRows, ExplanationNextTestChangesSupplementsInOrder)
{
    const LabMarker feb = result(18, 30, 100, at(2025, 2, 10));
    const LabMarker mar = result(24, 30, 100, at(2025, 3, 10));
    Supplement d3 = supplement(QStringLiteral("Vitamin D3"), at(2025, 3, 1), QStringLiteral("vitamin_d"));
    d3.dose = QStringLiteral("2000 IU");
    const Supplement other = supplement(QStringLiteral("Iron"), at(2025, 1, 1), QStringLiteral("ferritin"));
    const QList<Supplement> supplements{other, d3};
    const QDateTime now = at(2025, 3, 20);

    // Nine days after the start: too soon to say how it moved.
    QList<MarkerNote> notes = markerNotes(mar, {feb, mar}, supplements, Chosen{}, {}, now, kZone, kEnglish);
    ASSERT_EQ(notes.size(), 4);
    EXPECT_EQ(notes[0].symbol, QStringLiteral("info.circle.fill"));
    EXPECT_EQ(notes[0].title, markerExplanation(QStringLiteral("vitamin_d"))->what);
    EXPECT_EQ(notes[1].title, QStringLiteral("Next test"));
    EXPECT_EQ(notes[1].tint, QStringLiteral("#FF9F0A"));
    EXPECT_EQ(notes[1].text, QStringLiteral("Worth rechecking around June 2025, or as your doctor advises."));
    // The supplement started between the tests is the one change.
    EXPECT_EQ(notes[2].text, QStringLiteral("Started Vitamin D3 in March"));
    EXPECT_EQ(notes[3].title, QStringLiteral("Vitamin D3 · 2000 IU"));
    EXPECT_EQ(notes[3].text, QStringLiteral("Taken since Mar 1 — the next test will show if it moved Vitamin D."));

    const LabMarker may = result(42, 30, 100, at(2025, 5, 1));
    notes = markerNotes(may, {feb, mar, may}, supplements, Chosen{}, {}, at(2025, 5, 2), kZone, kEnglish);
    ASSERT_EQ(notes.size(), 3); // nothing changed between March and May
    EXPECT_EQ(notes[1].tint, QString()); // within its range: the secondary colour
    EXPECT_EQ(notes[2].text, QStringLiteral("Vitamin D 18 → 42 since you started it in March"));
}

TEST(MarkerNotesRows, UnknownKeyAndSingleResultKeepOnlyTheNextTest)
{
    const LabMarker alone = result(12, std::nullopt, std::nullopt, at(2025, 3, 10), QStringLiteral("lipoprotein_a"),
                                   QStringLiteral("Lipoprotein(a)"));
    const QList<MarkerNote> notes = markerNotes(alone, {alone}, {}, Chosen{}, {}, at(2025, 3, 20), kZone, kEnglish);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].title, QStringLiteral("Next test"));
    EXPECT_EQ(notes[0].tint, QStringLiteral("#FF9F0A")); // no bounds: not within a range
}
