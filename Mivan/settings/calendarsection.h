#pragma once

// The General tab's "Calendars & Reminders": whether Mivel may use the user's calendars and
// task lists ("apps.calendarAccess", "apps.remindersAccess"), and which vdir folders hold them
// ("apps.calendarFolders"). Each control writes its one setting when the user changes it; a
// change made elsewhere (a calendar tool asking) shows while the window is open.

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace mivel {

class SettingsStore;

class CalendarSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool calendarsAllowed READ calendarsAllowed NOTIFY changed)
    Q_PROPERTY(bool remindersAllowed READ remindersAllowed NOTIFY changed)
    Q_PROPERTY(QString calendarsNote READ calendarsNote NOTIFY changed)
    Q_PROPERTY(QString remindersNote READ remindersNote NOTIFY changed)
    // {path, shown, detail, removable}, in the setting's order.
    Q_PROPERTY(QVariantList folders READ folders NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)

public:
    // `chooseFolder` asks the user for a folder and hands the chosen path on (nothing when
    // cancelled); none: the desktop's folder chooser.
    using FolderChooser = std::function<void(std::function<void(const QString &path)> chosen)>;
    explicit CalendarSection(SettingsStore &settings, QObject *parent = nullptr, FolderChooser chooseFolder = {});

    [[nodiscard]] bool calendarsAllowed() const;
    [[nodiscard]] bool remindersAllowed() const;
    // Why a switch is off: not asked yet, or turned off.
    [[nodiscard]] QString calendarsNote() const { return note(false); }
    [[nodiscard]] QString remindersNote() const { return note(true); }
    [[nodiscard]] QVariantList folders() const;
    [[nodiscard]] QString problem() const { return m_problem; }

    Q_INVOKABLE void setCalendarsAllowed(bool on);
    Q_INVOKABLE void setRemindersAllowed(bool on);
    // "Add Folder…": the chooser, then `addFolder` with the chosen path.
    Q_INVOKABLE void chooseFolder();
    // Adds a folder to the list; one that isn't a readable folder is refused with a problem.
    Q_INVOKABLE void addFolder(const QString &path);
    // Takes a folder off the list; the last one gone, the default folder is used again.
    Q_INVOKABLE void removeFolder(const QString &path);

    // "1 calendar", "3 calendars", "No calendars here yet", "This folder doesn't exist".
    [[nodiscard]] static QString folderDetail(const QString &path);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] QString note(bool reminders) const;
    [[nodiscard]] bool explicitList() const;
    void writeFolders(const QStringList &folders);

    SettingsStore &m_settings;
    FolderChooser m_chooseFolder;
    QString m_problem;
};

} // namespace mivel
