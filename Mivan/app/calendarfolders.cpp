#include "app/calendarfolders.h"

#include "app/settingsstore.h"
#include "app/undocalendar.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mivel::calendarfolders {
namespace {

QString expanded(QString path)
{
    path = path.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QDir::cleanPath(path);
}

bool isCalendarFolder(const QDir &dir)
{
    if (!dir.entryList({QStringLiteral("*.ics")}, QDir::Files).isEmpty())
        return true;
    if (dir.exists(QStringLiteral("displayname")) || dir.exists(QStringLiteral("color")))
        return true;
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

QStringList configured(const SettingsStore &settings)
{
    QStringList folders;
    if (const auto value = settings.object(QLatin1String(kFoldersKey))) {
        const QStringList given = value->typeId() == QMetaType::QString ? QStringList{value->toString()}
                                                                        : value->toStringList();
        for (const QString &folder : given)
            if (!folder.trimmed().isEmpty())
                folders << expanded(folder);
    }
    if (folders.isEmpty())
        folders << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/calendars");
    return folders;
}

QStringList collections(const QStringList &folders)
{
    QStringList found;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        if (isCalendarFolder(dir)) {
            if (!found.contains(dir.absolutePath()))
                found << dir.absolutePath();
            continue;
        }
        for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = dir.absoluteFilePath(name);
            if (!found.contains(path))
                found << path;
        }
    }
    return found;
}

Access access(const SettingsStore &settings, bool reminders)
{
    const QString key = QLatin1String(reminders ? kRemindersAccessKey : kCalendarAccessKey);
    const auto value = settings.object(key);
    if (!value || value->typeId() != QMetaType::Bool)
        return Access::NotAsked;
    return value->toBool() ? Access::Granted : Access::Denied;
}

} // namespace mivel::calendarfolders

namespace mivel {

SettingFolderEventStore::SettingFolderEventStore(const SettingsStore &settings)
    : m_settings(settings)
{
}

std::expected<void, CalendarError> SettingFolderEventStore::removeEvent(const QString &id)
{
    return VdirEventStore(calendarfolders::collections(calendarfolders::configured(m_settings))).removeEvent(id);
}

std::expected<void, CalendarError> SettingFolderEventStore::reopenReminder(const QString &id)
{
    return VdirEventStore(calendarfolders::collections(calendarfolders::configured(m_settings))).reopenReminder(id);
}

std::expected<void, CalendarError> SettingFolderEventStore::removeReminder(const QString &id)
{
    return VdirEventStore(calendarfolders::collections(calendarfolders::configured(m_settings))).removeReminder(id);
}

std::expected<void, CalendarError> SettingFolderEventStore::moveEvent(const QString &id, const QDateTime &start,
                                                                      const QDateTime &end)
{
    return VdirEventStore(calendarfolders::collections(calendarfolders::configured(m_settings)))
        .moveEvent(id, start, end);
}

std::expected<void, CalendarError> SettingFolderEventStore::moveOccurrence(const QString &id, const QDateTime &at,
                                                                           const QDateTime &start, const QDateTime &end)
{
    return VdirEventStore(calendarfolders::collections(calendarfolders::configured(m_settings)))
        .moveOccurrence(id, at, start, end);
}

} // namespace mivel
