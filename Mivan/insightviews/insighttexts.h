#pragma once

// What the insights section writes: a day feature's value as its cards show it (hours as
// "7 h 15", a bedtime as a clock time in the desktop's format, steps to the nearest hundred in
// the locale's grouping, shares of days in percent), the heading's line, the learning card's
// count, the cards' tints, and the sleep card's figures with tonight's bedtime from the evening
// estimate. English; whole numbers round halves away from zero. Pure; any thread.

#include "proactive/outcomes.h"
#include "trips/triptexts.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace mivel::insights {

inline constexpr int kLearningDays = 40;

// The fixed colours of the cards.
namespace tint {
inline constexpr auto kGood = "#30D158";
inline constexpr auto kCaution = "#FF9F0A";
inline constexpr auto kBad = "#FF453A";
inline constexpr auto kAccent = "#8B5CF6";
inline constexpr auto kAdvice = "#FACC15";
inline constexpr auto kSleep = "#6366F1";
inline constexpr auto kHalo = "#A78BFA";
inline constexpr auto kLight = "#C4B5FD";
inline constexpr auto kHeadline = "#F4F4F5";
inline constexpr auto kBody = "#A1A1AA";
} // namespace tint

[[nodiscard]] QString featureValueText(DayFeature feature, double value, const QLocale &locale = QLocale(),
                                       const TripClock &clock = {});

// "From your own days · stays on this computer", "From 52 days of yours · stays on this computer".
[[nodiscard]] QString sectionSubtitle(int recordedDays);
// "17 of 40 days" (at most 40 of 40); the bar's share, at most 1.
[[nodiscard]] QString learningText(int recordedDays);
[[nodiscard]] double learningProgress(int recordedDays);

// Green for a link good for the user, orange for a bad one, violet for neither.
[[nodiscard]] QColor findingTint(std::optional<bool> good);
// Green from 67, red under 34, orange between.
[[nodiscard]] QColor forecastTint(int value);
// A bar's share of the track: the mean over the larger of the two means (at least 1e-9), in 0...1.
[[nodiscard]] double barShare(double mean, double withMean, double withoutMean);

struct SleepFigures {
    QString need;     // "7 h 30"
    QString debt;     // "None" under a quarter of an hour, else as `need`
    bool debtHigh = false; // 3 hours or more owed
    QString bedtime;  // "In bed by 10:45 PM tonight"
    QString reason;   // "For a 7:30 start."
};
// The sleep card's figures; tonight's plan from the evening estimate with no events.
[[nodiscard]] SleepFigures sleepFigures(double need, double debt, const QDateTime &now, const TripClock &clock);

} // namespace mivel::insights
