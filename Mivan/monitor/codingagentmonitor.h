#pragma once

// The monitor's share of the coding agents: the agents running now (scanned on a worker thread,
// at most one scan at a time, at least 5.5 seconds apart while a view watches the monitor) and
// the summary of their token use (the Claude Code and Codex logs read again when the summary is
// 30 seconds old, also while watched). The "ai_usage" tool asks for fresh values. Ages are
// measured on the boot clock, so a night's suspend makes the values old. Main thread.

#include "codingagents/agentwatch.h"
#include "codingagents/tokenusage.h"
#include "monitor/processstop.h"
#include "platform/procfs.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace mivel {

class MacMonitor;

class CodingAgentMonitor : public QObject
{
    Q_OBJECT
public:
    struct Services {
        ProcSource proc{QStringLiteral("/proc"), QStringLiteral("/sys")};
        QString home;      // the agents' folders are ".claude" and ".codex" in it
        QString appExecutable; // agents this app's program started are its own
        std::function<double()> clock;     // wall clock, seconds since 1970; none: the system's
        std::function<double()> bootClock; // for ages; none: the boot clock
        double scanGap = 5.5;
        double tokensGap = 30;
        double freshAgentsAge = 10;
        std::chrono::milliseconds secondScanAfter{1500};
        std::chrono::milliseconds stopWait{3000}; // how long a stopped agent is given to go
    };
    // Driven by the monitor's samples while it is watched.
    CodingAgentMonitor(MacMonitor &monitor, Services services, QObject *parent = nullptr);
    ~CodingAgentMonitor() override;

    // Working agents first, then by start time, oldest first.
    [[nodiscard]] const QList<AgentProcess> &agents() const { return m_agents; }
    [[nodiscard]] bool scanned() const { return m_agentsAt.has_value(); }
    [[nodiscard]] const std::optional<TokenUsage::Summary> &tokens() const { return m_tokens; }
    [[nodiscard]] TokenUsage &usage() const { return *m_usage; }

    // One scan; a call while one runs waits for it instead of starting another.
    QCoro::Task<> scanAgents();
    // One read of the logs and a new summary; a call while one runs waits for it.
    QCoro::Task<> readTokens();
    // The agents, scanned twice 1.5 seconds apart (so CPU figures and load are known) when the
    // list is missing or 10 seconds old.
    QCoro::Task<QList<AgentProcess>> freshAgents();
    // The summary, read first when missing or 30 seconds old; none when no read ever finished.
    QCoro::Task<std::optional<TokenUsage::Summary>> freshTokens();

    // Asks an agent of the list and its children to end (SIGKILL when forced), waits up to
    // `stopWait` for the agent's own process to go, then scans again (an agent whose processes
    // have exited leaves the list). NotSent when its pid is another process now.
    QCoro::Task<StopResult> stopAgent(AgentProcess agent, bool force = false);

    // Working first, then oldest first.
    static void sortAgents(QList<AgentProcess> &agents);

    // The process tree the agents are looked for in from the next scan on (a test's own tree in
    // place of the computer's).
    void lookIn(ProcSource proc) { m_services.proc = std::move(proc); }

signals:
    void agentsChanged();
    void tokensChanged();

private:
    void sampled();
    [[nodiscard]] double wallNow() const;
    [[nodiscard]] double bootNow() const;

    MacMonitor &m_monitor;
    Services m_services;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<TokenUsage> m_usage;
    AgentScanState m_state;
    QList<AgentProcess> m_agents;
    std::optional<double> m_agentsAt; // boot clock
    std::optional<TokenUsage::Summary> m_tokens;
    std::optional<double> m_tokensAt; // boot clock
    bool m_scanning = false;
    bool m_reading = false;
};

} // namespace mivel
