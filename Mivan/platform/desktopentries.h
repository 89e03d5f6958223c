#pragma once

#include <QDateTime>
#include <QMap>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// One installed application, from its desktop file.
struct DesktopEntry {
    QString id;       // desktop-file id without ".desktop" ("org.gnome.Nautilus")
    QString name;     // Name, in the user's language when the file has it
    QString icon;     // Icon: a theme name or a path
    QString startupWMClass;
    QStringList categories;
    bool noDisplay = false; // NoDisplay=true: meant to stay out of menus (handlers, helpers)
    QString path;           // the file it was read from (empty for a parsed text)
};

// The installed applications' desktop files (XDG desktop entry standard): the
// "applications" folder of $XDG_DATA_HOME and then of each $XDG_DATA_DIRS folder; an earlier
// folder's file hides a later one with the same id. Read once and again after a minute. This is
// the one reader of desktop files in the app: the mention list, the app opener and the app icons
// read through it.
class DesktopEntries
{
public:
    // `dataDirs` in order of precedence; empty means the XDG defaults.
    explicit DesktopEntries(QStringList dataDirs = {});

    [[nodiscard]] std::optional<DesktopEntry> byId(const QString &id);
    // The application whose windows carry this WM_CLASS: by StartupWMClass first, then by an id
    // equal to the class or instance (ignoring case), then by the last part of a reverse-DNS id.
    [[nodiscard]] std::optional<DesktopEntry> byWindowClass(const QString &className, const QString &instance);
    // Every installed application, by id.
    [[nodiscard]] QList<DesktopEntry> all();

    // Parses one desktop file; none when it is not an application entry or is hidden.
    [[nodiscard]] static std::optional<DesktopEntry> parse(const QByteArray &contents, const QString &id,
                                                           const QString &locale);

    // Every application entry in these "applications" folders (subfolders too: the id of
    // kde4/foo.desktop is "kde4-foo"), folder by folder and by id within one; an earlier folder's file hides a later
    // one with the same id, even when the earlier one is hidden or no application. Files over
    // 256 KiB and unreadable ones are skipped. Blocking: file reads.
    [[nodiscard]] static QList<DesktopEntry> scan(const QStringList &applicationFolders, const QString &locale);

    // The "applications" folders of the XDG data folders, in order of precedence.
    [[nodiscard]] static QStringList applicationFolders(const QStringList &dataDirs = {});

    // The desktop ids (without ".desktop") a mimeapps.list file names as the default
    // applications of a MIME type, in its order: the "[Default Applications]" group's key.
    [[nodiscard]] static QStringList defaultsIn(const QByteArray &mimeappsList, const QString &mimeType);
    // The mimeapps.list files of the XDG MIME applications standard, in order of precedence: the
    // config folders' ($XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS) and then the data folders'
    // "applications" ones, each desktop's own "<desktop>-mimeapps.list" before the plain one.
    [[nodiscard]] static QStringList mimeappsFiles(const QStringList &configDirs, const QStringList &dataDirs,
                                                   const QStringList &desktops);
    // The installed application the user's mimeapps.list files make the default for a MIME type.
    [[nodiscard]] std::optional<DesktopEntry> defaultFor(const QString &mimeType);
    // The calendar app: the default handler of "text/calendar", else the first installed
    // application in the "Calendar" category that shows in menus; none when there is neither.
    [[nodiscard]] std::optional<DesktopEntry> calendarApplication();

private:
    void refresh();

    QStringList m_dirs;
    bool m_standardDirs = false; // the XDG defaults, so the config folders are the user's too
    QString m_locale;
    QMap<QString, DesktopEntry> m_entries; // by id, so that lookups are deterministic
    QDateTime m_readAt;
};

} // namespace mivel
