#include "ui/motionqml.h"

#include "ui/springmotion.h"

namespace mivel {

QVariantMap MotionQml::spring(double response, double dampingFraction) const
{
    const SpringMotion m = SpringMotion::of(response, dampingFraction);
    return {{QStringLiteral("duration"), m.durationMs},
            {QStringLiteral("easingType"), int(m.easing)},
            {QStringLiteral("overshoot"), m.overshoot}};
}

} // namespace mivel
