#include "apps/eventcalendar.h"

#include "app/calendarfolders.h"

namespace mivel {

std::optional<VdirCalendar> allowedCalendar(SettingsStore *settings, const QTimeZone &zone)
{
    if (!settings || calendarfolders::access(*settings, false) != calendarfolders::Access::Granted)
        return std::nullopt;
    const QStringList collections = calendarfolders::collections(calendarfolders::configured(*settings));
    if (collections.isEmpty())
        return std::nullopt;
    return VdirCalendar(collections, zone);
}

QCoro::Task<std::expected<EventCalendar, ToolError>> openEventCalendar(SettingsStore *settings, LocalClock clock,
                                                                      QString ownCalendars, ToolContext &context)
{
    AppToolEnv env;
    env.settings = settings;
    env.clock = std::move(clock);
    env.ownCalendars = std::move(ownCalendars);
    QString made;
    auto calendar = co_await openCalendar(env, context, false, &made);
    if (!calendar)
        co_return std::unexpected(calendar.error());
    auto target = targetCollection(*calendar, std::nullopt, false);
    if (!target)
        co_return std::unexpected(target.error());
    co_return EventCalendar{std::move(*calendar), std::move(*target)};
}

} // namespace mivel
