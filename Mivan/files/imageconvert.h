#pragma once

// Reading and writing pictures for convert_images: what Qt reads, plus HEIC/HEIF through
// libheif; JPEG and PNG written by Qt, HEIC by libheif's encoder.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>

namespace mivel {

// The picture at `path`, its orientation applied. The error is in the user's words.
[[nodiscard]] std::expected<QImage, QString> readPicture(const QString &path);

// `image` encoded as `format` ("jpeg", "png" or "heic").
[[nodiscard]] std::expected<QByteArray, QString> encodePicture(const QImage &image, const QString &format);

// Scaled so that its longest side is at most `maxPixels` (never enlarged).
[[nodiscard]] QImage shrunk(const QImage &image, qint64 maxPixels);

} // namespace mivel
