#include "dashboard/palette/dashboardword.h"

#include "agent/tools/toolarguments.h"

namespace mivel {

std::optional<DashboardTarget> openDashboardWord(const ToolArguments &arguments)
{
    if (const auto section = stringArg(QStringLiteral("section"), arguments))
        return dashboardTargetForWord(*section);
    if (const auto page = stringArg(QStringLiteral("page"), arguments))
        return dashboardTargetForWord(*page);
    return std::nullopt;
}

std::optional<DashboardTarget> openDashboardTarget(const ToolArguments &arguments, const QList<DashboardSection> &pages)
{
    const DashboardTarget target = openDashboardWord(arguments).value_or(DashboardTarget{});
    if (!pages.contains(target.section))
        return std::nullopt;
    return target;
}

} // namespace mivel
