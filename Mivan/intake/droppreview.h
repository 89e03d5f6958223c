#pragma once

// The picture a dropped file's reading card shows: the first page of a PDF, else the file read
// as an image.

#include <QImage>
#include <QString>

#include <optional>

namespace mivel {

// The first page of a PDF (its extension compared in lower case), drawn at most `longest` pixels
// on its longer side; a PDF that can't be drawn, and any other file, read as an image. None when
// neither works. Never fails otherwise; safe on any thread.
[[nodiscard]] std::optional<QImage> previewImage(const QString &path, int longest = 900);

} // namespace mivel
