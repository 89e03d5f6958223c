#pragma once

// The entry-rules lookup on the user's AI: one low-effort turn of the fuller background engine
// (its chosen model) with web access and nothing else (no files, no computer), ended after
// two minutes. Gives nothing in a test run, when the engine isn't ready, fails or says nothing.

#include "trips/visacheck.h"

#include <memory>

namespace mivel {
class RunHandle;
}

namespace mivel::VisaCheck {

inline constexpr auto kLookupInstruction = "You look up official entry rules and answer with the JSON object only.";

// `stop`: cancelling it ends the lookup at once (the trips area's shut-down and the refresh's
// own deadline); none: only the two minutes end it.
[[nodiscard]] QCoro::Task<std::optional<QString>> lookUp(QString prompt, std::shared_ptr<RunHandle> stop = {});
// lookUp with `stop`, or in a test run a function that answers nothing at once.
[[nodiscard]] Ask defaultAsk(std::shared_ptr<RunHandle> stop = {});

} // namespace mivel::VisaCheck
