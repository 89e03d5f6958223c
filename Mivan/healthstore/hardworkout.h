#pragma once

// Whether a workout was a hard one, which the day table and the training plan both count.

#include "healthstore/healthrecords.h"

namespace mivel::health::training {

// Strain 14 or more; else, with three zone values or more, 20 minutes or more in the last two
// (the last three when six or more); else 75 minutes or more and of a kind that is neither a
// walk nor mobility (workoutKind: a hike, yoga or a stretch count as such).
[[nodiscard]] bool isHard(const Workout &workout);

} // namespace mivel::health::training
