#include "shell/statusicon.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// Whether anything is drawn inside the rectangle (in points) of the image.
bool drawnIn(const QImage &image, const QRectF &points)
{
    const qreal dpr = image.devicePixelRatio();
    const QRect px = QRectF(points.topLeft() * dpr, points.size() * dpr).toAlignedRect().intersected(image.rect());
    for (int y = px.top(); y <= px.bottom(); ++y) {
        for (int x = px.left(); x <= px.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(StatusIcon, DrawsTheRecordingDotOnlyWhileRecording)
{
    for (const qreal dpr : {1.0, 2.0}) {
        const QImage idle = statusIconImage(false, dpr);
        const QImage recording = statusIconImage(true, dpr);
        EXPECT_EQ(idle.size(), QSize(20, 18) * dpr);
        // the dot's corner sits clear of the sparkle, whose points end at x 17 and y 17
        const QRectF dotCore = kRecordingDot.adjusted(1.5, 1.5, -1.5, -1.5);
        EXPECT_FALSE(drawnIn(idle, dotCore));
        EXPECT_TRUE(drawnIn(recording, dotCore));
        // the sparkle itself is there in both
        EXPECT_TRUE(drawnIn(idle, QRectF(8, 8, 2, 2)));
        EXPECT_TRUE(drawnIn(recording, QRectF(8, 8, 2, 2)));
    }
}

TEST(StatusIcon, ToolTipSaysWhetherMemoryRecordsAndNamesTheRegisteredKey)
{
    const QStringList altSpace{"Alt", "Space"};
    EXPECT_EQ(statusToolTip(true, false, altSpace), "Mivel  Alt+Space  ·  remembering");
    EXPECT_EQ(statusToolTip(false, true, altSpace), "Mivel  Alt+Space  ·  memory paused");
    EXPECT_EQ(statusToolTip(false, false, altSpace), "Mivel  Alt+Space");
    EXPECT_EQ(statusToolTip(false, false, {"Ctrl", "Alt", "Space"}), "Mivel  Ctrl+Alt+Space");
    // no key registered: none is named
    EXPECT_EQ(statusToolTip(true, false, {}), "Mivel  ·  remembering");
    EXPECT_EQ(statusToolTip(false, false, {}), "Mivel");
}
