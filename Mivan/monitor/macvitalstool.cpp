#include "monitor/macvitalstool.h"

#include "monitor/macdiagnosis.h"
#include "monitor/macmonitor.h"
#include "monitor/monitortexts.h"

#include <QJsonArray>
#include <QSemaphore>
#include <QThread>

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
            {QStringLiteral("idle_in_background"), idle.contains(app.id)},
            {QStringLiteral("processes"), qint64(app.pids.size())}};
}

} // namespace

QJsonObject vitalsObject(const MacSnapshot &s, const QSet<QString> &idle)
{
    const MacDiagnosis diagnosis = MacDiagnosis::diagnose(s, idle);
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

MacVitalsTool::MacVitalsTool(MacMonitor &monitor)
    : MivanTool(ToolTraits{
          QStringLiteral("mac_vitals"),
          QStringLiteral("What this computer is doing right now: CPU, memory (pressure, swap), GPU, disk, network, battery "
                         "and heat; the apps using the most (helpers counted with their app); what keeps the computer "
                         "awake. Use it for \"why is my computer slow\", \"what's draining my battery\", \"what's "
                         "running\". To quit an app, use quit_apps (it asks first)."),
          Risk::Safe, true})
    , m_monitor(&monitor)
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
    if (QThread::currentThread() == monitor->thread()) {
        co_await monitor->tick();
        if (!monitor || !monitor->now())
            co_return std::unexpected(failed);
        snapshot = monitor->now();
        idle = idleInBackground(monitor->recent());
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
    }
    co_return jsonReply(vitalsObject(*snapshot, idle));
}

} // namespace mivel
