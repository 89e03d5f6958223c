#pragma once

// The life tools whose runs live here: "money_dashboard", which opens the life page on its money
// (or documents) part. The other life tools the app has (bills, mark_bill_paid, add_bill,
// money_forecast) are the money area's; those whose stores the app doesn't keep yet (orders,
// mark_order, loose_ends, week_brief) aren't offered here; vault_search is the documents area's.

#include "agent/tools/mivantool.h"

#include <QList>

#include <functional>

namespace mivel {

struct LifeToolServices {
    // Shows the life page with the focus key ("documents" for the documents part, empty for
    // money); runs on the main thread.
    std::function<void(bool documents)> showLife;
    // Whether the app keeps documents (the documents part exists).
    bool documentsKept = false;
};

class MoneyDashboardTool final : public MivanTool
{
public:
    explicit MoneyDashboardTool(LifeToolServices services);
    [[nodiscard]] QJsonObject schema() const override;
    // {"opened": "Money"} or {"opened": "Documents"}.
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    LifeToolServices m_services;
};

// The life tools, in catalogue order.
[[nodiscard]] QList<ToolPtr> lifeTools(const LifeToolServices &services);

} // namespace mivel
