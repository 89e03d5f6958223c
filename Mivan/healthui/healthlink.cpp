#include "healthui/healthlink.h"

#include <QUrlQuery>

namespace mivel::health {

HealthLink healthLink(const QUrl &url)
{
    const QUrlQuery given(url);
    HealthLink link;
    link.dashboard = QUrl(QStringLiteral("mivel://dashboard"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("section"), QStringLiteral("health"));
    const QString focus = given.queryItemValue(QStringLiteral("focus"), QUrl::FullyDecoded);
    if (!focus.isEmpty())
        query.addQueryItem(QStringLiteral("focus"), QString::fromLatin1(QUrl::toPercentEncoding(focus)));
    link.dashboard.setQuery(query);
    // "sync=1" anywhere in the query asks for the sync, also inside a longer item.
    link.sync = url.query(QUrl::FullyDecoded).contains(QLatin1String("sync=1"));
    return link;
}

} // namespace mivel::health
