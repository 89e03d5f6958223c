#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <expected>

namespace mivel {

// HEIC and HEIF pictures (what phones take), which Qt 6.4 can't read: decoded and encoded by the
// HEIF module (libheif, loaded on first use). The errors say what went wrong in the user's words.

// The picture in the file, upright as the file says.
[[nodiscard]] std::expected<QImage, QString> readHeifPicture(const QString &path);
// The picture as a HEIC file's bytes.
[[nodiscard]] std::expected<QByteArray, QString> encodeHeifPicture(const QImage &image);

} // namespace mivel
