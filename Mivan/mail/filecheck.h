#pragma once

// Whether a file that arrived (a download, a file dropped on a page) can be read at all, judged
// from its size and first bytes before anything reads it: so nothing of an empty file, a text
// file named .pdf or a picture too large to decode goes to a reader or to the AI.

#include <QString>

#include <optional>

namespace mivel {

// The largest file read.
inline constexpr qint64 kLargestReadFile = 256LL * 1024 * 1024;
// The largest picture read, in pixels.
inline constexpr qint64 kLargestReadPicturePixels = 100'000'000;

// Why `path` can't be read, in words after its name ("is empty", "isn't really a PDF", "is a
// picture too large to read (20000 × 20000 pixels)"); none when it may be read. PDFs must hold
// "%PDF-" in their first KB, JPEG, PNG and HEIC pictures their signature; a picture's size is
// read from its header alone.
[[nodiscard]] std::optional<QString> whyUnreadable(const QString &path);

} // namespace mivel
