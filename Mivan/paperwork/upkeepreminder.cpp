#include "paperwork/upkeepreminder.h"

#include "app/calendarfolders.h"
#include "app/vdircalendar.h"

namespace mivel {

QDateTime wallClockMoment(const QDate &date, const QTime &time, const QTimeZone &zone)
{
    // Qt 6.4 moves a time in a gap by the gap's length either way and may pick either moment of
    // a time that occurs twice: try every offset the zone has around that day, keep the moments
    // that read back as the wanted wall-clock time, and take the earliest; in a gap, go on minute
    // by minute.
    QList<int> offsets;
    for (int hours : {-26, -12, 0, 12, 26}) {
        const QDateTime probe = QDateTime(date, QTime(12, 0), QTimeZone::utc()).addSecs(qint64(hours) * 3600);
        const int offset = zone.offsetFromUtc(probe);
        if (!offsets.contains(offset))
            offsets << offset;
    }
    QTime wanted = time;
    for (int minute = 0; minute < 24 * 60; ++minute) {
        std::optional<QDateTime> best;
        for (int offset : std::as_const(offsets)) {
            const QDateTime moment = QDateTime(date, wanted, QTimeZone::utc()).addSecs(-offset);
            const QDateTime local = moment.toTimeZone(zone);
            if (local.date() == date && local.time() == wanted && (!best || moment < *best))
                best = moment;
        }
        if (best)
            return best->toTimeZone(zone);
        const QTime next = wanted.addSecs(60);
        if (next < wanted)
            break;
        wanted = next;
    }
    return {};
}

QDateTime nineOClockOn(const QDateTime &day, const QTimeZone &zone)
{
    const QDateTime nine = wallClockMoment(day.toTimeZone(zone).date(), QTime(9, 0), zone);
    return nine.isValid() ? nine : day;
}

std::expected<QString, QString> addUpkeepReminder(const SettingsStore &settings, const QString &title,
                                                  const std::optional<QDateTime> &due, const QTimeZone &zone)
{
    const QString where = QStringLiteral("Settings \u203A General \u203A Calendars & Reminders");
    if (calendarfolders::access(settings, true) == calendarfolders::Access::Denied)
        return std::unexpected(QStringLiteral("Mivel doesn't have access to Reminders. Turn on \u201cLet Mivel use your "
                                              "reminders\u201d in %1.")
                                   .arg(where));
    const VdirCalendar calendar(calendarfolders::collections(calendarfolders::configured(settings)), zone);
    const std::optional<QString> folder = calendar.defaultFolder(true);
    if (!folder)
        return std::unexpected(QStringLiteral("Mivel has no task list it can write to. Choose a writable folder under "
                                              "\u201cCalendar folders\u201d in %1.")
                                   .arg(where));
    NewTask task;
    task.title = title;
    if (due && due->isValid()) {
        task.due = nineOClockOn(*due, zone);
        task.dueZone = zone;
    }
    auto written = VdirCalendar::addTask(*folder, task);
    if (!written)
        return std::unexpected(QStringLiteral("Couldn't add the reminder: %1.").arg(written.error()));
    return written;
}

} // namespace mivel
