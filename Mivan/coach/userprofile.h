#pragma once

// What the assistant knows of the user's routine: name, working hours, training days and
// session length, the kinds of movement they like, and their goals. The first-run window fills
// it; the coach reads it to suggest movement at free times. Kept as the JSON object of the
// "coach.profile" setting; a missing or unreadable value is the default profile (not set up).

#include <QList>
#include <QString>
#include <QStringList>

namespace mivel {

class SettingsStore;

struct UserProfile {
    enum class Movement { Gym, Run, Cycling, Swim, Walk, Yoga, Mobility, Breathing };
    enum class Goal { Energy, Fitness, Strength, Weight, Sleep, Stress, Money };

    QString name;
    int workStart = 9;
    int workEnd = 17;
    int trainingDaysPerWeek = 3;
    int sessionMinutes = 30;
    QList<Movement> activities;
    QList<Goal> goals;
    bool onboarded = false;

    bool operator==(const UserProfile &) const = default;

    // The stored profile, or the default one.
    [[nodiscard]] static UserProfile load(const SettingsStore &settings);
    void save(SettingsStore &settings) const;

    // The name to greet the user with: the profile's, else the account's full name, else its
    // login name.
    [[nodiscard]] QString displayName() const;

    [[nodiscard]] static QString rawValue(Movement movement); // "gym", "run", "cycling", ...
    [[nodiscard]] static QString rawValue(Goal goal);         // "energy", "fitness", ...
    [[nodiscard]] static QString shownName(Movement movement); // "Gym", "Bike ride", ...
    [[nodiscard]] static QString shownName(Goal goal);         // "More energy", ...

    static constexpr auto kProfileKey = "coach.profile";
    static constexpr auto kAutoKey = "coach.auto";
    static constexpr auto kAutoOfferedKey = "coach.autoOffered";
};

} // namespace mivel
