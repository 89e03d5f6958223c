#pragma once

// The list-card row of a calendar event, as every calendar reader shows one:
//   title     the event's title, "Untitled" without one
//   subtitle  "Today" or the day ("Tue, Mar 5"), the times ("9:00 AM–10:00 AM", "All day") and
//             the location, empty parts left out, joined with " · "
//   trailing  the calendar's name
//   icon      "calendar" in the calendar's colour ("#EF4444" when it has none)
// There is no desktop-wide address that opens a calendar app on an event, so the row opens
// nothing.

#include "agent/tools/card.h"
#include "app/eventsource.h"
#include "memory/insights/insightformat.h"

namespace mivel {

[[nodiscard]] Card::ListCard::Row eventRow(const CalendarEvent &event, const LocalClock &clock);

} // namespace mivel
