// fuzz-sources: healthui/droppedfiles.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target: any bytes as the "text/uri-list" of a drag onto the health page (RFC 2483:
// one URI a line, lines ending in CR LF or LF, "#" lines comments), each URI read as a file URL
// the way the page's drop target reads them, then the page's drop list. Whatever comes in, every
// file given back is an absolute, cleaned path that one of the local URIs named, none twice, in
// the list's order; the export rule holds for each.
#include "healthui/droppedfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

using namespace mivel::health;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList paths;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url(QString::fromUtf8(line));
        if (url.isValid() && url.isLocalFile() && (url.host().isEmpty() || url.host() == QLatin1String("localhost")))
            paths << url.toLocalFile();
    }
    const QStringList files = droppedFiles(paths);
    QSet<QString> seen;
    qsizetype from = 0;
    for (const QString &file : files) {
        if (!file.startsWith(u'/') || file != QDir::cleanPath(file) || file.contains(QChar(0)) || seen.contains(file))
            std::abort();
        seen.insert(file);
        // It comes from one of the paths handed in, after the one before it.
        qsizetype at = from;
        while (at < paths.size() && QDir::cleanPath(paths.at(at)) != file)
            ++at;
        if (at == paths.size())
            std::abort();
        from = at + 1;
        const QFileInfo info(file);
        const bool zip = info.suffix().toLower() == QLatin1String("zip");
        if (isHealthExport(file) != (zip || info.fileName() == QLatin1String("export.xml")))
            std::abort();
    }
    return 0;
}
