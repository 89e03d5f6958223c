#pragma once

// The user's weight goal: a target in kilograms, the date to reach it, the weight it started
// from and when it was set. Kept as the JSON object of the "body.goal" setting, dates as seconds
// since 2001-01-01; a missing or unreadable value (a number that isn't finite, a date that isn't
// valid) is no goal.

#include <QDateTime>

#include <expected>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::health {

inline constexpr auto kWeightGoalKey = "body.goal";

struct WeightGoal {
    double target = 0; // kg
    QDateTime by;
    double from = 0; // kg, the latest weight when the goal was set
    QDateTime started;

    bool operator==(const WeightGoal &) const = default;

    // The stored goal, or none.
    [[nodiscard]] static std::optional<WeightGoal> load(const SettingsStore &settings);
    // Stores the goal (none: removes it) and writes the settings; the error says why the
    // settings couldn't be written (the goal may then be gone after a restart). A goal with a
    // number that isn't finite or a date that isn't valid is refused and nothing is written.
    static std::expected<void, QString> save(SettingsStore &settings, const std::optional<WeightGoal> &goal);
};

// The kilograms a week a goal asks for from `latest` at `now`: (target − latest) ÷ weeks, the
// weeks counted from now to `by` and taken as at least one. Negative for a loss.
[[nodiscard]] double weeklyPace(double target, double latest, const QDateTime &by, const QDateTime &now);

// Whether a weekly pace is one a body keeps up with: at most 0.6 kg a week either way.
[[nodiscard]] bool isSteadyPace(double kgPerWeek);

} // namespace mivel::health
