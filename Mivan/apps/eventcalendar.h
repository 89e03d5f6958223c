#pragma once

// The user's calendar as a tool outside the calendar tools reaches it: read only when the user
// let Mivel use the calendars, or opened for adding events (asking first when the user hasn't
// answered yet) with the folder a new event goes to.

#include "apps/calendartools.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace mivel {

class SettingsStore;

// The configured calendars in `zone` when the user let Mivel use them and there are some; none
// otherwise (no question is asked).
[[nodiscard]] std::optional<VdirCalendar> allowedCalendar(SettingsStore *settings,
                                                          const QTimeZone &zone = QTimeZone::systemTimeZone());

// A calendar opened to add events to, and the folder they go to (the default one: Mivel's own
// calendar, made in `ownCalendars` where no folder holds a calendar).
struct EventCalendar {
    VdirCalendar calendar;
    CalendarCollection target;
};
// openCalendar for events, then targetCollection; the error is either's.
[[nodiscard]] QCoro::Task<std::expected<EventCalendar, ToolError>>
openEventCalendar(SettingsStore *settings, LocalClock clock, QString ownCalendars, ToolContext &context);

} // namespace mivel
