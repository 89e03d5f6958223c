#pragma once

#include <QRect>
#include <QSize>

#include <optional>

namespace mivel {

// Where the panel opens: centred under the status icon (or above it, for a panel at the bottom
// of the screen), kept inside the screen's free area; without an icon position, at the top
// right corner of the screen.
[[nodiscard]] QRect panelFrame(const std::optional<QRect> &anchor, QSize size, const QRect &screenArea);

} // namespace mivel
