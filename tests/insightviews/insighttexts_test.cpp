// What the insights cards write: day feature values, the heading's line, the learning count, the
// tints' thresholds, the evidence bars' shares and the sleep card's figures.
#include "insightviews/insighttexts.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::insights;

namespace {

TripClock clockOf(HourCycle hours, const QLocale &locale = QLocale::c())
{
    TripClock clock;
    clock.zone = QTimeZone("Europe/Berlin");
    clock.locale = locale;
    clock.hours = hours;
    return clock;
}

} // namespace

TEST(InsightTexts, FeatureValues)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const TripClock day24 = clockOf(HourCycle::TwentyFour);
    const struct {
        DayFeature feature;
        double value;
        const char *text;
    } cases[] = {
        {DayFeature::Bedtime, 23.5, "23:30"},
        {DayFeature::Bedtime, 24.75, "00:45"},
        {DayFeature::Bedtime, 23.995, "00:00"}, // the minutes round over into the next hour
        {DayFeature::Bedtime, -0.5, "23:30"},
        {DayFeature::Sleep, 7.25, "7 h 15"},
        {DayFeature::Sleep, 8, "8 h 00"},
        {DayFeature::Focus, 0.5, "30 min"},
        {DayFeature::Steps, 8449, "8,400"},
        {DayFeature::Steps, 8450, "8,500"},
        {DayFeature::EatingOut, 0.25, "25%"},
        {DayFeature::Delivery, 0.125, "13%"},
        {DayFeature::Weight, 71.84, "71.8"},
        {DayFeature::Hrv, 41.5, "42 ms"},
        {DayFeature::RestingHR, 52.49, "52 bpm"},
        {DayFeature::Recovery, -2.5, "-3"},
        {DayFeature::Caffeine, 95.5, "96 mg"},
        {DayFeature::GlucoseSpread, 18.2, "\u00b118"},
        {DayFeature::Recovery, std::numeric_limits<double>::quiet_NaN(), "\u2014"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(featureValueText(c.feature, c.value, english, day24), QString::fromUtf8(c.text))
            << int(c.feature) << " " << c.value;
    // A twelve-hour desktop reads a bedtime its way (ICU puts a narrow no-break space before "AM").
    EXPECT_EQ(featureValueText(DayFeature::Bedtime, 24.75, english, clockOf(HourCycle::Twelve)).replace(QChar(0x202F), u' '),
              QStringLiteral("12:45 AM"));
}

TEST(InsightTexts, HeadingLearningAndTints)
{
    EXPECT_EQ(sectionSubtitle(0), QStringLiteral("From your own days \u00b7 stays on this computer"));
    EXPECT_EQ(sectionSubtitle(52), QStringLiteral("From 52 days of yours \u00b7 stays on this computer"));
    const struct {
        int days;
        const char *text;
        double progress;
    } learning[] = {{0, "0 of 40 days", 0}, {17, "17 of 40 days", 0.425}, {40, "40 of 40 days", 1}, {55, "40 of 40 days", 1}};
    for (const auto &c : learning) {
        EXPECT_EQ(learningText(c.days), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(learningProgress(c.days), c.progress);
    }
    const QColor green(QLatin1String(tint::kGood)), orange(QLatin1String(tint::kCaution)), red(QLatin1String(tint::kBad));
    EXPECT_EQ(forecastTint(67), green);
    EXPECT_EQ(forecastTint(66), orange);
    EXPECT_EQ(forecastTint(34), orange);
    EXPECT_EQ(forecastTint(33), red);
    EXPECT_EQ(findingTint(true), green);
    EXPECT_EQ(findingTint(false), orange);
    EXPECT_EQ(findingTint(std::nullopt), QColor(QLatin1String(tint::kAccent)));
}

TEST(InsightTexts, EvidenceBarsShareTheLargerMean)
{
    EXPECT_EQ(barShare(0, 0, 0), 0.0); // both drawn at the bar's least width
    EXPECT_EQ(barShare(4, 4, 2), 1.0);
    EXPECT_EQ(barShare(2, 4, 2), 0.5);
    EXPECT_EQ(barShare(-3, -3, -1), 0.0); // a negative mean never draws backwards
    EXPECT_EQ(barShare(std::numeric_limits<double>::infinity(), 1, 1), 0.0);
}

// Need and debt as the card writes them; tonight's bedtime from a 7:30 wake with no events:
// eight hours and a quarter of an hour to fall asleep before it.
TEST(InsightTexts, SleepFigures)
{
    const TripClock clock = clockOf(HourCycle::TwentyFour);
    const QDateTime evening(QDate(2026, 3, 10), QTime(20, 0), QTimeZone("Europe/Berlin"));
    const struct {
        double need, debt;
        const char *needText, *debtText;
        bool high;
    } cases[] = {
        {7.5, 0.2, "7 h 30", "None", false},
        {0.75, 2.9, "45 min", "2 h 54", false},
        {8, 3, "8 h", "3 h", true},
    };
    for (const auto &c : cases) {
        const SleepFigures figures = sleepFigures(c.need, c.debt, evening, clock);
        EXPECT_EQ(figures.need, QString::fromLatin1(c.needText));
        EXPECT_EQ(figures.debt, QString::fromLatin1(c.debtText));
        EXPECT_EQ(figures.debtHigh, c.high);
        EXPECT_TRUE(figures.bedtime.startsWith(QStringLiteral("In bed by "))) << figures.bedtime.toStdString();
        EXPECT_TRUE(figures.reason.startsWith(QStringLiteral("For ")) && figures.reason.endsWith(u'.'));
    }
    EXPECT_EQ(sleepFigures(8, 0, evening, clock).bedtime, QStringLiteral("In bed by 23:15 tonight"));
}
