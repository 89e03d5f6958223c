#include "shell/urlrouter.h"

namespace mivel {

std::optional<UrlRoute> routeForUrl(const QUrl &url, const QStringList &hosts)
{
    if (url.scheme() != QLatin1String("mivel"))
        return std::nullopt;
    // QUrl keeps hosts in lower case.
    const QString host = url.host();
    if (!host.isEmpty() && hosts.contains(host))
        return UrlRoute{host};
    return UrlRoute{};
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
