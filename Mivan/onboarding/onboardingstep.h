#pragma once

// The steps of the first-run conversation, in order, and the rule that leaves the three
// movement steps out unless the user asked for help with health.

#include "coach/userprofile.h"

#include <QList>
#include <QString>

#include <optional>

namespace mivel {

enum class OnboardingStep { Welcome, Job, Day, Areas, Style, Training, Activities, Timing, Connect, Ready };

namespace onboardingstep {

[[nodiscard]] QString rawValue(OnboardingStep step); // "welcome", "job", ...
[[nodiscard]] std::optional<OnboardingStep> fromRaw(const QString &raw);
// The system symbol shown by the hero when the step has no video ("hand.wave.fill", ...).
[[nodiscard]] QString symbol(OnboardingStep step);
// The active steps for a profile: all ten, less training, activities and timing while the
// areas don't hold health (7 or 10 steps; welcome first, ready last).
[[nodiscard]] QList<OnboardingStep> activeSteps(const UserProfile &profile);
// The hero's height in points on the step.
[[nodiscard]] int heroHeight(OnboardingStep step);

} // namespace onboardingstep
} // namespace mivel
