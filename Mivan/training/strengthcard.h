#pragma once

// The strength card's rows: the newest session of each exercise (exact name), newest first, at
// most six, each with its sets, the day it was logged and the weight to try next. Pure; any thread.

#include "training/strengthlog.h"

#include <QList>
#include <QLocale>
#include <QTimeZone>
#include <QVariantList>

namespace mivel::health::strength {

inline constexpr int kCardRows = 6;

// [{"exercise", "detail" ("8×60 · 8×60 · 8×60 kg · 12 Mar", the day in `zone` in the locale's
// day-and-month order; a session without sets shows the day only), "next" ("Next 62.5 kg"),
// "reason" ("every set reached 8"), "raised" (the next weight is above the heaviest set)}].
// `sessions` oldest first, as `sessions` gives them.
[[nodiscard]] QVariantList cardRows(const QList<StrengthSession> &sessions, const QTimeZone &zone,
                                    const QLocale &locale = QLocale());

} // namespace mivel::health::strength
