#include "files/imageconvert.h"

#include "platform/heifpictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace mivel {
namespace {

bool isHeif(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("heic") || suffix == QLatin1String("heif");
}

} // namespace

std::expected<QImage, QString> readPicture(const QString &path)
{
    if (isHeif(path))
        return readHeifPicture(path);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::unexpected(reader.error() == QImageReader::UnsupportedFormatError
                                   ? QStringLiteral("not a picture format it can read")
                                   : reader.errorString());
    return image;
}

std::expected<QByteArray, QString> encodePicture(const QImage &image, const QString &format)
{
    if (format == QLatin1String("heic"))
        return encodeHeifPicture(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == QLatin1String("jpeg") ? "jpeg" : "png");
    QImage out = image;
    if (format == QLatin1String("jpeg") && image.hasAlphaChannel()) {
        // JPEG has no transparency: it becomes white, not black.
        out = QImage(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.drawImage(0, 0, image);
    }
    if (format == QLatin1String("jpeg"))
        writer.setQuality(90);
    if (!writer.write(out))
        return std::unexpected(writer.errorString());
    return bytes;
}

QImage shrunk(const QImage &image, qint64 maxPixels)
{
    if (maxPixels <= 0 || (image.width() <= maxPixels && image.height() <= maxPixels))
        return image;
    const int side = int(std::min<qint64>(maxPixels, 1 << 20));
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace mivel
