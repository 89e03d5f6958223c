#pragma once

// Which vdir folders hold the user's calendars and task lists, and whether the user let Mivel
// use them. Two settings:
//   "apps.calendarFolders"  a list of folders (or one text); each is a calendar folder (it holds
//                           ".ics" files, a "displayname" or a "color", or nothing at all) or a
//                           folder whose sub-folders are calendars, as vdirsyncer keeps them.
//                           Unset: $XDG_DATA_HOME/calendars, the folder khal and todoman are
//                           usually pointed at.
//   "apps.calendarAccess", "apps.remindersAccess"  the user's answer (Boolean); unset until asked.

#include "app/undoservices.h"

#include <QString>
#include <QStringList>

namespace mivel {

class SettingsStore;

namespace calendarfolders {

inline constexpr auto kFoldersKey = "apps.calendarFolders";
inline constexpr auto kCalendarAccessKey = "apps.calendarAccess";
inline constexpr auto kRemindersAccessKey = "apps.remindersAccess";

enum class Access { Granted, Denied, NotAsked };

// The folders the setting names (a leading "~" is the home folder), or the default.
[[nodiscard]] QStringList configured(const SettingsStore &settings);
// The calendar folders within `folders`, in order, each once.
[[nodiscard]] QStringList collections(const QStringList &folders);
// The user's answer for calendars (`reminders` false) or reminders.
[[nodiscard]] Access access(const SettingsStore &settings, bool reminders);

} // namespace calendarfolders

// Undoing calendar and reminder changes in the folders the setting names at the moment of the
// undo.
class SettingFolderEventStore final : public EventStore
{
public:
    explicit SettingFolderEventStore(const SettingsStore &settings);

    std::expected<void, CalendarError> removeEvent(const QString &id) override;
    std::expected<void, CalendarError> reopenReminder(const QString &id) override;
    std::expected<void, CalendarError> removeReminder(const QString &id) override;
    std::expected<void, CalendarError> moveEvent(const QString &id, const QDateTime &start,
                                                 const QDateTime &end) override;
    std::expected<void, CalendarError> moveOccurrence(const QString &id, const QDateTime &at, const QDateTime &start,
                                                      const QDateTime &end) override;

private:
    const SettingsStore &m_settings;
};

} // namespace mivel
