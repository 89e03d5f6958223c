// The life marks on a measure's chart: which finding decides, which days its habit marks, the
// lag that moves a mark to the day after, and the range that keeps or drops it.
#include "healthcoach/lifemarks.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDate kLast(2026, 3, 29);

LifeFinding sure(const QString &id, DayFeature outcome, const QString &symbol)
{
    LifeFinding f;
    f.id = id;
    f.outcome = outcome;
    f.symbol = symbol;
    f.tier = Confidence::High;
    return f;
}

// Ten days up to kLast; `values` gives the features of some of them by how many days before kLast.
QList<LifeDay> table(const std::map<int, std::map<DayFeature, double>> &values)
{
    QList<LifeDay> days;
    for (int back = 9; back >= 0; --back) {
        LifeDay day{kLast.addDays(-back).startOfDay(kZone), {}};
        if (const auto it = values.find(back); it != values.end())
            day.values = it->second;
        days << day;
    }
    return days;
}

// The marked days, as days before kLast.
std::vector<int> marked(const QList<LifeMark> &marks)
{
    std::vector<int> back;
    for (const LifeMark &m : marks)
        back.push_back(int(m.day.toTimeZone(kZone).date().daysTo(kLast)));
    return back;
}

} // namespace

TEST(LifeMarks, TheFirstSureFindingAboutTheMeasureMarksItsHabitsDays)
{
    const QString lateMeal = QStringLiteral("lateMeal") + QChar(0x2192) + QStringLiteral("recovery");
    const QString lateScreen = QStringLiteral("lateScreen") + QChar(0x2192) + QStringLiteral("recovery");
    const QString meetingsMood = QStringLiteral("meetingsMood") + QChar(0x2192) + QStringLiteral("mood");
    // Late dinners 7, 5 (rejected: 0), 4, 0 days back; a late evening on the computer 6 days back;
    // four hours of meetings 3 days back.
    const QList<LifeDay> days = table({{7, {{DayFeature::LateMeal, 1}}},
                                       {6, {{DayFeature::LateScreen, 60}, {DayFeature::LateMeal, 0}}},
                                       {5, {{DayFeature::LateMeal, 0}}},
                                       {4, {{DayFeature::LateMeal, 2}}},
                                       {3, {{DayFeature::Meetings, 4.5}}},
                                       {0, {{DayFeature::LateMeal, 1}}}});
    // The chart's range: from 6 days back to the end of kLast.
    const DayRange range{kLast.addDays(-6).startOfDay(kZone), kLast.addDays(1).startOfDay(kZone).addSecs(-1)};
    struct Case {
        const char *name;
        MetricKind kind;
        QList<LifeFinding> findings;
        std::vector<int> expected;
        QString lead;
    };
    const Case cases[] = {
        // Lag 1: the mark stands on the morning after; the late dinner of kLast lands past the
        // range and the one 7 days back lands on its first day.
        {"late dinners mark the next recovery", MetricKind::Recovery,
         {sure(lateMeal, DayFeature::Recovery, QStringLiteral("fork.knife"))}, {6, 3}, QStringLiteral("After late dinners")},
        // Only the first finding about the outcome counts.
        {"the first finding decides", MetricKind::Recovery,
         {sure(lateScreen, DayFeature::Recovery, QStringLiteral("laptopcomputer")),
          sure(lateMeal, DayFeature::Recovery, QStringLiteral("fork.knife"))},
         {5},
         QStringLiteral("Nights you're on the computer after 11 pm")},
        // Lag 0: the same day.
        {"a same-day link marks the habit's day", MetricKind::Mood,
         {sure(lateMeal, DayFeature::Recovery, {}), sure(meetingsMood, DayFeature::Mood, QStringLiteral("calendar"))},
         {3},
         QStringLiteral("On days with 4 h+ of meetings")},
        {"no finding about the measure", MetricKind::Hrv, {sure(lateMeal, DayFeature::Recovery, {})}, {}, {}},
        {"a measure the insights don't judge", MetricKind::Spo2, {sure(lateMeal, DayFeature::Recovery, {})}, {}, {}},
        {"a finding whose question isn't asked", MetricKind::Recovery,
         {sure(QStringLiteral("gone") + QChar(0x2192) + QStringLiteral("recovery"), DayFeature::Recovery, {})}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<LifeMark> marks = lifeMarks(c.kind, range, c.findings, days, kZone);
        EXPECT_EQ(marked(marks), c.expected);
        for (const LifeMark &m : marks) {
            EXPECT_EQ(m.lead, c.lead);
            EXPECT_EQ(m.symbol, c.kind == MetricKind::Mood ? QStringLiteral("calendar") : c.findings.front().symbol);
            EXPECT_EQ(m.day.toTimeZone(kZone).time(), QTime(0, 0));
        }
    }
}
