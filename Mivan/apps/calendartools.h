#pragma once

// The calendar and reminder tools over the user's vdir folders (app/vdircalendar.h):
// calendar_events, create_event, find_free_time, reminders, create_reminder and
// complete_reminder, and the pieces they share: the consent check, the event object of replies
// and the free-time search.

#include "app/relativedate.h"
#include "app/vdircalendar.h"
#include "apps/apptools.h"

#include <QDateTime>
#include <QJsonObject>

#include <expected>

namespace mivel {

// A date-time as replies write it: ISO 8601 in UTC, whole seconds ("2026-12-17T09:00:00Z").
[[nodiscard]] QString isoUtc(const QDateTime &moment);

// The reply object of one event.
[[nodiscard]] QJsonObject eventJSON(const CalendarEvent &event);

// The start and end of a new event from create_event's arguments.
[[nodiscard]] std::expected<std::pair<QDateTime, QDateTime>, ToolError> eventTimes(const ToolArguments &arguments,
                                                                                  const LocalClock &clock);

// One free stretch of time.
struct FreeSlot {
    QDateTime start;
    QDateTime end;
    bool operator==(const FreeSlot &) const = default;
};

// What find_free_time looks for, its arguments read and bounded.
struct FreeTimeQuery {
    QDate firstDay;
    int days = 7;           // 1 to 30
    int dayStartHour = 9;   // a day whose window can't be made is passed over
    int dayEndHour = 18;
    bool includeWeekends = false;
    qint64 meetingSeconds = 30 * 60; // at least 5 minutes
};

// The span the events of `query` must cover.
[[nodiscard]] std::pair<QDateTime, QDateTime> freeTimeSpan(const FreeTimeQuery &query, const QTimeZone &zone);

// The whole free stretches, at least the meeting's length, inside each day's working window and
// not before `now` plus 15 minutes, by day and time. All-day events and events marked free do
// not block time. `events` may be in any order.
[[nodiscard]] QList<FreeSlot> freeSlots(const QList<CalendarEvent> &events, const FreeTimeQuery &query,
                                        const QDateTime &now, const QTimeZone &zone, const QLocale &locale);

// The days of `query` passed over because they are weekend days of `locale` (none when
// weekends are included), in order.
[[nodiscard]] QList<QDate> skippedWeekendDays(const FreeTimeQuery &query, const QLocale &locale);

// The reminder that `title` names among open `tasks`: an exact match ignoring case, else the one
// task whose title contains it; the error names the candidates or says none matches.
[[nodiscard]] std::expected<CalendarTask, ToolError> matchReminder(const QString &title,
                                                                   const QList<CalendarTask> &tasks);

// The calendar folders, once the user allowed Mivel in (asked through `context` while they
// haven't answered); the error is the refusal or says no folder is there. With `made`, Mivel's
// own calendar and task list are made where no folder holds one, and `made` tells where. With
// `none`, a desktop without a folder opens as an empty calendar and `none` is set.
[[nodiscard]] QCoro::Task<std::expected<VdirCalendar, ToolError>> openCalendar(const AppToolEnv &env,
                                                                             ToolContext &context, bool reminders,
                                                                             QString *made = nullptr,
                                                                             bool *none = nullptr);
// The folder a new event (`tasks` false) or task goes to: the calendar `named` names, else the
// default one (Mivel's own calendar for events, its task list for tasks).
[[nodiscard]] std::expected<CalendarCollection, ToolError> targetCollection(const VdirCalendar &calendar,
                                                                           const std::optional<QString> &named,
                                                                           bool tasks);

[[nodiscard]] QList<ToolPtr> calendarTools(const AppToolEnv &env);
[[nodiscard]] QList<ToolPtr> reminderTools(const AppToolEnv &env);

} // namespace mivel
