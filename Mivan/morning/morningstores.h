#pragma once

// What the morning window reads beside the day's brief from the stores that keep it: the day's
// readiness and its strain and steps so far from the health store, and the meals of the day
// before (the evening brief: of the day) from the food log against the nutrition goals. A store
// that isn't there gives nothing. Main thread or any (both stores guard their own data). The
// day's movement plan comes from the coach's profile and stored answers in the settings, over the
// brief's events.
//
//   morning::addStores(day, health, meals, settings, now);
//   morning::addMovement(day, settings, coachClock);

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

// The movement part (`movementPart`) of a morning brief whose calendars were read, and the day's
// sessions the coach booked ("Movement today"); nothing for an evening brief, the sample or a
// brief without its calendars.
void addMovement(MorningBrief &day, SettingsStore &settings, const health::CoachClock &clock);

} // namespace mivel::morning
