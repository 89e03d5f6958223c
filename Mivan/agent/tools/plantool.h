#pragma once

// "update_plan": the tool with which the model keeps a visible checklist while it works through
// a longer task. Every call carries the whole list; each shows a plan card, and in a chat turn
// the latest card replaces the one shown before (the turn context keeps one plan per turn), so
// the user watches one checklist advance. Changes nothing and asks nothing.
//
//   catalogue.addTools([] { return QList<ToolPtr>{std::make_shared<UpdatePlan>()}; });

#include "agent/tools/mivantool.h"

namespace mivel {

class UpdatePlan final : public MivanTool
{
public:
    static constexpr auto kName = "update_plan";

    UpdatePlan();

    // {"title": string, "steps": [{"title": string, "status": one of the five names}]}, both required.
    [[nodiscard]] QJsonObject schema() const override;

    // Shows the plan and answers {"note": …, "shown": true}; fails with "A plan needs steps."
    // (showing nothing) when no step has a title.
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The plan the arguments describe: "steps" used only when it is a list of objects; a step
    // without a non-blank text title is left out; a status that isn't exactly one of the five
    // names (after trimming) is pending; the title is "Plan" when missing or blank. None when
    // no step is left.
    [[nodiscard]] static std::optional<Card::Plan> planFrom(const ToolArguments &arguments);
};

} // namespace mivel
