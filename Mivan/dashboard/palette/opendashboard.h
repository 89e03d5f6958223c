#pragma once

// The agent's open_dashboard: opens the dashboard window at a section, or at one part of a
// page, from one free word the model passes ("bills", "training", "parcels"). It reads
// "section", else "page", through the dashboard's vocabulary (dashboardPageForWord); no word
// or an unknown one means Today. A section this dashboard has no page for is no target: the
// window comes forward with the page it shows. The answer names the page really shown,
// {"opened":"Life"}, and the tool's description and schema name only the pages that exist.
// Safe: it asks nothing.

#include "agent/tools/mivantool.h"
#include "dashboard/palette/dashboardword.h"
#include "dashboard/palette/palettesearch.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace mivel {

// The description the model reads: the pages this dashboard has, each with the parts its
// palette places name.
[[nodiscard]] QString openDashboardDescription(const QList<PalettePage> &pages);

class OpenDashboardTool final : public MivanTool
{
public:
    // Brings the window forward at the target (none: the page it shows stays) and answers the
    // section it shows then. Called on `context`'s thread while it lives.
    using Show = std::function<DashboardSection(const std::optional<DashboardPageWord> &target)>;

    // `pages`: the window's pages, at least one.
    OpenDashboardTool(QList<PalettePage> pages, QObject *context, Show show);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    QList<PalettePage> m_pages;
    QList<DashboardSection> m_sections;
    QPointer<QObject> m_context;
    Show m_show;
};

} // namespace mivel
