#pragma once

#include "platform/screencapture.h"

#include <QByteArray>

namespace mivel {

// ScreenCapture with the X server's GetImage on the root window: what the display shows, windows
// stacked as the user sees them. Each capture opens its own display connection, so captures can
// run on worker threads at the same time. Reads 24- and 32-bit true-colour screens.
class X11ScreenCapture final : public ScreenCapture
{
public:
    explicit X11ScreenCapture(QByteArray display = {});

    bool allowed() override;
    std::expected<QImage, QString> capture(QRect area, QList<QRect> leaveOut) override;

    // The colour the left-out areas are painted with.
    static constexpr QRgb kLeftOutColour = 0xff202020;

private:
    QByteArray m_display;
};

} // namespace mivel
