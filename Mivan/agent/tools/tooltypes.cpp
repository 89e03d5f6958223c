#include "agent/tools/tooltypes.h"

namespace mivel {

QString riskName(Risk risk)
{
    for (const auto &[value, name] : json::EnumNames<Risk>::values)
        if (value == risk)
            return QLatin1String(name);
    return {};
}

std::optional<Risk> riskFromName(const QString &name)
{
    for (const auto &[value, raw] : json::EnumNames<Risk>::values)
        if (name == QLatin1String(raw))
            return value;
    return std::nullopt;
}

} // namespace mivel
