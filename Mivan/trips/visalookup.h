#pragma once

// The entry-rules lookup on the user's AI: one low-effort turn of the fuller background engine
// (its chosen model) with web access and nothing else (no files, no computer), ended after
// two minutes. Gives nothing in a test run, when the engine isn't ready, fails or says nothing.

#include "trips/visacheck.h"

namespace mivel::VisaCheck {

inline constexpr auto kLookupInstruction = "You look up official entry rules and answer with the JSON object only.";

[[nodiscard]] QCoro::Task<std::optional<QString>> lookUp(QString prompt);
// lookUp, or in a test run a function that answers nothing at once.
[[nodiscard]] Ask defaultAsk();

} // namespace mivel::VisaCheck
