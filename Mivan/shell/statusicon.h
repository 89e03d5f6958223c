#pragma once

#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace mivel {

// The status icon: a sparkle in a 20 × 18 frame, with a small dot at the lower right while
// screen memory records. Desktops don't tint status icons as a template image would be, so the
// glyph is light with a dark outline and reads on light and dark panels alike.
[[nodiscard]] QImage statusIconImage(bool recording, qreal devicePixelRatio);
[[nodiscard]] QIcon statusIcon(bool recording);

// "Mivel  Alt+Space  ·  remembering", "Mivel  Alt+Space  ·  memory paused" or "Mivel  Alt+Space":
// `hotKey` is the registered main hot key's keys ("Alt", "Space"); none while no key is registered.
[[nodiscard]] QString statusToolTip(bool recording, bool memoryPaused, const QStringList &hotKey);

// Where the recording dot sits in the 20 × 18 frame (top-left origin).
inline constexpr QRectF kRecordingDot{15.0, 18.0 - 1.0 - 4.5, 4.5, 4.5};

} // namespace mivel
