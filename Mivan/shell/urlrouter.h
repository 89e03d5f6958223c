#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace mivel {

// What a "mivel" link opens: the route an area added for the link's host, or the panel.
struct UrlRoute {
    QString host; // empty: the panel
    bool operator==(const UrlRoute &) const = default;
};

// The route for one link among the hosts the areas route (`hosts`); none for a link of another
// scheme (ignored without a word). A "mivel" link without a host, or with a host no area
// routes, opens the panel.
[[nodiscard]] std::optional<UrlRoute> routeForUrl(const QUrl &url, const QStringList &hosts);

// The links among a command line's arguments (argument 0 excluded): every argument that does not
// start with "-". Which of them are ours is the router's business.
[[nodiscard]] QList<QUrl> urlsInArguments(const QStringList &arguments);

} // namespace mivel
