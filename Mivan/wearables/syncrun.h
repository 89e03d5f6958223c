#pragma once

// The steps a service's sync run (WhoopSync, FitbitSync) ends with, once its requests are out:
// the run's end after them (stopped, failed or going on), and the store step with its log line.

#include "wearables/wearablesync.h"

namespace mivel::wearables {

// Called when every request of the run has been awaited. A stop handle the run cancelled can't
// stop the next sync's requests: the shared state gets a fresh one (cancelled at once when the
// sync object is gone). The text the run ends with: "The <label> sync was stopped." when the
// object is gone, else `failure`; none when the run goes on.
[[nodiscard]] std::optional<QString> requestsEnded(const std::shared_ptr<WearableSync::Shared> &shared,
                                                   const std::shared_ptr<RunHandle> &stop,
                                                   const std::optional<QString> &failure);

// Stores what the run read with `edit` in one locked step, logs "<label> synced <days> days:
// <values> values, <workouts> workouts" and ends the run (WearableSync::finished): the count of
// values and workouts, or the failed store step in the user's words.
[[nodiscard]] QCoro::Task<WearableSync::Result> storeRead(std::shared_ptr<WearableSync::Shared> shared,
                                                          std::function<health::Merged(health::HealthEdit &)> edit,
                                                          int days, qsizetype values, qsizetype workouts);

} // namespace mivel::wearables
