#pragma once

// "focus": the agent's tool for a focus session. It starts a session of so many minutes with a
// list of distracting sites and apps, stops it, or reports it; the scheduler's focus nudge then
// nudges the user while the app or page in front is on the list. Every call answers the session
// as it stands: {"active": Bool, "distractions": [...], "remaining": "25m" or ""}. "start" shows
// a done card "Focus for 50m" naming the first four distractions, "stop" one "Focus ended".
// Changes nothing beyond the session (in memory only), so it asks nothing.
//
//   catalogue.addTools([&] { return QList<ToolPtr>{std::make_shared<FocusTool>(session)}; });

#include "agent/tools/mivantool.h"

#include <QPointer>

namespace mivel {

class FocusSession;

class FocusTool final : public MivanTool
{
public:
    static constexpr auto kName = "focus";

    // `session` lives on the main thread; the tool hops there to touch it.
    explicit FocusTool(FocusSession &session);

    // "action" ("start", "stop" or "status"; required), "minutes" (a whole number) and
    // "distractions" (a list of texts).
    [[nodiscard]] QJsonObject schema() const override;

    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    QPointer<FocusSession> m_session;
};

} // namespace mivel
