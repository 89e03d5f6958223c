#pragma once

// "ai_usage": which AI coding agents run on this computer now (folder, working or waiting, CPU,
// what they started and the ports it listens on) and the tokens the user's Claude Code and Codex
// used, from their local logs: today, the open five-hour windows, each of the last seven days,
// and the seven days by folder and by model, with what the same tokens would cost at API prices.
// Safe, read-only, asks nothing; the reply is one line of JSON with sorted keys. Commands that
// agents started pass through the secret redaction before they reach the engine.

#include "agent/tools/mivantool.h"
#include "codingagents/agentwatch.h"
#include "codingagents/tokenusage.h"

#include <QJsonObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace mivel {

class CodingAgentMonitor;

using Redact = std::function<QString(const QString &)>;

[[nodiscard]] QJsonObject totalsEntry(const TokenTotals &totals);
[[nodiscard]] QJsonObject agentEntry(const AgentProcess &agent, double now, const Redact &redact);
// The reply for the agents and the summary (none: the logs couldn't be read) at `now`.
[[nodiscard]] QJsonObject usageObject(const QList<AgentProcess> &agents, const std::optional<TokenUsage::Summary> &summary,
                                      double now, const Redact &redact);

class AIUsageTool final : public MivanTool
{
public:
    AIUsageTool(CodingAgentMonitor &agents, Redact redact);
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

private:
    QPointer<CodingAgentMonitor> m_agents;
    Redact m_redact;
};

} // namespace mivel
