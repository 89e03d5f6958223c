#include "monitor/codingagentmonitor.h"

#include "platform/boottimer.h"
#include "monitor/macmonitor.h"
#include "platform/signalwait.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <unistd.h>

namespace mivel {

CodingAgentMonitor::CodingAgentMonitor(MacMonitor &monitor, Services services, QObject *parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_services(std::move(services))
    , m_pool(std::make_unique<QThreadPool>())
    , m_usage(std::make_shared<TokenUsage>(m_services.home + QStringLiteral("/.claude"), m_services.home + QStringLiteral("/.codex")))
{
    m_pool->setMaxThreadCount(2);
    connect(&monitor, &MacMonitor::snapshotChanged, this, &CodingAgentMonitor::sampled);
}

CodingAgentMonitor::~CodingAgentMonitor()
{
    m_pool->waitForDone();
}

double CodingAgentMonitor::wallNow() const
{
    return m_services.clock ? m_services.clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double CodingAgentMonitor::bootNow() const
{
    return m_services.bootClock ? m_services.bootClock() : bootClockSeconds();
}

void CodingAgentMonitor::sortAgents(QList<AgentProcess> &agents)
{
    std::stable_sort(agents.begin(), agents.end(), [](const AgentProcess &a, const AgentProcess &b) {
        if (a.isWorking() != b.isWorking())
            return a.isWorking();
        return a.started < b.started;
    });
}

void CodingAgentMonitor::sampled()
{
    if (m_monitor.watchers() <= 0)
        return;
    const double now = bootNow();
    if (!m_agentsAt || now - *m_agentsAt >= m_services.scanGap)
        QCoro::connect(scanAgents(), this, [] {});
    if (!m_tokensAt || now - *m_tokensAt >= m_services.tokensGap)
        QCoro::connect(readTokens(), this, [] {});
}

QCoro::Task<> CodingAgentMonitor::scanAgents()
{
    QPointer<CodingAgentMonitor> self(this);
    if (m_scanning) {
        SignalWait wait;
        wait.on(this, &CodingAgentMonitor::agentsChanged);
        co_await wait;
        co_return;
    }
    m_scanning = true;
    AgentWatch::Sources sources;
    sources.home = m_services.home;
    sources.appExecutable = m_services.appExecutable;
    sources.uid = ::getuid();
    const ProcSource proc = m_services.proc;
    AgentScanState state = m_state;
    const double at = wallNow();
    struct Found {
        QList<AgentProcess> agents;
        AgentScanState state;
    };
    QFuture<Found> future = QtConcurrent::run(m_pool.get(), [proc, sources, state, at]() mutable {
        AgentWatch::Sources s = sources;
        s.proc = &proc;
        QList<AgentProcess> agents = AgentWatch::scan(s, state, at);
        return Found{std::move(agents), std::move(state)};
    });
    Found found = co_await future;
    if (!self)
        co_return;
    m_state = std::move(found.state);
    sortAgents(found.agents);
    m_agents = std::move(found.agents);
    m_agentsAt = bootNow();
    m_scanning = false;
    emit agentsChanged();
}

QCoro::Task<> CodingAgentMonitor::readTokens()
{
    QPointer<CodingAgentMonitor> self(this);
    if (m_reading) {
        SignalWait wait;
        wait.on(this, &CodingAgentMonitor::tokensChanged);
        co_await wait;
        co_return;
    }
    m_reading = true;
    std::shared_ptr<TokenUsage> usage = m_usage;
    const std::function<double()> clock = m_services.clock;
    QFuture<TokenUsage::Summary> future = QtConcurrent::run(m_pool.get(), [usage, clock] {
        usage->refresh();
        return usage->summary(clock ? clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    });
    TokenUsage::Summary summary = co_await future;
    if (!self)
        co_return;
    m_tokens = std::move(summary);
    m_tokensAt = bootNow();
    m_reading = false;
    emit tokensChanged();
}

QCoro::Task<QList<AgentProcess>> CodingAgentMonitor::freshAgents()
{
    QPointer<CodingAgentMonitor> self(this);
    if (m_agentsAt && bootNow() - *m_agentsAt < m_services.freshAgentsAge && !m_scanning) {
        QList<AgentProcess> cached = m_agents;
        co_return cached;
    }
    co_await scanAgents();
    if (!self)
        co_return {};
    co_await sleepFor(m_services.secondScanAfter);
    if (!self)
        co_return {};
    co_await scanAgents();
    if (!self)
        co_return {};
    QList<AgentProcess> agents = m_agents;
    co_return agents;
}

QCoro::Task<StopResult> CodingAgentMonitor::stopAgent(AgentProcess agent, bool force)
{
    QPointer<CodingAgentMonitor> self(this);
    const ProcSource proc = m_services.proc;
    const std::chrono::milliseconds wait = m_services.stopWait;
    QFuture<StopResult> stopping = QtConcurrent::run(m_pool.get(), [proc, agent, force, wait] {
        if (AgentWatch::stop(proc, agent, force ? SIGKILL : SIGTERM) == 0)
            return StopResult::NotSent;
        const std::optional<std::uint64_t> at = AgentWatch::startTicks(proc, agent.started);
        return at ? waitForEnd(proc, agent.pid, *at, wait) : StopResult::Ended;
    });
    const StopResult result = co_await stopping;
    if (!self)
        co_return result;
    co_await scanAgents();
    co_return result;
}

QCoro::Task<std::optional<TokenUsage::Summary>> CodingAgentMonitor::freshTokens()
{
    QPointer<CodingAgentMonitor> self(this);
    if (m_tokensAt && bootNow() - *m_tokensAt < m_services.tokensGap && !m_reading) {
        std::optional<TokenUsage::Summary> cached = m_tokens;
        co_return cached;
    }
    co_await readTokens();
    if (!self)
        co_return std::nullopt;
    std::optional<TokenUsage::Summary> tokens = m_tokens;
    co_return tokens;
}

} // namespace mivel
