// The HEIF module: HEIC and HEIF pictures with libheif (platform/heifpictures.h).
#include "platform/heifpictures.h"

#include <QFile>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace {

std::expected<QImage, QString> readHeif(const QString &path)
{
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), &heif_context_free);
    heif_error error = heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr);
    heif_image_handle *handle = nullptr;
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(context.get(), &handle);
    if (error.code != heif_error_Ok)
        return std::unexpected(QStringLiteral("not a HEIC picture it can read"));
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> owned(handle, &heif_image_handle_release);
    heif_image *decoded = nullptr;
    error = heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok)
        return std::unexpected(QStringLiteral("the HEIC picture couldn't be decoded"));
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(decoded, &heif_image_release);
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return std::unexpected(QStringLiteral("the HEIC picture is empty"));
    return QImage(pixels, width, height, stride, QImage::Format_RGBA8888).copy();
}

heif_error writeToBuffer(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

std::expected<QByteArray, QString> encodeHeif(const QImage &source)
{
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), &heif_context_free);
    heif_encoder *encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code != heif_error_Ok)
        return std::unexpected(QStringLiteral("this computer has no HEIC encoder"));
    std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> ownedEncoder(encoder, &heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder, 80);
    heif_image *image = nullptr;
    if (heif_image_create(rgba.width(), rgba.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image).code
        != heif_error_Ok)
        return std::unexpected(QStringLiteral("the picture couldn't be prepared for HEIC"));
    std::unique_ptr<heif_image, decltype(&heif_image_release)> ownedImage(image, &heif_image_release);
    if (heif_image_add_plane(image, heif_channel_interleaved, rgba.width(), rgba.height(), 8).code != heif_error_Ok)
        return std::unexpected(QStringLiteral("the picture couldn't be prepared for HEIC"));
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgba.constScanLine(y), size_t(rgba.width()) * 4);
    if (heif_context_encode_image(context.get(), image, encoder, nullptr, nullptr).code != heif_error_Ok)
        return std::unexpected(QStringLiteral("HEIC encoding failed"));
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = &writeToBuffer;
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok)
        return std::unexpected(QStringLiteral("HEIC encoding failed"));
    return bytes;
}

} // namespace

extern "C" Q_DECL_EXPORT void mivel_heif_read(const QString &path, std::expected<QImage, QString> *out)
{
    *out = readHeif(path);
}

extern "C" Q_DECL_EXPORT void mivel_heif_encode(const QImage &image, std::expected<QByteArray, QString> *out)
{
    *out = encodeHeif(image);
}
