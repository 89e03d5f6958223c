#pragma once

#include "platform/screencapture.h"

#include <QMutex>

namespace mivel {

// Test double: captures cut from a picture of the whole screen, painted over where asked.
class FakeScreenCapture final : public ScreenCapture
{
public:
    explicit FakeScreenCapture(QImage screen = {})
        : m_screen(std::move(screen))
    {
    }

    bool isAllowed = true;
    std::optional<QString> failure;

    bool allowed() override { return isAllowed; }
    std::expected<QImage, QString> capture(QRect area, QList<QRect> leaveOut) override
    {
        QMutexLocker locker(&m_lock);
        areas << area;
        leftOut << leaveOut;
        if (failure)
            return std::unexpected(*failure);
        QImage image = m_screen.copy(area.intersected(m_screen.rect()));
        for (const QRect &rect : leaveOut)
            for (int y = 0; y < rect.height(); ++y)
                for (int x = 0; x < rect.width(); ++x) {
                    const QPoint p = rect.topLeft() - area.topLeft() + QPoint(x, y);
                    if (image.rect().contains(p))
                        image.setPixel(p, 0xff202020);
                }
        return image;
    }

    QList<QRect> areas;
    QList<QList<QRect>> leftOut;

private:
    QMutex m_lock;
    QImage m_screen;
};

} // namespace mivel
