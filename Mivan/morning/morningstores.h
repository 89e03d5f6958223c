#pragma once

// What the morning window reads beside the day's brief from the stores that keep it: the day's
// readiness from the health store, and the meals of the day before (the evening brief: of the
// day) from the food log against the nutrition goals. A store that isn't there gives nothing.
// Main thread or any (both stores guard their own data).
//
//   morning::addStores(day, health, meals, settings, now);

#include "morning/morningbrief.h"

namespace mivel {
class SettingsStore;
namespace health {
class HealthStore;
}
namespace food {
class MealStore;
}
} // namespace mivel

namespace mivel::morning {

void addStores(MorningBrief &day, const health::HealthStore *health, const food::MealStore *meals,
               const SettingsStore &settings, const QDateTime &now);

} // namespace mivel::morning
