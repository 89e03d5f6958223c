#pragma once

// What the week window draws of a brief, as plain values for QML:
//   "range":    the brief's days, "22 March – 29 March": its first day to the day its seven
//               days end on (the last moment inside them), day and full month in the locale;
//   "quiet":    true for an empty brief (it says "A quiet week: …");
//   "sections": the non-empty sections in their order ("Travel", "To pay", "Parcels and
//               returns", "Renewals and upkeep", "Health", "Waiting for you"), each
//               {"title", "items": [{"id", "symbol", "title", "detail"}]} sorted by date
//               (undated last, equal dates in the brief's order);
//   "spending", "workouts": the two lines ("" when absent).

#include "life/weekbrief/weekbrief.h"

#include <QLocale>
#include <QVariantMap>

namespace mivel {

[[nodiscard]] QVariantMap weekBriefViewData(const WeekBrief &brief, const QLocale &locale = QLocale());
// The range line alone.
[[nodiscard]] QString weekBriefRange(const QDateTime &start, const QLocale &locale = QLocale());

} // namespace mivel
