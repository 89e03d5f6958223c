#include "monitor/macvitalstool.h"

#include "monitor/devservers.h"
#include "monitor/macdiagnosis.h"
#include "monitor/macmonitor.h"
#include "monitor/monitortexts.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QJsonArray>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

double oneDecimal(double value)
{
    return double(std::llround(value * 10.0)) / 10.0;
}

QJsonObject appEntry(const AppUsage &app, const QSet<QString> &idle)
{
    return {{QStringLiteral("name"), app.name},
            {QStringLiteral("cpu_percent"), oneDecimal(app.cpu)},
            {QStringLiteral("memory"), memorySizeText(app.memory)},
            {QStringLiteral("energy_impact"), qint64(std::llround(app.energy))},
            // its TCP traffic with other computers (UDP and other users' programs aren't counted)
            {QStringLiteral("network_per_s"), perSecondText(app.netIn + app.netOut)},
            {QStringLiteral("idle_in_background"), idle.contains(app.id)},
            {QStringLiteral("processes"), qint64(app.pids.size())}};
}

QJsonObject serverEntry(const DevServer &server, double now)
{
    QJsonArray ports;
    for (const int port : server.ports)
        ports.append(port);
    QJsonObject out{{QStringLiteral("command"), server.command},
                    {QStringLiteral("project"), server.project},
                    {QStringLiteral("ports"), ports},
                    {QStringLiteral("cpu_percent"), oneDecimal(server.cpu)},
                    {QStringLiteral("in_use"), server.connected},
                    {QStringLiteral("service_started_by_systemd"), server.service}};
    const bool idle = server.idleSince && now - *server.idleSince >= 600;
    if (idle)
        out.insert(QStringLiteral("idle_minutes"), qint64((now - *server.idleSince) / 60.0));
    out.insert(QStringLiteral("idle"), idle);
    return out;
}

} // namespace

QJsonObject vitalsObject(const MacSnapshot &s, const QSet<QString> &idle, const QList<DevServer> &servers, double now)
{
    const MacDiagnosis diagnosis = MacDiagnosis::diagnose(s, idle, servers, now);
    QList<AppUsage> byCpu = s.apps;
    std::stable_sort(byCpu.begin(), byCpu.end(), [](const AppUsage &a, const AppUsage &b) { return a.cpu > b.cpu; });
    QList<AppUsage> byMemory = s.apps;
    sortAppsByMemory(byMemory);
    QJsonArray topCpu;
    for (qsizetype i = 0; i < std::min<qsizetype>(8, byCpu.size()); ++i)
        topCpu.append(appEntry(byCpu[i], idle));
    QJsonArray topMemory;
    for (qsizetype i = 0; i < std::min<qsizetype>(8, byMemory.size()); ++i)
        topMemory.append(appEntry(byMemory[i], idle));
    QStringList awake;
    for (const AwakeHold &hold : s.awake) {
        if (hold.kind.startsWith(QLatin1String("Prevent")) && !awake.contains(hold.process))
            awake.append(hold.process);
    }
    QJsonObject out{
        {QStringLiteral("summary"), diagnosis.headline + QStringLiteral(". ") + diagnosis.detail},
        {QStringLiteral("cpu_percent"), roundedPercent(s.cpu)},
        {QStringLiteral("cores"), qint64(s.cores.size())},
        {QStringLiteral("memory_used"), gigabytesText(s.memoryUsed)},
        {QStringLiteral("memory_total"), gigabytesText(s.memoryTotal)},
        {QStringLiteral("swap"), gigabytesText(s.swapUsed)},
        {QStringLiteral("memory_pressure"), MacSnapshot::pressureName(s.pressure)},
        {QStringLiteral("gpu_percent"), s.gpu ? roundedPercent(*s.gpu) : -1},
        {QStringLiteral("thermal"), thermalName(s.thermal)},
        {QStringLiteral("disk_free_gb"), qint64(s.diskFree / 1'000'000'000LL)},
        {QStringLiteral("top_by_cpu"), topCpu},
        {QStringLiteral("top_by_memory"), topMemory},
        {QStringLiteral("keeping_awake"), QJsonArray::fromStringList(awake)},
    };
    QJsonArray serverList;
    for (const DevServer &server : servers)
        serverList.append(serverEntry(server, now));
    out.insert(QStringLiteral("servers"), serverList);
    if (s.battery) {
        const BatteryState &b = *s.battery;
        out.insert(QStringLiteral("battery"),
                   QJsonObject{{QStringLiteral("percent"), b.percent},
                               {QStringLiteral("charging"), b.charging},
                               {QStringLiteral("plugged_in"), b.plugged},
                               {QStringLiteral("health_percent"), b.health ? roundedPercent(*b.health) : -1},
                               {QStringLiteral("cycles"), b.cycles.value_or(-1)},
                               {QStringLiteral("minutes_left"), b.minutesLeft.value_or(-1)}});
    }
    return out;
}

MacVitalsTool::MacVitalsTool(MacMonitor &monitor, DevServerWatch *servers, std::function<double()> clock)
    : MivanTool(ToolTraits{
          QStringLiteral("mac_vitals"),
          QStringLiteral("What this computer is doing right now: CPU, memory (pressure, swap), GPU, disk, network, battery "
                         "and heat; the apps using the most (helpers counted with their app); servers left running on "
                         "ports; what keeps the computer awake. Use it for \"why is my computer slow\", \"what's draining my battery\", \"what's "
                         "running\". To quit an app, use quit_apps (it asks first)."),
          Risk::Safe, true})
    , m_monitor(&monitor)
    , m_servers(servers ? servers : &DevServerWatch::shared())
    , m_clock(clock ? std::move(clock) : [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; })
{
}

QCoro::Task<std::expected<ToolReply, ToolError>> MacVitalsTool::run(ToolArguments arguments, ToolContext &context) const
{
    (void)arguments;
    (void)context;
    QPointer<MacMonitor> monitor = m_monitor;
    const ToolError failed{QStringLiteral("Couldn't read the computer just now.")};
    if (!monitor)
        co_return std::unexpected(failed);
    std::optional<MacSnapshot> snapshot;
    QSet<QString> idle;
    QList<DevServer> servers;
    // Copied before the first wait: the call may outlast nothing of the tool but these.
    DevServerWatch *watch = m_servers;
    const std::function<double()> clock = m_clock;
    if (QThread::currentThread() == monitor->thread()) {
        co_await monitor->tick();
        if (!monitor || !monitor->now())
            co_return std::unexpected(failed);
        snapshot = monitor->now();
        idle = idleInBackground(monitor->recent());
        // The scans (and the second's wait) run on a worker, never on the monitor's thread.
        servers = co_await QtConcurrent::run([watch, clock] { return watch->freshScan(clock); });
    } else {
        // Called on another thread: the sample is taken and read on the monitor's (main) thread,
        // which never waits on this one; what it hands back outlives a wait that gave up.
        struct Taken {
            QSemaphore ready;
            std::optional<MacSnapshot> snapshot;
            QSet<QString> idle;
        };
        auto taken = std::make_shared<Taken>();
        QMetaObject::invokeMethod(monitor.data(), [monitor, taken] {
            if (!monitor) {
                taken->ready.release();
                return;
            }
            monitor->tickThen([monitor, taken] {
                if (monitor) {
                    taken->snapshot = monitor->now();
                    taken->idle = idleInBackground(monitor->recent());
                }
                taken->ready.release();
            });
        });
        if (!taken->ready.tryAcquire(1, 30'000) || !taken->snapshot)
            co_return std::unexpected(failed);
        snapshot = taken->snapshot;
        idle = taken->idle;
        servers = watch->freshScan(clock);
    }
    co_return jsonReply(vitalsObject(*snapshot, idle, servers, clock()));
}

} // namespace mivel
