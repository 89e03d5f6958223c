#pragma once

// The engines the health insights run on every refresh (`HealthInsights::Engines`): the recovery
// forecast of the store's own set, the habit and outcome links, the early warning and the sleep
// coach. The links ask what the user said about a finding through `LinkMarks`.

#include "healthcoach/links.h"
#include "healthstore/healthinsights.h"

namespace mivel::health {

[[nodiscard]] HealthInsights::Engines insightEngines(LinkMarks marks = {});

} // namespace mivel::health
