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
};

// The installed applications' desktop files (XDG desktop entry standard): the
// "applications" folder of $XDG_DATA_HOME and then of each $XDG_DATA_DIRS folder; an earlier
// folder's file hides a later one with the same id. Read once and again after a minute.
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

private:
    void refresh();

    QStringList m_dirs;
    QString m_locale;
    QMap<QString, DesktopEntry> m_entries; // by id, so that lookups are deterministic
    QDateTime m_readAt;
};

} // namespace mivel
