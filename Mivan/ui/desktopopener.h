#pragma once

#include <QString>
#include <QUrl>

namespace mivel {

// The desktops' calendar apps, by their desktop-file ids, in the order they are tried.
inline constexpr const char *kCalendarApps[] = {"org.gnome.Calendar", "gnome-calendar", "org.kde.merkuro.calendar",
                                                "org.kde.korganizer", "korganizer", "org.gnome.Evolution", "evolution"};

// How the views hand a checked link to the desktop. Calls return at once and never wait for
// the opened program.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;
    // A web page, a mail address or a local file or folder, to its default handler.
    virtual bool openUrl(const QUrl &url) = 0;
    // Whether an application with this desktop-file id (without ".desktop") is installed.
    [[nodiscard]] virtual bool hasApplication(const QString &desktopId) = 0;
    // Starts the installed application, or brings it forward when it runs.
    virtual bool launchApplication(const QString &desktopId) = 0;
};

// The real desktop: QDesktopServices for addresses and files, "gio launch" with the installed
// desktop file for applications.
class XdgDesktopOpener final : public DesktopOpener
{
public:
    bool openUrl(const QUrl &url) override;
    [[nodiscard]] bool hasApplication(const QString &desktopId) override;
    bool launchApplication(const QString &desktopId) override;

    // The installed desktop file of an id in the applications folders, or empty.
    [[nodiscard]] static QString desktopFile(const QString &desktopId);
};

} // namespace mivel
