#pragma once

// How cards hand things to the desktop: a file or web page to open, a file to show in its
// folder, an app to start, the dashboard. Links on cards come from recorded pages, mail and
// model output, so only web pages, mail addresses and plain files reach the desktop (the UI
// kit's LinkOpener rule); programs, desktop launchers and other schemes are refused in words.
// List rows open through the kit's LinkOpener (UiServices::links), which applies the same rule.
// The composition root makes the app's one opener (the conversation area's DesktopCardOpener) and
// hands it to what opens things: the card actions' views (CardActions::setOpener), the memory
// area's tools and cards; tests hand doubles.

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class DesktopOpener;

// The desktop side of card actions. Calls return at once and never wait for the opened app.
class CardOpener
{
public:
    virtual ~CardOpener() = default;

    // Hands a web, mail or file address to the desktop's default handler; a refused one is
    // logged and not handed on.
    virtual void openUrl(const QUrl &url) = 0;
    // Shows the file selected in the file manager.
    virtual void reveal(const QString &path) = 0;
    // Whether an app with this desktop-file id (without ".desktop") is installed.
    [[nodiscard]] virtual bool isAppInstalled(const QString &desktopId) = 0;
    // Starts the app, or brings it forward when it runs.
    virtual void launchApp(const QString &desktopId) = 0;
    // Opens the dashboard on a section ("health").
    virtual void showDashboard(const QString &section) = 0;
};

// The real desktop: the kit's XdgDesktopOpener for addresses and apps, the file manager's D-Bus
// interface for reveal (org.freedesktop.FileManager1, else the folder is opened).
class DesktopCardOpener final : public CardOpener
{
public:
    // `dashboard` opens a dashboard section; without it showDashboard does nothing.
    explicit DesktopCardOpener(std::function<void(const QString &)> dashboard = {});
    ~DesktopCardOpener() override;

    void openUrl(const QUrl &url) override;
    void reveal(const QString &path) override;
    [[nodiscard]] bool isAppInstalled(const QString &desktopId) override;
    void launchApp(const QString &desktopId) override;
    void showDashboard(const QString &section) override;

private:
    std::unique_ptr<DesktopOpener> m_desktop;
    std::function<void(const QString &)> m_dashboard;
};

// Why a card may not open `url`, in the user's words; none when it may: http and https pages
// with a host, mailto addresses, and existing local files or folders that are not programs
// (executable, ".desktop" launchers, scripts; links followed).
[[nodiscard]] std::optional<QString> linkRefusal(const QUrl &url);

// What reopening something recorded leads to.
struct RowTarget {
    enum class Kind { Dashboard, Url, File, App };
    Kind kind = Kind::Url;
    QString value; // the section, the address, the path or the desktop id
    bool operator==(const RowTarget &) const = default;
};

} // namespace mivel
