#include "signin/wearablesetup.h"

#include <QUrl>

namespace mivel::signin {

QString siteHost(const QString &site)
{
    const QUrl url(site, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty())
        return url.host(QUrl::FullyEncoded);
    return site;
}

QString WearableSetup::redirectHint() const
{
    return QStringLiteral("In your ") + service + QStringLiteral(" app at ") + siteHost(site) + QStringLiteral(", set ")
        + field + QStringLiteral(" to exactly ") + callback
        + QStringLiteral(" (http, not https, and no slash at the end), save, then connect again.");
}

QStringList WearableSetup::steps() const
{
    QStringList all = before;
    all << QStringLiteral("Set ") + field + QStringLiteral(" to exactly ") + callback
            + QStringLiteral(" (http, not https, and no slash at the end).");
    all << after;
    return all;
}

} // namespace mivel::signin
