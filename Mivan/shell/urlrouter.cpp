#include "shell/urlrouter.h"

#include <QUrlQuery>

namespace mivel {
namespace {

// The value of the first item named `name` (or any of `names`); an item without a value counts
// as missing, and later items of the same name are not looked at.
std::optional<QString> firstValue(const QList<std::pair<QString, QString>> &items, std::initializer_list<const char *> names)
{
    for (const auto &[key, value] : items) {
        for (const char *name : names) {
            if (key == QLatin1String(name))
                return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<UrlRoute> routeForUrl(const QUrl &url, const DashboardPageLookup &dashboardPage,
                                    const SettingsTabCheck &isSettingsTab)
{
    if (url.scheme() != QLatin1String("mivel"))
        return std::nullopt;
    const QList<std::pair<QString, QString>> items =
        url.hasQuery() ? QUrlQuery(url).queryItems(QUrl::FullyDecoded) : QList<std::pair<QString, QString>>{};
    const std::optional<QString> focus = firstValue(items, {"focus"});
    const QString host = url.host();

    UrlRoute route;
    if (host == QLatin1String("chats")) {
        route.kind = UrlRoute::Kind::Chats;
    } else if (host == QLatin1String("dashboard")) {
        route.kind = UrlRoute::Kind::Dashboard;
        route.section = QStringLiteral("today");
        const std::optional<QString> page = firstValue(items, {"section", "page"});
        const std::optional<DashboardPage> found = page && dashboardPage ? dashboardPage(*page) : std::nullopt;
        if (found) {
            route.section = found->section;
            route.focus = found->focus ? found->focus : focus;
        } else {
            route.focus = focus;
        }
    } else if (host == QLatin1String("health")) {
        route.kind = UrlRoute::Kind::Health;
        route.focus = focus;
        // A plain substring test on the whole query text, as links in the wild rely on.
        route.sync = url.query(QUrl::FullyEncoded).contains(QLatin1String("sync=1"));
    } else if (host == QLatin1String("today")) {
        route.kind = UrlRoute::Kind::Today;
    } else if (host == QLatin1String("money")) {
        route.kind = UrlRoute::Kind::Money;
    } else if (host == QLatin1String("settings")) {
        route.kind = UrlRoute::Kind::Settings;
        const std::optional<QString> tab = firstValue(items, {"tab"});
        if (tab && isSettingsTab && isSettingsTab(*tab))
            route.tab = tab;
    }
    return route;
}

QList<QUrl> urlsInArguments(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.isEmpty() || arg.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(arg, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            urls.append(url);
    }
    return urls;
}

} // namespace mivel
