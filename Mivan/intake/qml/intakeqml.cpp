#include "intakeqml.h"

namespace mivel {

QVariantMap IntakeKitQml::flyToCard(double p) const
{
    const intake::Flight flight = intake::flyToCard(p);
    return {{QStringLiteral("scale"), flight.scale},
            {QStringLiteral("dx"), flight.dx},
            {QStringLiteral("dy"), flight.dy},
            {QStringLiteral("blur"), flight.blur},
            {QStringLiteral("opacity"), flight.opacity}};
}

int IntakeKitQml::revealDelay(int index) const
{
    return int(intake::revealDelay(index).count());
}

} // namespace mivel
