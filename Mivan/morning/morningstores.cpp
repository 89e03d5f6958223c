#include "morning/morningstores.h"

#include "coach/userprofile.h"
#include "food/mealstore.h"
#include "healthstore/healthstore.h"

namespace mivel::morning {

void addStores(MorningBrief &day, const health::HealthStore *health, const food::MealStore *meals,
               const SettingsStore &settings, const QDateTime &now)
{
    if (health)
        day.readiness = health::Readiness::assess(*health, now);
    if (!meals)
        return;
    const UserProfile profile = UserProfile::load(settings);
    const food::NutritionGoals goals = food::NutritionGoals::load(settings, health, profile, now);
    const bool evening = day.brief.evening.has_value();
    // The morning looks back at yesterday (the log's calendar day before), the evening at today.
    const QDateTime at = evening ? now : now.toTimeZone(meals->zone()).addDays(-1);
    day.food = foodPart(evening ? QStringLiteral("Today") : QStringLiteral("Yesterday"), meals->meals(at), goals,
                        profile.hideCalories.value_or(false));
}

} // namespace mivel::morning
