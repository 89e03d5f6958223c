#include "monitor/macsnapshot.h"

namespace mivel {

QString thermalName(Thermal thermal)
{
    switch (thermal) {
    case Thermal::Nominal:
        return QStringLiteral("nominal");
    case Thermal::Fair:
        return QStringLiteral("fair");
    case Thermal::Serious:
        return QStringLiteral("serious");
    case Thermal::Critical:
        return QStringLiteral("critical");
    }
    return QStringLiteral("nominal");
}

std::optional<MacSnapshot::Pressure> MacSnapshot::pressureFromRaw(int raw)
{
    switch (raw) {
    case 1:
        return Pressure::Normal;
    case 2:
        return Pressure::Warning;
    case 4:
        return Pressure::Critical;
    default:
        return std::nullopt;
    }
}

QString MacSnapshot::pressureName(Pressure pressure)
{
    switch (pressure) {
    case Pressure::Normal:
        return QStringLiteral("normal");
    case Pressure::Warning:
        return QStringLiteral("warning");
    case Pressure::Critical:
        return QStringLiteral("critical");
    }
    return QStringLiteral("normal");
}

} // namespace mivel
