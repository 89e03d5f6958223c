#include "work/keeptime.h"

#include "app/calendarfolders.h"
#include "app/undojournal.h"
#include "app/vdircalendar.h"

#include <QStringList>

namespace mivel::work {

KeepTarget KeepTarget::fromSettings(const SettingsStore &settings)
{
    KeepTarget target;
    target.allowed = calendarfolders::access(settings, false) == calendarfolders::Access::Granted;
    const VdirCalendar calendar(calendarfolders::collections(calendarfolders::configured(settings)), target.zone);
    target.folder = calendar.defaultFolder(false);
    return target;
}

NewEvent keptEvent(const KeepRequest &request)
{
    NewEvent event;
    event.title = request.title + QStringLiteral(" · Mivel");
    event.start = request.start;
    event.end = request.start.addSecs(qint64(request.minutes) * 60);
    QStringList notes;
    if (!request.detail.isEmpty())
        notes << request.detail;
    notes << QLatin1String(kKeptLine);
    event.notes = notes.join(u'\n');
    event.alarmSecondsBefore = kKeptAlarmSeconds;
    event.free = false;
    return event;
}

QString keptTitle(const KeepRequest &request)
{
    return QStringLiteral("Kept %1 min for %2").arg(request.minutes).arg(request.title.toLower());
}

std::expected<QUuid, QString> keepTime(UndoJournal &journal, const KeepTarget &target, const KeepRequest &request,
                                       const KeepWriter &write)
{
    if (!target.allowed)
        return std::unexpected(QString::fromUtf8(kKeepNoAccess));
    if (!target.folder)
        return std::unexpected(QStringLiteral("There is no calendar Mivel can write to."));
    if (!request.start.isValid() || request.minutes <= 0)
        return std::unexpected(QStringLiteral("There is no time to keep."));
    const NewEvent event = keptEvent(request);
    const std::expected<QString, QString> uid =
        write ? write(*target.folder, event, target.zone) : VdirCalendar::addEvent(*target.folder, event, target.zone);
    if (!uid)
        return std::unexpected(QStringLiteral("Couldn't keep the time in your calendar: ") + uid.error());
    if (uid->isEmpty())
        return std::unexpected(QStringLiteral("The calendar gave the new event no name, so it couldn't be undone."));
    return journal.recordEvents(keptTitle(request), {*uid});
}

} // namespace mivel::work
