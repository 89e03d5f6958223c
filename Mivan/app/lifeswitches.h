#pragma once

// The life features the user can switch off (bills, orders, receipts, trips, follow-ups, upkeep,
// loose ends, money alerts, the week brief) and the keys of the other "life." settings, read with
// their defaults. Every reader reads the settings store again (no caching), so a change in the
// settings tab counts from the next call. The store keeps types across a restart (typed JSON),
// so a switch turned off stays off: only a stored Boolean false turns a feature off. They sit
// below every area that honours a switch; the Life settings tab's object (`LifeSettings`) is
// the life area's.

#include <QString>

#include <array>
#include <optional>

namespace mivel {

class SettingsStore;

enum class LifeFeature {
    Bills,
    Orders,
    Receipts,
    Trips,
    FollowUps,
    Upkeep,
    LooseEnds,
    MoneyAlerts,
    WeekBrief,
};

// The nine features in their order.
[[nodiscard]] const std::array<LifeFeature, 9> &allLifeFeatures();
// "bills", "followUps", "moneyAlerts", ...
[[nodiscard]] QString lifeFeatureRaw(LifeFeature feature);
// Exactly one of the raw texts (case counts); none otherwise.
[[nodiscard]] std::optional<LifeFeature> lifeFeatureFromRaw(const QString &text);
// "life." followed by the raw text.
[[nodiscard]] QString lifeFeatureKey(LifeFeature feature);
// The settings tab's title and second line of each switch ("Bills and due dates", ...).
[[nodiscard]] QString lifeFeatureTitle(LifeFeature feature);
[[nodiscard]] QString lifeFeatureDescription(LifeFeature feature);

// The settings keys.
namespace lifekeys {
inline constexpr auto kAirportMinutes = "life.airportMinutes";
inline constexpr auto kVisaCheck = "life.visaCheck";
inline constexpr auto kWeather = "life.weather";
// The weather where the computer is, for the health insights' life record (off unless set).
inline constexpr auto kLocalWeather = "life.localWeather";
inline constexpr auto kMaps = "life.maps";
inline constexpr auto kParcelsToday = "life.parcelsToday";
inline constexpr auto kWeekDay = "life.weekDay";
inline constexpr auto kPassport = "life.passport";
inline constexpr auto kLiveTracking = "life.liveTracking";
inline constexpr auto kRegion = "life.region";
inline constexpr auto kPostcode = "life.postcode";
} // namespace lifekeys

// Whether the feature is on: a stored Boolean, else (unset, or any other type) true.
[[nodiscard]] bool isLifeFeatureOn(const SettingsStore &settings, LifeFeature feature);

// A whole number stored under the key (JSON keeps numbers as doubles or integers); none for
// anything else.
[[nodiscard]] std::optional<qint64> storedWholeNumber(const SettingsStore &settings, const QString &key);
// "life.airportMinutes": an integer of 1 to 1,440; none (automatic) for anything else.
[[nodiscard]] std::optional<int> lifeAirportMinutes(const SettingsStore &settings);

} // namespace mivel
