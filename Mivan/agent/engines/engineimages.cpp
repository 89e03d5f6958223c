#include "agent/engines/engineimages.h"

#include "platform/heifpictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

namespace mivel {
namespace {

// HEIC and HEIF photos (what phones take), turned upright as the file says. A null image when
// the file isn't one or can't be read.
QImage readHeif(const QString &path)
{
    return readHeifPicture(path).value_or(QImage());
}

bool isHeif(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("heic") || suffix == QLatin1String("heif");
}

} // namespace

std::optional<QByteArray> jpegBytes(QImage image, int maxPixels)
{
    if (image.isNull())
        return std::nullopt;
    if (maxPixels > 0 && std::max(image.width(), image.height()) > maxPixels)
        image = image.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(82);
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> jpegThumbnail(const QString &path, int maxPixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true); // apply the EXIF orientation
    const QSize stored = reader.size();
    if (maxPixels > 0 && stored.isValid()) {
        const int longest = std::max(stored.width(), stored.height());
        if (longest > maxPixels)
            reader.setScaledSize(stored.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull() && isHeif(path))
        image = readHeif(path);
    if (image.isNull())
        return std::nullopt;
    // Formats without a size up front (or that ignore the scaled size) are bounded here.
    return jpegBytes(std::move(image), maxPixels);
}

namespace {

QList<QByteArray> thumbnails(const EngineRequest &request)
{
    QList<QByteArray> out;
    for (const QString &path : request.images)
        if (auto jpeg = jpegThumbnail(path, kModelImagePixels))
            out.append(*jpeg);
    return out;
}

QJsonObject textBlock(const QString &text)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

} // namespace

QJsonValue anthropicContent(const EngineRequest &request)
{
    const QList<QByteArray> images = thumbnails(request);
    if (images.isEmpty())
        return request.prompt;
    QJsonArray blocks;
    for (const QByteArray &jpeg : images) {
        blocks.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("image")},
            {QStringLiteral("source"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("base64")},
                         {QStringLiteral("media_type"), QStringLiteral("image/jpeg")},
                         {QStringLiteral("data"), QString::fromLatin1(jpeg.toBase64())}}},
        });
    }
    blocks.append(textBlock(request.prompt));
    return blocks;
}

QJsonValue userContent(const EngineRequest &request)
{
    const QList<QByteArray> images = thumbnails(request);
    if (images.isEmpty())
        return request.prompt;
    QJsonArray parts{textBlock(request.prompt)};
    for (const QByteArray &jpeg : images) {
        parts.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("image_url")},
            {QStringLiteral("image_url"),
             QJsonObject{{QStringLiteral("url"), QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64())}}},
        });
    }
    return parts;
}

const QSet<QString> &imageExtensions()
{
    static const QSet<QString> set{
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("tiff"), QStringLiteral("tif"),  QStringLiteral("gif"), QStringLiteral("webp"),
    };
    return set;
}

bool isImageFile(const QString &path)
{
    return imageExtensions().contains(QFileInfo(path).suffix().toLower());
}

Locked<std::optional<AttachedPhoto>> &lastAttachedPhoto()
{
    static Locked<std::optional<AttachedPhoto>> photo;
    return photo;
}

QJsonValue anthropicToolResultContent(const ToolReply &reply)
{
    if (!reply.image || reply.isError || reply.image->data.isEmpty())
        return reply.text;
    return QJsonArray{
        QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), reply.text}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("image")},
                    {QStringLiteral("source"),
                     QJsonObject{{QStringLiteral("type"), QStringLiteral("base64")},
                                 {QStringLiteral("media_type"), QString::fromLatin1(reply.image->mediaType)},
                                 {QStringLiteral("data"), QString::fromLatin1(reply.image->data.toBase64())}}}},
    };
}

QList<QJsonObject> withoutToolResultImages(QList<QJsonObject> messages)
{
    const QJsonObject placeholder{{QStringLiteral("type"), QStringLiteral("text")},
                                  {QStringLiteral("text"), QStringLiteral("(The picture sent here isn't kept.)")}};
    for (QJsonObject &message : messages) {
        const QJsonValue content = message.value(QLatin1String("content"));
        if (!content.isArray())
            continue;
        QJsonArray blocks = content.toArray();
        bool changed = false;
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            QJsonObject block = blocks.at(i).toObject();
            if (block.value(QLatin1String("type")).toString() != QLatin1String("tool_result")
                || !block.value(QLatin1String("content")).isArray())
                continue;
            QJsonArray inner = block.value(QLatin1String("content")).toArray();
            for (qsizetype j = 0; j < inner.size(); ++j) {
                if (inner.at(j).toObject().value(QLatin1String("type")).toString() == QLatin1String("image")) {
                    inner.replace(j, placeholder);
                    changed = true;
                }
            }
            block.insert(QStringLiteral("content"), inner);
            blocks.replace(i, block);
        }
        if (changed)
            message.insert(QStringLiteral("content"), blocks);
    }
    return messages;
}

} // namespace mivel
