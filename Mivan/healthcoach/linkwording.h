#pragma once

// The words of a habit and outcome link: the outcome's half-sentence ("your recovery is 7 points
// lower"), the title ("After late dinners, your recovery is 7 points lower the next morning."),
// the basis ("12 dinners at 9 pm or later vs 41 earlier ones") and the advice (the question's
// own when the link is a bad one or has no better side, "Worth keeping up." when it is a good
// one). English; step counts grouped by the locale. Whole numbers round halves away from zero.

#include "healthcoach/links.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace mivel::health {

// |hours| as "25 min", "1 h 05".
[[nodiscard]] QString hoursDeltaText(double hours);

// The outcome's half-sentence for delta = with − without; empty for a feature that is no outcome.
[[nodiscard]] QString outcomePhrase(DayFeature outcome, double delta, double withMean, double withoutMean,
                                    const QLocale &locale = QLocale());
[[nodiscard]] QString findingTitle(const LinkQuestion &question, const QString &phrase);
[[nodiscard]] QString findingBasis(const LinkQuestion &question, int withCount, int withoutCount);
[[nodiscard]] QString findingAdvice(const LinkQuestion &question, std::optional<bool> good);

inline constexpr auto kKeepItUp = "Worth keeping up.";

} // namespace mivel::health
