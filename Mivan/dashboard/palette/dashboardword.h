#pragma once

// How open_dashboard reads its call: the one word it takes and where that word sends a
// dashboard with given pages. Apart from the tool so that the reading can be fuzzed alone.

#include "agent/sidechat/dashboardsection.h"
#include "agent/tools/tooltypes.h"

#include <QList>

#include <optional>

namespace mivel {

// The word of the call: "section" when it gives a text (stringArg: trimmed, a non-text or
// an empty text is none), else "page"; a "section" outside the vocabulary is not followed by
// a look at "page". None when neither gives a word of the vocabulary.
[[nodiscard]] std::optional<DashboardPageWord> openDashboardWord(const ToolArguments &arguments);

// Where the call sends a dashboard with these pages: the word's target, else Today; none when
// that section has no page.
[[nodiscard]] std::optional<DashboardPageWord> openDashboardPageWord(const ToolArguments &arguments,
                                                                 const QList<DashboardSection> &pages);

} // namespace mivel
