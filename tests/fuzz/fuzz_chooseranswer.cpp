// fuzz-sources: platform/localfileuris.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=2048
//
// libFuzzer target: any bytes as the "uris" a file chooser answers with (split at new lines and
// NULs), read as the life page reads them. Whatever comes in, every path given back is absolute,
// names a local file of one of the answer's URIs, and comes in the answer's order.
#include "platform/localfileuris.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList uris;
    for (const QByteArray &part : bytes.split('\n'))
        for (const QByteArray &piece : part.split('\0'))
            uris << QString::fromUtf8(piece);
    const QStringList paths = localFilePaths(uris);
    if (paths.size() > uris.size())
        std::abort();
    qsizetype from = 0;
    for (const QString &path : paths) {
        if (!path.startsWith(QLatin1Char('/')))
            std::abort();
        // Each path is the local file of a later URI of the answer than the one before.
        bool found = false;
        for (; from < uris.size() && !found; ++from)
        {
            const QUrl url(uris[from], QUrl::StrictMode);
            found = url.isLocalFile() && (url.host().isEmpty() ? url.toLocalFile() : url.path()) == path;
        }
        if (!found)
            std::abort();
    }
    return 0;
}
