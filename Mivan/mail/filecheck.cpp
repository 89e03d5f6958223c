#include "mail/filecheck.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace mivel {

std::optional<QString> whyUnreadable(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("is gone");
    if (info.size() == 0)
        return QStringLiteral("is empty");
    if (info.size() > kLargestReadFile)
        return QStringLiteral("is too large to read (more than %1 MB)").arg(kLargestReadFile / (1024 * 1024));
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("can't be opened");
    const QByteArray head = in.read(1024);
    const QString kind = info.suffix().toLower();
    if (kind == QLatin1String("pdf")) {
        // The header may follow a little junk, as readers allow.
        if (!head.contains("%PDF-"))
            return QStringLiteral("isn't really a PDF");
        return std::nullopt;
    }
    if (kind == QLatin1String("jpg") || kind == QLatin1String("jpeg") || kind == QLatin1String("png")
        || kind == QLatin1String("heic")) {
        const bool picture = head.startsWith("\xff\xd8\xff") || head.startsWith("\x89PNG\r\n\x1a\n")
                             || (head.mid(4, 4) == "ftyp"
                                 && QByteArrayList{"heic", "heix", "mif1", "msf1", "heif", "avif"}.contains(head.mid(8, 4)));
        if (!picture)
            return QStringLiteral("isn't really a picture");
        in.close();
        // The size from the header alone: nothing is decoded here.
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kLargestReadPicturePixels)
            return QStringLiteral("is a picture too large to read (%1 \u00D7 %2 pixels)").arg(size.width()).arg(size.height());
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace mivel
