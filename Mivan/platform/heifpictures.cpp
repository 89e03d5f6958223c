#include "platform/heifpictures.h"

#include "platform/modules.h"

// The HEIF module (modules/heifmodule.cpp), loaded on first use.
extern "C" void mivel_heif_read(const QString &path, std::expected<QImage, QString> *out);
extern "C" void mivel_heif_encode(const QImage &image, std::expected<QByteArray, QString> *out);

namespace mivel {

std::expected<QImage, QString> readHeifPicture(const QString &path)
{
    const auto read = modules::function<decltype(mivel_heif_read)>(QStringLiteral("heif"), "mivel_heif_read");
    if (!read)
        return std::unexpected(QStringLiteral("HEIC pictures can't be read: %1").arg(read.error()));
    std::expected<QImage, QString> out;
    (*read)(path, &out);
    return out;
}

std::expected<QByteArray, QString> encodeHeifPicture(const QImage &image)
{
    const auto encode = modules::function<decltype(mivel_heif_encode)>(QStringLiteral("heif"), "mivel_heif_encode");
    if (!encode)
        return std::unexpected(QStringLiteral("HEIC pictures can't be written: %1").arg(encode.error()));
    std::expected<QByteArray, QString> out;
    (*encode)(image, &out);
    return out;
}

} // namespace mivel
