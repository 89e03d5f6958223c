#pragma once

// What a supplement is linked to: the lab marker it is meant to move (vitamin D3 → vitamin D),
// what the tests after it showed, and the doses the user logged of it.
//
// A dose is a hand log of kind "supplement" whose note is the supplement's id. Doses are
// counted by supplement, never by a name inside a note: "Vitamin D" never counts a dose of
// "Vitamin D3". A note that is a name (written before doses carried the id) counts only when it
// is that supplement's whole name, ignoring case, and no other supplement has that name.

#include "healthstore/healthrecords.h"

#include <optional>

namespace mivel::health {

class HealthStore;

// The key of the lab marker a supplement of this name is meant to move, or none: the first of
// vitamin d/d3 → vitamin_d, b12/cobalamin → vitamin_b12, iron/ferrous → ferritin, folate/folic →
// folate, omega/fish oil → triglycerides, magnesium → magnesium, psyllium/plant sterol/red yeast
// → ldl, zinc → testosterone whose fragment the lower-cased name contains.
[[nodiscard]] std::optional<QString> supplementMarker(const QString &name);

// "Vitamin D 18 → 42 since you started it in March": the linked marker's newest result dated on
// or before the start, its newest result, which must lie more than 21 days after the start, and
// the start's month in `locale`'s full month name. None without a linked marker or such results.
[[nodiscard]] std::optional<QString> supplementEffect(const Supplement &supplement, const QList<LabMarker> &markerHistory,
                                                      const QTimeZone &zone, const QLocale &locale);

// One dose of `supplement` taken at `when`.
[[nodiscard]] HealthLog doseLog(const Supplement &supplement, const QDateTime &when);

// isDoseOf and dosesSince, the rule above, are the store's (healthstore/healthrecords.h).

// The supplements still taken whose name is `name` as a whole, ignoring case and spaces at the
// ends: what a change or stop by name acts on (one, or the user is asked which).
[[nodiscard]] QList<Supplement> supplementsNamed(const QString &name, const QList<Supplement> &all);

} // namespace mivel::health
