// The habit and outcome links over small day tables: which questions are tried and tested, the
// score's two bases (strong p, stable halves, weekdays, ten days a side; the finer test outside
// health), the tier from the bar and the user's marks, one finding per family and driver, and
// the words of titles, bases and advice.
#include "healthcoach/insightengines.h"
#include "healthcoach/links.h"
#include "healthcoach/linkwording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mivel;
using namespace mivel::health;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

QList<LifeDay> emptyDays(int count)
{
    QList<LifeDay> days;
    for (int i = 0; i < count; ++i) {
        const QDate date = QDate(2026, 3, 29).addDays(i - count + 1);
        days.append(LifeDay{date.startOfDay(kZone), {{DayFeature::Weekend, date.dayOfWeek() >= 6 ? 1.0 : 0.0}}});
    }
    return days;
}

// `count` days with the habit `driver` (1) on every fourth day and 0 on the others; the next
// day's `outcome` is `after` after a habit day and `usual` otherwise. From `effectFrom` on only:
// before it the outcome is `usual` everywhere.
QList<LifeDay> habitDays(int count, DayFeature driver, DayFeature outcome, double after, double usual, int effectFrom = 0)
{
    QList<LifeDay> days = emptyDays(count);
    for (int i = 0; i < count; ++i) {
        const bool habit = i % 4 == 0;
        days[i].values[driver] = habit ? 1 : 0;
        if (i + 1 < count)
            days[i + 1].values[outcome] = habit && i >= effectFrom ? after : usual;
    }
    return days;
}

const LinkQuestion &question(const QString &id)
{
    for (const LinkQuestion &q : Links::questions())
        if (q.id == id)
            return q;
    ADD_FAILURE() << "no question " << qPrintable(id);
    return Links::questions().first();
}

QList<LifeFinding> findingsOf(const QList<LifeDay> &days, const LinkMarks &marks = {}, double bar = 0.75)
{
    return Links::findings(days, Links::questions(), marks, bar);
}

} // namespace

TEST(Links, TheQuestionTable)
{
    const QList<LinkQuestion> &questions = Links::questions();
    ASSERT_EQ(questions.size(), 43);
    QSet<QString> ids;
    for (const LinkQuestion &q : questions) {
        EXPECT_TRUE(Links::style(q.outcome)) << qPrintable(q.id);
        EXPECT_FALSE(q.id.endsWith(QChar(0x2192))) << "every outcome has its name";
        ids.insert(q.id);
    }
    EXPECT_EQ(ids.size(), questions.size()) << "ids are unique";
    EXPECT_EQ(questions.first().id, QString::fromUtf8("lateMeal\u2192recovery"));
    EXPECT_EQ(questions.last().id, QString::fromUtf8("heat\u2192deepSleep"));
    EXPECT_EQ(question(QString::fromUtf8("shortNight\u2192delivery")).family, LinkFamily::Money);
}

TEST(Links, AStrongLinkIsASureFinding)
{
    const QList<LifeFinding> found = findingsOf(habitDays(120, DayFeature::LateMeal, DayFeature::Recovery, 50, 65));
    ASSERT_EQ(found.size(), 1);
    const LifeFinding &f = found.first();
    EXPECT_EQ(f.id, QString::fromUtf8("lateMeal\u2192recovery"));
    EXPECT_EQ(f.title, "After late dinners, your recovery is 15 points lower the next morning.");
    EXPECT_EQ(f.basis, "30 dinners at 9 pm or later vs 89 earlier ones") << "the last day's habit has no next day";
    EXPECT_EQ(f.advice, QString::fromUtf8("Try finishing dinner by 8:30 \u2014 especially before a day you want to feel sharp."));
    EXPECT_EQ(f.good, false);
    EXPECT_EQ(f.tier, Confidence::High);
    EXPECT_DOUBLE_EQ(f.score, 1.0) << "base 0.8, full strength";
    EXPECT_EQ(f.withMean, 50);
    EXPECT_EQ(f.withoutMean, 65);
    EXPECT_EQ(f.family, "health");
    EXPECT_EQ(f.symbol, "fork.knife");
    EXPECT_EQ(findingsOf(habitDays(120, DayFeature::LateMeal, DayFeature::Recovery, 50, 65)), found)
        << "seeded: the same days give the same findings";
}

TEST(Links, TooFewDaysOrTooSmallADifference)
{
    EXPECT_TRUE(findingsOf(habitDays(10, DayFeature::LateMeal, DayFeature::Recovery, 20, 80)).isEmpty()) << "10 days";
    // 4 points of recovery don't matter; 5 do.
    EXPECT_TRUE(findingsOf(habitDays(120, DayFeature::LateMeal, DayFeature::Recovery, 61, 65)).isEmpty());
    EXPECT_EQ(findingsOf(habitDays(120, DayFeature::LateMeal, DayFeature::Recovery, 60, 65)).size(), 1);
    // Seven habit days and thirty without: not tried.
    QList<LifeDay> days = emptyDays(40);
    for (int i = 0; i < 39; ++i) {
        days[i].values[DayFeature::LateMeal] = i < 7 ? 1 : 0;
        days[i + 1].values[DayFeature::Recovery] = i < 7 ? 30 : 70;
    }
    EXPECT_TRUE(findingsOf(days).isEmpty());
}

TEST(Links, NineDaysASideStayAQuestionUnlessConfirmed)
{
    // 18 driver days, alternating: 9 with, 9 without, a clean difference.
    QList<LifeDay> days = emptyDays(20);
    for (int i = 0; i < 18; ++i) {
        days[i].values[DayFeature::LateMeal] = i % 2;
        days[i + 1].values[DayFeature::Recovery] = i % 2 ? 45 : 70;
    }
    const QList<LifeFinding> plain = findingsOf(days);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].tier, Confidence::Medium);
    EXPECT_LT(plain[0].score, 0.75) << "base 0.5 below ten days a side";

    const QString id = plain[0].id;
    LinkMarks confirmed{{}, [&](const QString &key) { return key == id; }};
    const QList<LifeFinding> sure = findingsOf(days, confirmed);
    ASSERT_EQ(sure.size(), 1);
    EXPECT_EQ(sure[0].tier, Confidence::High);

    LinkMarks settled{[&](const QString &key) { return key == id; }, [](const QString &) { return true; }};
    EXPECT_TRUE(findingsOf(habitDays(120, DayFeature::LateMeal, DayFeature::Recovery, 50, 65), settled).isEmpty())
        << "settled: none even at a score of 1.0";
}

TEST(Links, TheBarDecidesBetweenSureAndAsked)
{
    // lateMeal→hrv: 5 ms on 60 scores below 1 (strength under full).
    const QList<LifeDay> days = habitDays(120, DayFeature::LateMeal, DayFeature::Hrv, 55, 60);
    const QList<LifeFinding> found = findingsOf(days);
    ASSERT_EQ(found.size(), 1);
    EXPECT_GT(found[0].score, 0.9);
    EXPECT_LT(found[0].score, 1.0);
    EXPECT_EQ(found[0].tier, Confidence::High);
    EXPECT_EQ(findingsOf(days, {}, found[0].score).value(0).tier, Confidence::High) << "at the bar";
    EXPECT_EQ(findingsOf(days, {}, found[0].score + 1e-9).value(0).tier, Confidence::Medium) << "just under it";
    // The engines the insights run pass the bar and the marks on.
    const HealthInsights::Engines engines = insightEngines({{}, [](const QString &) { return false; }});
    EXPECT_EQ(engines.findings(days, 0.99).value(0).tier, Confidence::Medium);
    EXPECT_TRUE(engines.warning && engines.sleep && engines.forecast);
}

TEST(Links, UnstableOrWeekendOnlyLinksScoreLow)
{
    // The drop only in the second half: not stable.
    const QList<LifeFinding> late = findingsOf(habitDays(120, DayFeature::LateMeal, DayFeature::Recovery, 50, 65, 60));
    ASSERT_EQ(late.size(), 1);
    EXPECT_LT(late[0].score, 0.75);
    EXPECT_EQ(late[0].tier, Confidence::Medium);

    // The drop only when a weekend day is involved: weekdays disagree.
    QList<LifeDay> days = habitDays(120, DayFeature::LateMeal, DayFeature::Recovery, 65, 65);
    for (int i = 0; i + 1 < days.size(); ++i) {
        const bool weekend = days[i].values[DayFeature::Weekend] == 1 || days[i + 1].values[DayFeature::Weekend] == 1;
        if (i % 4 == 0 && weekend)
            days[i + 1].values[DayFeature::Recovery] = 40;
    }
    const QList<LifeFinding> weekendOnly = findingsOf(days);
    ASSERT_EQ(weekendOnly.size(), 1);
    EXPECT_LT(weekendOnly[0].score, 0.75);
}

TEST(Links, OutsideHealthASmallPIsTestedAgainMoreFinely)
{
    // The same clean link: a health question reaches base 0.8 on 2,000 shuffles (p = 1/2001);
    // a travel question needs p ≤ 0.0002, which only the 10,000 shuffles can give.
    for (const auto &[driver, id] : {std::pair{DayFeature::TravelDay, "travelDay\u2192recovery"},
                                    std::pair{DayFeature::EatingOut, "eatingOut\u2192recovery"},
                                    std::pair{DayFeature::LateMeal, "lateMeal\u2192recovery"}}) {
        const QList<LifeFinding> found = findingsOf(habitDays(120, driver, DayFeature::Recovery, 50, 65));
        ASSERT_EQ(found.size(), 1) << id;
        EXPECT_EQ(found[0].id, QString::fromUtf8(id));
        EXPECT_DOUBLE_EQ(found[0].score, 1.0) << id;
    }
}

TEST(Links, OneFindingPerFamilyAndDriver)
{
    QList<LifeDay> days = habitDays(120, DayFeature::LateMeal, DayFeature::Recovery, 50, 65);
    const QList<LifeDay> hrv = habitDays(120, DayFeature::LateMeal, DayFeature::Hrv, 55, 60);
    for (qsizetype i = 0; i < days.size(); ++i)
        if (hrv[i].values.contains(DayFeature::Hrv))
            days[i].values[DayFeature::Hrv] = hrv[i].values.at(DayFeature::Hrv);
    const QList<LifeFinding> found = findingsOf(days);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].outcome, DayFeature::Recovery) << "the higher score of the two";

    // Another family's driver stays beside it, best first.
    for (qsizetype i = 0; i < days.size(); ++i)
        days[i].values[DayFeature::TravelDay] = days[i].values[DayFeature::LateMeal];
    const QList<LifeFinding> two = findingsOf(days);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].family, "health") << "equal scores keep table order";
    EXPECT_EQ(two[1].family, "travel");
}

TEST(Links, PairsLeaveOutWhatIsNoNumber)
{
    QList<LifeDay> days = habitDays(12, DayFeature::LateMeal, DayFeature::Recovery, 50, 65);
    days[2].values[DayFeature::LateMeal] = std::numeric_limits<double>::quiet_NaN();
    days[5].values[DayFeature::Recovery] = std::numeric_limits<double>::infinity();
    days[7].values.erase(DayFeature::LateMeal);
    const QList<Links::Pair> pairs = Links::pairs(days, question(QString::fromUtf8("lateMeal\u2192recovery")));
    // 11 days with a next day, less day 2 (NaN), day 4 (its next day infinite) and day 7.
    EXPECT_EQ(pairs.size(), 8);
    for (const Links::Pair &p : pairs)
        EXPECT_TRUE(std::isfinite(p.driver) && std::isfinite(p.outcome));
    // A pair's weekday mark: false when either day is a weekend day.
    for (qsizetype i = 0; i + 1 < days.size(); ++i)
        if (const auto p = Links::pair(i, days, question(QString::fromUtf8("lateMeal\u2192recovery")))) {
            EXPECT_EQ(p->weekday, days[i].values[DayFeature::Weekend] == 0 && days[i + 1].values[DayFeature::Weekend] == 0);
        }
    const LinkTest atMostFive{LinkTest::Op::AtMost, 5};
    EXPECT_FALSE(atMostFive(std::numeric_limits<double>::quiet_NaN()));
}

TEST(Links, TheCorrectionCountsEveryQuestionTried)
{
    const std::vector<double> one{0.01};
    EXPECT_DOUBLE_EQ(Links::adjustedP(one, 1)[0], 0.01);
    EXPECT_DOUBLE_EQ(Links::adjustedP(one, 5)[0], 0.05) << "four more tried, each a p of 1";
    const std::vector<double> two{0.04, 0.01};
    const std::vector<double> q = Links::adjustedP(two, 2);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_DOUBLE_EQ(q[0], 0.04);
    EXPECT_DOUBLE_EQ(q[1], 0.02);
}

TEST(LinkWording, HoursAndPhrases)
{
    const struct {
        double hours;
        const char *text;
    } hours[] = {{0.99, "59 min"}, {1.0, "1 h 00"}, {-1.5, "1 h 30"}, {0.0083, "0 min"}, {65.0 / 60, "1 h 05"},
                 {std::numeric_limits<double>::quiet_NaN(), "0 min"}};
    for (const auto &h : hours)
        EXPECT_EQ(hoursDeltaText(h.hours), h.text) << h.hours;

    using F = DayFeature;
    const struct {
        F outcome;
        double delta, with, without;
        const char *text;
    } phrases[] = {
        {F::Recovery, 0, 60, 60, "your recovery is 0 points higher"},
        {F::Recovery, -7.5, 52.5, 60, "your recovery is 8 points lower"},
        {F::Sleep, -0.42, 6.58, 7, "you sleep 25 min less"},
        {F::Sleep, 0, 7, 7, "you sleep 0 min more"},
        {F::Mood, 0, 3, 3, "you feel worse (3.0 vs 3.0 out of 5)"},
        {F::Mood, 0.6, 3.9, 3.3, "you feel better (3.9 vs 3.3 out of 5)"},
        {F::GlucoseSpread, 0, 12, 12, "your glucose swings less (\u00B112 vs \u00B112 mg/dL)"},
        {F::Steps, 1249, 9249, 8000, "you walk 1,200 more steps"},
        {F::Steps, -1250, 6750, 8000, "you walk 1,300 fewer steps"},
        {F::Hrv, 6, 54, 48, "your HRV is 13% higher"},
        {F::Bedtime, 0.75, 24.75, 24, "you fall asleep 45 min later"},
        {F::DeepSleep, -0.25, 1, 1.25, "you get 15 min less deep sleep"},
        {F::Focus, -1, 2, 3, "you get 33% less deep focus"},
        {F::Caffeine, 80, 280, 200, "you have 80 mg more caffeine"},
        {F::EatingOut, 0.25, 0.375, 0.125, "you eat out 38% of the time, against 13%"},
        {F::Delivery, 0.3, 0.5, 0.2, "you order in 50% of the time, against 20%"},
    };
    for (const auto &p : phrases)
        EXPECT_EQ(outcomePhrase(p.outcome, p.delta, p.with, p.without, kEnglish), QString::fromUtf8(p.text)) << p.text;
}

TEST(LinkWording, TitlesBasesAndAdvice)
{
    const LinkQuestion &late = question(QString::fromUtf8("lateMeal\u2192sleep"));
    EXPECT_EQ(findingTitle(late, "you sleep 25 min less"), "After late dinners, you sleep 25 min less that night.");
    const LinkQuestion &mood = question(QString::fromUtf8("steps\u2192mood"));
    EXPECT_EQ(findingTitle(mood, "you feel better"), "On 8,000+ step days, you feel better.");
    EXPECT_EQ(findingBasis(question(QString::fromUtf8("lateMeal\u2192recovery")), 12, 41),
              "12 dinners at 9 pm or later vs 41 earlier ones");

    const LinkQuestion &recovery = question(QString::fromUtf8("lateMeal\u2192recovery"));
    EXPECT_EQ(findingAdvice(recovery, false), recovery.advice);
    EXPECT_EQ(findingAdvice(recovery, true), "Worth keeping up.");
    // No better side: the question's own advice, never "Worth keeping up.".
    const LinkQuestion &delivery = question(QString::fromUtf8("shortNight\u2192delivery"));
    EXPECT_EQ(findingAdvice(delivery, std::nullopt), delivery.advice);
    EXPECT_TRUE(delivery.advice.startsWith("Tired days are when ordering in wins"));
}
