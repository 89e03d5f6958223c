#pragma once

// The meal card a food tool puts into the chat: an area card of kind "meal" whose payload holds
// the meal as the meal log writes it ({"meal": {...}}), and whose note (what a saved chat keeps
// and a one-line row shows) names the meal, its kind and its energy. The card is a copy of the
// meal when it was logged or corrected; its view reads the day's totals from the store.

#include "agent/chat/card.h"
#include "food/meals.h"

#include <QJsonObject>
#include <QVariant>

#include <optional>

namespace mivel::food {

inline constexpr auto kMealCardKind = "meal";

[[nodiscard]] Card mealCard(const Meal &meal);
// The meal of a card's payload (a JSON object or the map the chat's views hand over); none when
// it doesn't read as a meal whose numbers are all finite.
[[nodiscard]] std::optional<Meal> mealOfPayload(const QJsonObject &payload);
[[nodiscard]] std::optional<Meal> mealOfPayload(const QVariant &value);
// "Breakfast", "Lunch", "Dinner", "Snack".
[[nodiscard]] QString kindTitle(Meal::Kind kind);

} // namespace mivel::food
