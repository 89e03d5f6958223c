#pragma once

// The day's readiness for training: a tier, a score from 0 to 100, last night's sleep, the
// day's recovery, heart-rate variability and resting heart rate beside their usual values, and
// the sentences that explain the verdict. Computed on demand from the health store's chosen
// daily values; nothing is stored. Safe on any thread (the store guards its own data).

#include "coach/userprofile.h"
#include "healthstore/healthrecords.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace mivel::health {

class HealthStore;

struct Readiness {
    // push: ready for a hard session; steady: a moderate one; easy: recovery; unknown: not
    // enough data.
    enum class Tier { Push, Steady, Easy, Unknown };

    Tier tier = Tier::Unknown;
    std::optional<int> score; // 0 to 100, set whenever the tier is known
    std::optional<double> sleep; // hours
    std::optional<double> usualSleep;
    std::optional<double> recovery; // percent
    std::optional<QString> recoverySource;
    std::optional<double> hrv; // ms
    std::optional<double> usualHRV;
    std::optional<double> restingHR; // bpm
    std::optional<double> usualRestingHR;
    QStringList notes; // in display order: recovery, sleep, HRV, resting heart rate

    bool operator==(const Readiness &) const = default;

    struct LatestAndUsual {
        std::optional<double> latest;
        std::optional<double> usual;   // the mean of the earlier values, from 3 of them
        std::optional<QString> source; // the latest value's source
    };
    // The newest of the last 31 days' values of `kind` when its day is at or after `yesterday`
    // (else nothing, usual included), and the mean of the values before it. Values that aren't
    // finite and days after `now` are left out.
    [[nodiscard]] static LatestAndUsual latestAndUsual(MetricKind kind, const HealthStore &store, const QDateTime &now,
                                                       const QDateTime &yesterday);
    // The value of `kind` whose day is the calendar day of `now` in the store's zone (last night's
    // sleep, in the evening); none when that day has none.
    [[nodiscard]] static std::optional<double> ofToday(MetricKind kind, const HealthStore &store, const QDateTime &now);
    // The readiness of the calendar day of `now` in the store's zone.
    [[nodiscard]] static Readiness assess(const HealthStore &store, const QDateTime &now);
    // The sentence shown with a suggested movement; `targetMet`: this week's accepted movements
    // number at least the profile's training days; `chosen`: the user chose this activity
    // (without readings, only then does the sentence say it is based on their routine).
    [[nodiscard]] static QString advice(UserProfile::Movement movement, const Readiness &readiness, bool targetMet,
                                        bool chosen = true);
    // Whether the user chose `movement` among their activities: the first run asked about them
    // (its health step, shown while the profile's areas hold health) and it is one of them.
    [[nodiscard]] static bool chosenActivity(const UserProfile &profile, UserProfile::Movement movement);

    [[nodiscard]] static QString title(Tier tier); // "Ready to push", ...
    [[nodiscard]] static QString rawValue(Tier tier); // "push", "steady", "easy", "unknown"
    [[nodiscard]] static std::optional<Tier> tierFromRaw(const QString &raw);

    // The stored form: the field names as keys, unset fields left out, "tier" and "notes"
    // always written. Reading needs "tier" (a known raw value) and "notes"; any other key may be
    // absent or null; a value of the wrong type (a score that isn't a whole number 0 to 100, a
    // number that isn't finite) makes it unreadable.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static std::optional<Readiness> fromJson(const QJsonObject &object);
};

// A duration in hours as the app writes it: "30 min", "8 h", "7 h 05" (minutes rounded half away
// from zero; a negative one "-2 h" or "-90 min"); "—" for a number that isn't finite.
[[nodiscard]] QString hoursText(double hours);

} // namespace mivel::health
