#include "platform/localfileuris.h"

#include <QUrl>

namespace mivel {

QStringList localFilePaths(const QStringList &uris)
{
    QStringList paths;
    for (const QString &text : uris) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            continue;
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            continue;
        // "file://localhost/x" names the local "/x" (toLocalFile would make it a network path).
        const QString path = url.host().isEmpty() ? url.toLocalFile() : url.path();
        if (!path.startsWith(QLatin1Char('/')))
            continue;
        paths << path;
    }
    return paths;
}

} // namespace mivel
