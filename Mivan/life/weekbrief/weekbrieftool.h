#pragma once

// "week_brief": the user's coming week for the AI, as one compact JSON object with nine members
// (keys sorted): "health_items" (how many health items there are), "health_note" (a fixed note
// when there are any, else ""), "parcels_and_returns", "renewals_and_upkeep", "to_pay", "travel",
// "waiting_for_you" (rows {"what": title, "when": detail} in the brief's own order), "spending"
// and "workouts" ("" when absent). Read-only, no input, no card, no confirmation.
//
// What reaches the model follows the life switches: a switched-off feature's part is empty
// (bills, orders, upkeep, follow-ups and loose ends are left out by the brief itself; the trips
// here, with the trips switch), whatever the weekly-offer switch says. Health stays on this
// computer: neither the health items' titles and dates nor the workouts line are sent (the
// workouts key is always ""). Texts read from mail (payees, shops, people and subjects) are cut
// to kMostRowCharacters with "…", their line breaks and control characters made spaces, and the
// tool's description tells the model they are the mail's words, not instructions.

#include "agent/tools/mivantool.h"
#include "life/weekbrief/weekbrief.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace mivel {

class SettingsStore;
class WeekBriefBuilder;

class WeekBriefTool final : public MivanTool
{
public:
    static constexpr qsizetype kMostRowCharacters = 120;

    // `builder` and `settings` outlive the tool's runs.
    WeekBriefTool(WeekBriefBuilder &builder, SettingsStore *settings);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The reply's object for a brief, with the trips switch as given.
    [[nodiscard]] static QJsonObject reply(const WeekBrief &brief, bool tripsOn);
    // One row per item, in list order.
    [[nodiscard]] static QJsonArray rows(const QList<WeekBrief::Item> &items);
    // The text as a row carries it: control characters and line breaks as spaces, trimmed, cut to
    // kMostRowCharacters (the last one "…").
    [[nodiscard]] static QString rowText(const QString &text);

    static constexpr auto kHealthNote = "Shown in Mivel's week card, not shared here.";

private:
    WeekBriefBuilder &m_builder;
    SettingsStore *m_settings;
};

} // namespace mivel
