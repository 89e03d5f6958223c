#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace mivel {

// A dashboard section ("today", "health", "work", "life", "trips", "mac", "home") with the focus
// key a page name implies.
struct DashboardPage {
    QString section;
    std::optional<QString> focus;
    bool operator==(const DashboardPage &) const = default;
};

// What a "mivel" link opens.
struct UrlRoute {
    enum class Kind { Panel, Chats, Dashboard, Health, Today, Money, Settings };
    Kind kind = Kind::Panel;
    QString section;              // Dashboard
    std::optional<QString> focus; // Dashboard, Health
    bool sync = false;            // Health: also sync the wearables
    std::optional<QString> tab;   // Settings: a known tab, or none to keep the current one
    bool operator==(const UrlRoute &) const = default;
};

// The dashboard's page names (none for a name it doesn't know), and whether a text is the raw
// value of a settings tab. Both belong to the windows they describe.
using DashboardPageLookup = std::function<std::optional<DashboardPage>(const QString &name)>;
using SettingsTabCheck = std::function<bool(const QString &raw)>;

// The route for one link; none for a link of another scheme (ignored without a word). A "mivel"
// link without a host, or with a host that has no route, opens the panel.
[[nodiscard]] std::optional<UrlRoute> routeForUrl(const QUrl &url, const DashboardPageLookup &dashboardPage,
                                                  const SettingsTabCheck &isSettingsTab);

// The links among a command line's arguments (argument 0 excluded): every argument that does not
// start with "-". Which of them are ours is the router's business.
[[nodiscard]] QList<QUrl> urlsInArguments(const QStringList &arguments);

} // namespace mivel
