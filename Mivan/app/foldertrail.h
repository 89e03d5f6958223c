#pragma once

#include <QString>

namespace mivel {

// The short trail of a file's folder shown under items: the last two folders joined by " › ",
// counted from the home folder when the file is inside it ("Home" for a file directly in home).
// Paths are standardized lexically ("." and ".." resolved); links are not followed, so a file
// reached through a link to home is not "Home". A file at the top of the disk gives "".
[[nodiscard]] QString folderTrail(const QString &filePath);

} // namespace mivel
