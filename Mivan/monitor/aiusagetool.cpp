#include "monitor/aiusagetool.h"

#include "app/skeletondate.h"

#include "agent/engines/toolhost.h"
#include "app/clocktext.h"
#include "monitor/codingagentmonitor.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QSemaphore>
#include <QThread>

#include <cmath>

namespace mivel {
namespace {

double rounded(double value, double scale)
{
    return double(std::llround(value * scale)) / scale;
}

QString timeOfDay(double seconds)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)).toLocalTime();
    return clockText(at.time());
}

QString dayText(double seconds)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)).toLocalTime().date();
    return formattedDay(day, DayForm::WeekdayDayMonth);
}

} // namespace

QJsonObject totalsEntry(const TokenTotals &t)
{
    QJsonObject out{{QStringLiteral("total"), qint64(t.total())},
                    {QStringLiteral("input"), qint64(t.input)},
                    {QStringLiteral("output"), qint64(t.output)},
                    {QStringLiteral("cache_write"), qint64(t.cacheWrite)},
                    {QStringLiteral("cache_read"), qint64(t.cacheRead)},
                    {QStringLiteral("messages"), qint64(t.messages)}};
    if (t.unpriced == 0)
        out.insert(QStringLiteral("api_equivalent_usd"), rounded(t.cost, 100));
    return out;
}

QJsonObject agentEntry(const AgentProcess &a, double now, const Redact &redact)
{
    QJsonArray started;
    for (const AgentProcess::Child &child : a.children)
        started.append(AgentWatch::cutText(redact ? redact(child.command) : child.command, AgentProcess::Child::kShownLimit));
    QJsonArray ports;
    for (const int port : a.allPorts())
        ports.append(port);
    QJsonObject out{{QStringLiteral("kind"), a.kind},
                    {QStringLiteral("folder"), a.folder},
                    {QStringLiteral("status"), a.isWorking() ? QStringLiteral("working") : QStringLiteral("waiting for the user")},
                    {QStringLiteral("cpu_percent"), rounded(a.cpu, 10)},
                    {QStringLiteral("running_minutes"), qint64(std::trunc((now - a.started) / 60.0))},
                    {QStringLiteral("started_processes"), started},
                    {QStringLiteral("ports"), ports}};
    if (!a.isWorking())
        out.insert(QStringLiteral("waiting_minutes"), qint64(std::trunc(std::max(0.0, now - a.status.since) / 60.0)));
    return out;
}

QJsonObject usageObject(const QList<AgentProcess> &agents, const std::optional<TokenUsage::Summary> &summary, double now,
                        const Redact &redact)
{
    QJsonArray list;
    for (const AgentProcess &a : agents)
        list.append(agentEntry(a, now, redact));
    QJsonObject out{{QStringLiteral("agents"), list}};
    if (!summary) {
        out.insert(QStringLiteral("tokens"), QStringLiteral("Couldn't read the logs just now."));
        return out;
    }
    out.insert(QStringLiteral("today"), totalsEntry(summary->today.totals));
    QJsonArray windows;
    for (const TokenUsage::Window &w : summary->windows) {
        windows.append(QJsonObject{{QStringLiteral("tool"), TokenUsage::toolName(w.tool)},
                                   {QStringLiteral("started"), timeOfDay(w.start)},
                                   {QStringLiteral("resets"), timeOfDay(w.resets)},
                                   {QStringLiteral("tokens"), totalsEntry(w.tokens)}});
    }
    out.insert(QStringLiteral("windows"), windows);
    QJsonArray days;
    for (const TokenUsage::UsageDay &d : summary->week)
        days.append(QJsonObject{{QStringLiteral("day"), dayText(d.day)}, {QStringLiteral("tokens"), totalsEntry(d.totals)}});
    out.insert(QStringLiteral("last_7_days"), days);
    QJsonArray folders;
    for (qsizetype i = 0; i < std::min<qsizetype>(8, summary->projects.size()); ++i) {
        const auto &p = summary->projects[i];
        folders.append(QJsonObject{{QStringLiteral("folder"), p.name}, {QStringLiteral("tokens"), totalsEntry(p.totals)}});
    }
    out.insert(QStringLiteral("by_folder_7_days"), folders);
    QJsonArray models;
    for (qsizetype i = 0; i < std::min<qsizetype>(8, summary->models.size()); ++i) {
        const auto &m = summary->models[i];
        models.append(QJsonObject{{QStringLiteral("tool"), TokenUsage::toolName(m.tool)},
                                  {QStringLiteral("model"), m.model},
                                  {QStringLiteral("tokens"), totalsEntry(m.totals)}});
    }
    out.insert(QStringLiteral("by_model_7_days"), models);
    return out;
}

AIUsageTool::AIUsageTool(CodingAgentMonitor &agents, Redact redact)
    : MivanTool(ToolTraits{
          QStringLiteral("ai_usage"),
          QStringLiteral("AI coding agents running on this computer now (Claude Code, Codex, Gemini CLI, Cursor Agent, Aider, "
                         "opencode, Goose): folder, working or waiting for the user, CPU, what they started and the ports it "
                         "listens on. And token use from the Claude Code and Codex logs on this computer: today, the open "
                         "five-hour window and when it resets, the last 7 days by day, folder and model, with what the same "
                         "tokens would cost at API prices (not the user's bill). Usage on the web or other computers isn't in "
                         "these logs. Nothing about the conversations themselves is read."),
          Risk::Safe, true})
    , m_agents(&agents)
    , m_redact(std::move(redact))
{
}

QCoro::Task<std::expected<ToolReply, ToolError>> AIUsageTool::run(ToolArguments arguments, ToolContext &context) const
{
    (void)arguments;
    (void)context;
    QPointer<CodingAgentMonitor> agents = m_agents;
    const Redact redact = m_redact;
    if (!agents)
        co_return std::unexpected(ToolError{QStringLiteral("Couldn't look at the coding agents just now.")});
    QList<AgentProcess> list;
    std::optional<TokenUsage::Summary> summary;
    if (QThread::currentThread() == agents->thread()) {
        list = co_await agents->freshAgents();
        if (!agents)
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't look at the coding agents just now.")});
        summary = co_await agents->freshTokens();
    } else {
        // Called on another thread: the monitor is asked on its own (main) thread, which never
        // waits on this one; what it hands back outlives a wait that gave up.
        struct Taken {
            QSemaphore ready;
            QList<AgentProcess> agents;
            std::optional<TokenUsage::Summary> summary;
        };
        auto taken = std::make_shared<Taken>();
        QMetaObject::invokeMethod(agents.data(), [agents, taken] {
            if (!agents) {
                taken->ready.release();
                return;
            }
            QCoro::connect(agents->freshAgents(), agents.data(), [agents, taken](QList<AgentProcess> found) {
                taken->agents = std::move(found);
                if (!agents) {
                    taken->ready.release();
                    return;
                }
                QCoro::connect(agents->freshTokens(), agents.data(), [taken](std::optional<TokenUsage::Summary> s) {
                    taken->summary = std::move(s);
                    taken->ready.release();
                });
            });
        });
        if (!taken->ready.tryAcquire(1, 60'000))
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't look at the coding agents just now.")});
        list = taken->agents;
        summary = taken->summary;
    }
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    co_return jsonReply(usageObject(list, summary, now, redact));
}

} // namespace mivel
