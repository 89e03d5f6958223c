#pragma once

// Zip archives for compress_files, written by libzip straight from the items (no copy of
// them): a folder keeps its name at the top of the archive, files inside it under it;
// symbolic links inside folders are left out (never followed). The archive is made under a
// temporary name beside the target and then renamed to it without replacing anything.

#include <QString>
#include <QStringList>

#include <expected>

namespace mivel {

// Zips `items` (absolute paths; each at the top of the archive under its own name) into a
// new archive at `archive`. Nothing is left behind on failure; nothing at `archive` is ever
// replaced. The error is in the user's words.
[[nodiscard]] std::expected<void, QString> zipItems(const QStringList &items, const QString &archive);

} // namespace mivel
