#pragma once

// The agent's "workouts" tool: the store's chosen workouts of the last N days (30 unless the
// model asks for 1 to 365) as a list card in the chat, and for the model the sessions, the last
// eight training weeks and the training insights with what each rests on. Reads only.

#include "healthtools/healthtools.h"

namespace mivel::health {

[[nodiscard]] ToolPtr workoutsTool(const HealthToolServices &services);

} // namespace mivel::health
