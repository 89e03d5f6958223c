#include "ui/bentometrics.h"
#include "ui/springmotion.h"

#include <QEasingCurve>

#include <gtest/gtest.h>

namespace mivel {
namespace {

TEST(BentoMetrics, ColumnsFollowTheWidthDownTo300)
{
    struct Case {
        double width, column, wide, secondRow;
    } cases[] = {
        {1196, 388, 792, 1196},
        {932, 300, 616, 932},
        // narrower: the columns stay 300, the wide tile shrinks, the second row overflows
        {800, 300, 484, 932},
        {200, 300, 0, 932},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(BentoMetrics::columnWidth(c.width), c.column) << c.width;
        EXPECT_DOUBLE_EQ(BentoMetrics::wideWidth(c.width), c.wide) << c.width;
        EXPECT_DOUBLE_EQ(BentoMetrics::secondRowWidth(c.width), c.secondRow) << c.width;
    }
    // The wide tile spans two columns and the gap between them.
    EXPECT_DOUBLE_EQ(BentoMetrics::wideWidth(1196), 2 * BentoMetrics::columnWidth(1196) + 16);
}

TEST(SpringMotion, BouncesAsFarAsTheSpringWould)
{
    for (double damping : {0.62, 0.75, 0.85}) {
        const SpringMotion m = SpringMotion::of(1, damping);
        ASSERT_EQ(m.easing, QEasingCurve::OutBack) << damping;
        QEasingCurve curve(QEasingCurve::OutBack);
        curve.setOvershoot(m.overshoot);
        double peak = 0;
        for (int i = 0; i <= 2000; ++i)
            peak = std::max(peak, curve.valueForProgress(i / 2000.0));
        EXPECT_NEAR(peak - 1, SpringMotion::overshootFraction(damping), 0.0005) << damping;
    }
    // 0.62 swings about 8 %, 0.85 well under 1 %.
    EXPECT_NEAR(SpringMotion::overshootFraction(0.62), 0.084, 0.002);
    EXPECT_LT(SpringMotion::overshootFraction(0.85), 0.01);
}

TEST(SpringMotion, WithoutBounceItEasesOutAndSettlesLaterForLongerResponses)
{
    const SpringMotion quick = SpringMotion::of(0.25, 1);
    const SpringMotion slow = SpringMotion::of(1.4, 1);
    EXPECT_EQ(quick.easing, QEasingCurve::OutCubic);
    EXPECT_EQ(quick.overshoot, 0);
    // A critically damped spring is within half a percent after 7.43 / (2 pi / response).
    EXPECT_NEAR(slow.durationMs, 1400 * 7.43 / (2 * 3.14159265), 5);
    EXPECT_LT(quick.durationMs, slow.durationMs);
    EXPECT_GT(SpringMotion::of(1, 0.62).durationMs, SpringMotion::of(1, 0.85).durationMs);
}

} // namespace
} // namespace mivel
