#pragma once

#include <QStringList>

namespace mivel {

// The local files a file chooser's answer names: "file://" URIs with no host (or "localhost"),
// strictly formed, with an absolute path, read as paths in the answer's order; anything else is
// left out.
[[nodiscard]] QStringList localFilePaths(const QStringList &uris);

} // namespace mivel
