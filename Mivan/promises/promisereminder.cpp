#include "promises/promisereminder.h"

#include "app/calendarfolders.h"
#include "app/vdircalendar.h"
#include "app/wallclock.h"

namespace mivel::promises {

QString reminderNotes(const brief::Promise &promise)
{
    QString notes = QStringLiteral("You said \u201C") + promise.text + QStringLiteral("\u201D");
    if (!promise.to.isEmpty())
        notes += QStringLiteral(" to ") + promise.to;
    notes += QStringLiteral(" in ") + promise.source + QStringLiteral(".");
    return notes;
}

QDateTime reminderTime(const brief::Promise &promise, const QDateTime &now, const QTimeZone &zone)
{
    if (promise.due && promise.due->isValid() && *promise.due > now)
        return *promise.due;
    const QDate tomorrow = now.toTimeZone(zone).date().addDays(1);
    return wallClockTime(tomorrow, QTime(9, 0), zone).value_or(QDateTime());
}

std::expected<QDateTime, QString> addPromiseReminder(const SettingsStore &settings, const brief::Promise &promise,
                                                     const QDateTime &now, const QTimeZone &zone)
{
    const QString where = QStringLiteral("Settings \u203A General \u203A Calendars & Reminders");
    if (calendarfolders::access(settings, true) == calendarfolders::Access::Denied)
        return std::unexpected(QStringLiteral("Mivel doesn't have access to Reminders. Turn on \u201CLet Mivel use your "
                                              "reminders\u201D in %1.")
                                   .arg(where));
    const VdirCalendar calendar(calendarfolders::collections(calendarfolders::configured(settings)), zone);
    const std::optional<QString> folder = calendar.defaultFolder(true);
    if (!folder)
        return std::unexpected(QStringLiteral("Mivel has no task list it can write to. Choose a writable folder under "
                                              "\u201CCalendar folders\u201D in %1.")
                                   .arg(where));
    NewTask task;
    task.title = brief::mainText(promise);
    task.notes = reminderNotes(promise);
    const QDateTime when = reminderTime(promise, now, zone);
    if (when.isValid()) {
        task.due = when;
        task.dueZone = zone;
    }
    const auto written = VdirCalendar::addTask(*folder, task);
    if (!written)
        return std::unexpected(QStringLiteral("Couldn't add the reminder: %1.").arg(written.error()));
    return when.isValid() ? when : now;
}

} // namespace mivel::promises
