#pragma once

#include <QString>
#include <QUrl>

#include <expected>
#include <functional>

namespace mivel {

class DesktopOpener;

// Opens the links cards and answers carry: the in-app health link, the app's own "mivel:"
// links, web pages and mail addresses, local files and folders, and installed applications by
// desktop-file id. Links come from mail, recorded pages and model output, so only http(s) and
// mailto addresses and files that are not programs reach the desktop; everything else is
// refused in words (logged by the views, never shown as an error dialog).
class LinkOpener
{
public:
    // What a link text leads to.
    struct Target {
        enum class Kind { HealthDashboard, AppLink, Address, File, Application };
        Kind kind = Kind::Address;
        QUrl url;      // AppLink, Address, File
        QString value; // File: the path; Application: the desktop id
        bool operator==(const Target &) const = default;
    };

    // Reads a link text, first match wins: exactly "mivan:health"; a text with "://" that is a
    // valid URL ("mivel:" and "mivan:" links are the app's own; http(s) and file URLs; any other
    // scheme is refused); a path beginning "/" or "~" (a leading "~" is `home`); a "mailto:"
    // address; otherwise a desktop-file id. A file must exist and must not be a program: not
    // executable, not a desktop launcher, not of a program's or script's type (links followed).
    [[nodiscard]] static std::expected<Target, QString> target(const QString &text, const QString &home);

    // Why a file may not be opened, or empty when it may.
    [[nodiscard]] static QString fileRefusal(const QString &path);
    // A desktop-file id: letters, digits, ".", "_" and "-", not starting with "." or "-".
    [[nodiscard]] static bool isDesktopId(const QString &text);

    // `desktop` stays owned by the caller and must outlive the opener.
    explicit LinkOpener(DesktopOpener &desktop);

    // Where the in-app links go: the health section of the dashboard, and "mivel:" links to
    // the app's router. Without a handler those links are refused.
    void setHealthDashboard(std::function<void()> show) { m_health = std::move(show); }
    void setAppLinkHandler(std::function<void(const QUrl &)> route) { m_appLinks = std::move(route); }

    // Opens a link. An application that isn't installed opens nothing and is no error; a
    // refused link answers why.
    std::expected<void, QString> open(const QString &text, const QString &home) const;
    std::expected<void, QString> open(const QString &text) const;

private:
    DesktopOpener &m_desktop;
    std::function<void()> m_health;
    std::function<void(const QUrl &)> m_appLinks;
};

} // namespace mivel
