#pragma once

// Which stored lab marker a text names ("LDL", "show my LDL trend", "vitamin D"): health_dashboard
// reads the model's words with it. Pure; safe from any thread.

#include "healthstore/healthrecords.h"

#include <optional>

namespace mivel::health {

// The key of the stored marker `text` names, among the latest markers: first one named exactly
// (its key, its name or a catalogue name of its test: "LDL", "vitamin D", "colesterolo LDL"),
// then the one whose key, name or catalogue name stands as whole words in the text ("show my LDL
// trend"; the longest such name wins, so "hemoglobin A1c" is not hemoglobin), then the first whose
// name holds the text as whole words. Words are whole: "alt" is not in "health". Markers are
// walked by key, so the answer never depends on the store's order. None: no marker.
[[nodiscard]] std::optional<QString> findMarkerKey(const QString &text, const QList<LabMarker> &latest);

} // namespace mivel::health
