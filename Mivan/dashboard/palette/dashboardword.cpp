#include "dashboard/palette/dashboardword.h"

#include "agent/tools/toolarguments.h"

namespace mivel {

std::optional<DashboardPageWord> openDashboardWord(const ToolArguments &arguments)
{
    if (const auto section = stringArg(QStringLiteral("section"), arguments))
        return dashboardPageForWord(*section);
    if (const auto page = stringArg(QStringLiteral("page"), arguments))
        return dashboardPageForWord(*page);
    return std::nullopt;
}

std::optional<DashboardPageWord> openDashboardPageWord(const ToolArguments &arguments, const QList<DashboardSection> &pages)
{
    const DashboardPageWord target = openDashboardWord(arguments).value_or(DashboardPageWord{});
    if (!pages.contains(target.section))
        return std::nullopt;
    return target;
}

} // namespace mivel
