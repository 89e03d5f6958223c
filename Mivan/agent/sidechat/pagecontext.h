#pragma once

// What the side chat says about the page it is asked from: the standing instructions written
// into its chat before every ask, so that "this" or "why is it low" mean what that dashboard
// section shows, and the three questions the empty drawer suggests for the section.

#include "agent/sidechat/dashboardsection.h"

#include <QString>
#include <QStringList>

namespace mivel {

// "The user is asking from the Health section of the Mivel dashboard (Body, food, training).
// You can't see the page. ..." (one paragraph, plain ASCII quotes and apostrophes).
[[nodiscard]] QString pageContext(DashboardSection section);

// The three suggested questions of a section, in the order shown.
[[nodiscard]] QStringList sideChatSuggestions(DashboardSection section);

} // namespace mivel
