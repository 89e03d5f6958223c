#pragma once

// The sleep coach and the early warning: two calculators over the recorded days (oldest first,
// today last) that the health insights run on every refresh.
//
//   - `SleepCoach::assess`: the user's sleep need (the median of the last 60 days' nights after
//     a good recovery, 67 or more, when there are 10 of them, else of all nights when there are
//     14, kept within 6.5–9 h; 7.75 h otherwise) and the week's sleep debt (the shortfall of
//     the last seven days' nights against it, scaled to seven nights, in quarter hours, at most
//     12 h); none with fewer than 4 nights among the last seven days.
//   - `EarlyWarning::check`: today's resting heart rate, HRV, wrist temperature and breathing
//     against the 30 days before yesterday; a warning with three or more signs, or two when a
//     sign also held yesterday. A sign needs 14 baseline values; the HRV sign is skipped when
//     its baseline median isn't above 0.
//
// A value that isn't finite counts as absent. Pure; safe on any thread.

#include "healthstore/healthinsights.h"

#include <QList>

#include <optional>

namespace mivel::health {

namespace SleepCoach {

struct Need {
    double hours = 7.75;
    bool personal = false;
    bool operator==(const Need &) const = default;
};

inline constexpr double kDefaultNeed = 7.75;
inline constexpr double kLeastNeed = 6.5;
inline constexpr double kMostNeed = 9.0;
inline constexpr double kMostDebt = 12.0;
inline constexpr double kGoodRecovery = 67.0;

[[nodiscard]] Need need(const QList<LifeDay> &days);
[[nodiscard]] std::optional<SleepResult> assess(const QList<LifeDay> &days);

} // namespace SleepCoach

namespace EarlyWarning {

inline constexpr auto kTitle = "Your body is asking for an easy day";

[[nodiscard]] std::optional<EarlyWarningResult> check(const QList<LifeDay> &days);

} // namespace EarlyWarning

} // namespace mivel::health
