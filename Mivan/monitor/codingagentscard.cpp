#include "monitor/codingagentscard.h"

#include "app/skeletondate.h"

#include "app/clocktext.h"
#include "monitor/codingagentmonitor.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace mivel {

QString tokenCountText(std::int64_t count)
{
    const double n = double(count);
    if (n >= 1e9)
        return QString::number(n / 1e9, 'f', 1) + QLatin1Char('B');
    if (n >= 1e6)
        return QString::number(n / 1e6, 'f', 1) + QLatin1Char('M');
    if (n >= 1e3)
        return QString::number(n / 1e3, 'f', 1) + QLatin1Char('K');
    return QString::number(count);
}

QString dollarsText(const TokenTotals &t)
{
    if (t.unpriced != 0)
        return {};
    return QLatin1Char('$') + QString::number(t.cost, 'f', 2);
}

namespace {

QString minutesText(double seconds)
{
    const qint64 minutes = qint64(std::max(0.0, seconds) / 60.0);
    if (minutes < 1)
        return QStringLiteral("under a minute");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    const qint64 hours = minutes / 60;
    return QString::number(hours) + QStringLiteral(" h ") + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0')) + QStringLiteral(" min");
}

QVariantMap totalsMap(const TokenTotals &t)
{
    return {{QStringLiteral("total"), tokenCountText(t.total())},
            {QStringLiteral("count"), double(t.total())},
            {QStringLiteral("dollars"), dollarsText(t)},
            {QStringLiteral("messages"), double(t.messages)}};
}

QString timeText(double seconds)
{
    return clockText(QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0)).toLocalTime().time());
}

} // namespace

CodingAgentsCard::CodingAgentsCard(CodingAgentMonitor &monitor, std::function<double()> clock, QObject *parent)
    : QObject(parent)
    , m_monitor(&monitor)
    , m_clock(std::move(clock))
{
    connect(&monitor, &CodingAgentMonitor::agentsChanged, this, &CodingAgentsCard::changed);
    connect(&monitor, &CodingAgentMonitor::tokensChanged, this, &CodingAgentsCard::changed);
}

double CodingAgentsCard::now() const
{
    return m_clock ? m_clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

bool CodingAgentsCard::scanned() const
{
    return m_monitor && m_monitor->scanned();
}

QVariantList CodingAgentsCard::agents() const
{
    QVariantList out;
    if (!m_monitor)
        return out;
    const double at = now();
    for (const AgentProcess &a : m_monitor->agents()) {
        QVariantList started;
        for (const AgentProcess::Child &c : a.children)
            started.append(QVariantMap{{QStringLiteral("name"), c.name}, {QStringLiteral("command"), AgentWatch::cutText(c.command, AgentProcess::Child::kShownLimit)}, {QStringLiteral("server"), c.server}});
        QStringList ports;
        for (const int p : a.allPorts())
            ports.append(QString::number(p));
        const QString state = a.isWorking() ? QStringLiteral("Working") : QStringLiteral("Waiting for you · ") + minutesText(at - a.status.since);
        out.append(QVariantMap{{QStringLiteral("pid"), a.pid},
                               {QStringLiteral("kind"), a.kind},
                               {QStringLiteral("folder"), a.folder.isEmpty() ? QStringLiteral("Unknown folder") : a.folder},
                               {QStringLiteral("folderPath"), a.folderPath},
                               {QStringLiteral("working"), a.isWorking()},
                               {QStringLiteral("state"), state},
                               {QStringLiteral("cpu"), QString::number(a.cpu, 'f', 0) + QStringLiteral("% CPU")},
                               {QStringLiteral("running"), QStringLiteral("running ") + minutesText(at - a.started)},
                               {QStringLiteral("started"), started},
                               {QStringLiteral("ports"), ports.isEmpty() ? QString() : QStringLiteral("Ports ") + ports.join(QStringLiteral(", "))}});
    }
    return out;
}

bool CodingAgentsCard::tokensRead() const
{
    return m_monitor && m_monitor->tokens().has_value();
}

QVariantMap CodingAgentsCard::tokens() const
{
    if (!m_monitor || !m_monitor->tokens())
        return {};
    const TokenUsage::Summary &s = *m_monitor->tokens();
    QVariantList windows;
    for (const TokenUsage::Window &w : s.windows) {
        QVariantMap m = totalsMap(w.tokens);
        m.insert(QStringLiteral("tool"), TokenUsage::toolName(w.tool));
        m.insert(QStringLiteral("resets"), QStringLiteral("resets at ") + timeText(w.resets));
        windows.append(m);
    }
    QVariantList projects;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, s.projects.size()); ++i) {
        QVariantMap m = totalsMap(s.projects[i].totals);
        m.insert(QStringLiteral("name"), s.projects[i].name.isEmpty() ? QStringLiteral("No folder") : s.projects[i].name);
        projects.append(m);
    }
    QVariantList models;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, s.models.size()); ++i) {
        QVariantMap m = totalsMap(s.models[i].totals);
        m.insert(QStringLiteral("name"), s.models[i].model);
        m.insert(QStringLiteral("tool"), TokenUsage::toolName(s.models[i].tool));
        models.append(m);
    }
    double largest = 0;
    for (const TokenUsage::UsageDay &d : s.week)
        largest = std::max(largest, double(d.totals.total()));
    QVariantList week;
    for (const TokenUsage::UsageDay &d : s.week) {
        QVariantMap m = totalsMap(d.totals);
        m.insert(QStringLiteral("label"), formattedDay(QDateTime::fromMSecsSinceEpoch(qint64(d.day * 1000.0)).toLocalTime().date(), DayForm::Weekday));
        m.insert(QStringLiteral("share"), largest > 0 ? double(d.totals.total()) / largest : 0.0);
        week.append(m);
    }
    return {{QStringLiteral("today"), totalsMap(s.today.totals)},
            {QStringLiteral("week"), totalsMap(s.weekTotals())},
            {QStringLiteral("days"), week},
            {QStringLiteral("windows"), windows},
            {QStringLiteral("projects"), projects},
            {QStringLiteral("models"), models}};
}

} // namespace mivel
