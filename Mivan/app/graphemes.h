#pragma once

#include <QString>

namespace mivel {

// The first `count` user-perceived characters (grapheme clusters) of `text`; all of it when it
// has no more.
[[nodiscard]] QString firstGraphemes(const QString &text, qsizetype count);

} // namespace mivel
