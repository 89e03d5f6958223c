#pragma once

// "habits": the agent's tool that shows the habits spotted in the screen memory as a card
// ("Your routines", last 2 weeks, eight rows at most) and hands all of them to the model with
// the advice to offer an automation. Reads only; asks nothing.
//
//   catalogue.addTools([&] { return QList<ToolPtr>{std::make_shared<HabitsTool>(habits)}; });

#include "agent/chat/card.h"
#include "agent/tools/mivantool.h"
#include "proactive/habits.h"

#include <QPointer>

namespace mivel {

class HabitsTool final : public MivanTool
{
public:
    static constexpr auto kName = "habits";
    static constexpr qsizetype kRowsShown = 8;
    static constexpr auto kNote =
        "Offer to automate one with create_automation (e.g. open it every weekday a few minutes before).";

    // `habits` lives on the main thread; the tool hops there to ask it.
    explicit HabitsTool(Habits &habits);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    QPointer<Habits> m_habits;
};

// One habit's row: "github.com in Firefox", "around 8:45 AM · 5 days · weekdays", the app's icon.
[[nodiscard]] Card::ListCard::Row habitRow(const Habit &habit, const QString &timeText);

} // namespace mivel
