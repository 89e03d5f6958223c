#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <expected>

namespace mivel {

// Pictures of what the screen shows. Captures may be taken on any thread; each is a round trip
// that moves the whole picture, so callers keep them off the main thread. Errors say what failed.
class ScreenCapture
{
public:
    virtual ~ScreenCapture() = default;

    // Whether this session lets the app read the screen at all (no request is made).
    [[nodiscard]] virtual bool allowed() = 0;
    // The part of the screen inside `area` (screen pixels), clipped to the screen. The areas in
    // `leaveOut` (the app's own windows) are painted over, so their contents never appear.
    [[nodiscard]] virtual std::expected<QImage, QString> capture(QRect area, QList<QRect> leaveOut) = 0;
};

} // namespace mivel
