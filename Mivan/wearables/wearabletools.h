#pragma once

// The agent's wearable tools: "sync_whoop" (up to 90 days, 14 unless told) and "sync_fitbit"
// (up to 30 days, 14 unless told) run their service's sync and answer {"values": n}, the values
// and workouts read. Neither asks: they only bring the user's own data in.
//
//   catalogue.addTools([&] { return wearableTools(whoopSync, fitbitSync); });

#include "agent/tools/mivantool.h"

#include <QPointer>

namespace mivel::wearables {

class WearableSync;

class WearableSyncTool final : public MivanTool
{
public:
    static constexpr auto kWhoopName = "sync_whoop";
    static constexpr auto kFitbitName = "sync_fitbit";

    // `sync` lives on its own thread (the main one); the tool hops there to run it.
    WearableSyncTool(ToolTraits traits, WearableSync &sync, int defaultDays, int mostDays);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The days a call reads: "days" cut toward zero, within 1 and the most; the default when
    // absent or not a finite number.
    [[nodiscard]] int daysOf(const ToolArguments &arguments) const;

private:
    QPointer<WearableSync> m_sync;
    int m_defaultDays;
    int m_mostDays;
};

[[nodiscard]] ToolPtr syncWhoopTool(WearableSync &whoop);
[[nodiscard]] ToolPtr syncFitbitTool(WearableSync &fitbit);
[[nodiscard]] QList<ToolPtr> wearableTools(WearableSync &whoop, WearableSync &fitbit);

} // namespace mivel::wearables
