#pragma once

#include <QString>

namespace mivel {

// The first `count` characters (code points) of `text`, never splitting a surrogate pair.
[[nodiscard]] QString firstCharacters(const QString &text, qsizetype count);

} // namespace mivel
