#pragma once

#include <QString>

#include <optional>

namespace mivel {

// Where a downloaded file came from: the "user.xdg.origin.url" extended attribute that browsers
// and download tools (Chromium, curl --xattr, wget --xattr) set on what they save. None when the
// file has no such attribute, the file system keeps none, or it isn't a text.
[[nodiscard]] std::optional<QString> downloadOriginUrl(const QString &path);

} // namespace mivel
