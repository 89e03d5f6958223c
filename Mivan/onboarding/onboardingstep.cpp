#include "onboarding/onboardingstep.h"

#include <array>

namespace mivel::onboardingstep {

namespace {

struct StepEntry {
    const char *raw;
    const char *symbol;
    bool health; // shown only while the areas hold health
};
constexpr std::array<StepEntry, 10> kSteps{{
    {"welcome", "hand.wave.fill", false},
    {"job", "briefcase.fill", false},
    {"day", "sun.horizon.fill", false},
    {"areas", "circle.hexagongrid.fill", false},
    {"style", "bubble.left.and.text.bubble.right.fill", false},
    {"training", "figure.run", true},
    {"activities", "figure.mixed.cardio", true},
    {"timing", "clock.fill", true},
    {"connect", "link", false},
    {"ready", "checkmark", false},
}};

} // namespace

QString rawValue(OnboardingStep step)
{
    return QLatin1String(kSteps[std::size_t(step)].raw);
}

std::optional<OnboardingStep> fromRaw(const QString &raw)
{
    for (std::size_t i = 0; i < kSteps.size(); ++i)
        if (raw == QLatin1String(kSteps[i].raw))
            return OnboardingStep(i);
    return std::nullopt;
}

QString symbol(OnboardingStep step)
{
    return QLatin1String(kSteps[std::size_t(step)].symbol);
}

QList<OnboardingStep> activeSteps(const UserProfile &profile)
{
    const bool health = profile.areas.contains(UserProfile::LifeArea::Health);
    QList<OnboardingStep> steps;
    for (std::size_t i = 0; i < kSteps.size(); ++i)
        if (!kSteps[i].health || health)
            steps << OnboardingStep(i);
    return steps;
}

int heroHeight(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::Job:
    case OnboardingStep::Activities:
        return 210;
    case OnboardingStep::Areas:
        return 180;
    default:
        return 290;
    }
}

} // namespace mivel::onboardingstep
