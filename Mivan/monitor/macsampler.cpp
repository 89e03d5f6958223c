#include "monitor/macsampler.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

#include <cstring>

#include <dirent.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace mivel {
namespace {

constexpr qsizetype kProcessesPerApp = 12;

// The display server and compositors: each stays an app of its own, whatever its unit.
bool isDisplayServer(const QString &name)
{
    static const QSet<QString> names{
        QStringLiteral("Xorg"),         QStringLiteral("Xwayland"),     QStringLiteral("gnome-shell"),
        QStringLiteral("kwin_wayland"), QStringLiteral("kwin_x11"),     QStringLiteral("mutter"),
        QStringLiteral("weston"),       QStringLiteral("sway"),         QStringLiteral("Hyprland"),
        QStringLiteral("labwc"),        QStringLiteral("wayfire"),      QStringLiteral("cosmic-comp"),
    };
    return names.contains(name);
}

QString heldText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A program's own name. A program run from a sealed memory file ("/memfd:sealed-…") or from an
// open descriptor has no file of its own: its command line's first word names it, else its comm.
QString programName(const QString &proc, const ProcessReading &r)
{
    if (r.exe.isEmpty())
        return r.stat.comm;
    const QString file = QFileInfo(r.exe).fileName();
    if (!r.exe.startsWith(QStringLiteral("/memfd:")) && !r.exe.startsWith(QStringLiteral("/proc/")))
        return file;
    QFile cmdline(proc + QLatin1Char('/') + QString::number(r.pid) + QStringLiteral("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray text = cmdline.read(4096);
        const QString first = QFile::decodeName(text.left(text.indexOf('\0')));
        const QString name = QFileInfo(first).fileName();
        if (!name.isEmpty() && !name.startsWith(QStringLiteral("memfd:")) && !first.startsWith(QStringLiteral("/proc/")))
            return name;
    }
    return r.stat.comm.isEmpty() ? file : r.stat.comm;
}

bool busierThan(double cpuA, std::uint64_t memA, double cpuB, std::uint64_t memB)
{
    if (cpuA != cpuB)
        return cpuA > cpuB;
    return memA > memB;
}

} // namespace

std::optional<AwakeHold> holdFromInhibitor(const Inhibitor &inhibitor)
{
    const QStringList what = inhibitor.what.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const bool sleep = what.contains(QStringLiteral("sleep"));
    const bool idle = what.contains(QStringLiteral("idle"));
    if (!sleep && !idle)
        return std::nullopt;
    AwakeHold hold;
    hold.pid = std::int32_t(std::min<std::uint32_t>(inhibitor.pid, INT32_MAX));
    hold.process = inhibitor.who;
    hold.reason = inhibitor.why;
    if (inhibitor.mode == QLatin1String("block"))
        hold.kind = sleep ? QStringLiteral("PreventSystemSleep") : QStringLiteral("PreventUserIdleSleep");
    else
        hold.kind = QStringLiteral("DelaySleep"); // it only makes sleep wait a moment
    return hold;
}

MacSnapshot::Pressure pressureFromPsi(const MemoryPressure &psi)
{
    if (psi.full10 >= 10 || psi.some10 >= 40)
        return MacSnapshot::Pressure::Critical;
    if (psi.some10 >= 10)
        return MacSnapshot::Pressure::Warning;
    return MacSnapshot::Pressure::Normal;
}

MacSnapshot::Pressure pressureFromMemInfo(const MemInfo &info, bool swappedOut)
{
    if (info.total == 0 || !info.hasAvailable)
        return MacSnapshot::Pressure::Normal;
    const double available = double(info.available) / double(info.total);
    if (available < 0.05 && swappedOut)
        return MacSnapshot::Pressure::Critical;
    if (available < 0.10)
        return MacSnapshot::Pressure::Warning;
    return MacSnapshot::Pressure::Normal;
}

Thermal thermalFromZones(const QList<ThermalZone> &zones)
{
    Thermal worst = Thermal::Nominal;
    for (const ThermalZone &zone : zones) {
        Thermal state = Thermal::Nominal;
        const auto critical = zone.trips.constFind(QStringLiteral("critical"));
        const auto hot = zone.trips.constFind(QStringLiteral("hot"));
        const auto passive = zone.trips.constFind(QStringLiteral("passive"));
        if ((critical != zone.trips.constEnd() && zone.temp >= *critical) ||
            (hot != zone.trips.constEnd() && zone.temp >= *hot))
            state = Thermal::Critical;
        else if (passive != zone.trips.constEnd() && zone.temp >= *passive)
            state = Thermal::Serious; // the kernel throttles from here
        else if (passive != zone.trips.constEnd() && zone.temp >= *passive - 10000)
            state = Thermal::Fair;
        else if (critical != zone.trips.constEnd() && zone.temp >= *critical - 15000)
            state = Thermal::Fair;
        worst = std::max(worst, state);
    }
    return worst;
}

MacSampler::Sources MacSampler::systemSources()
{
    Sources sources;
    sources.battery = [sys = sources.sys]() -> std::optional<BatteryFacts> {
        if (auto upower = upowerBattery())
            return upower;
        return sysfsBattery(sys);
    };
    sources.inhibitors = [] { return logindInhibitors(); };
    sources.tcpTraffic = [] { return kernelTcpTraffic(); };
    sources.user = std::uint32_t(::getuid());
    return sources;
}

MacSampler::MacSampler(Sources sources)
    : m_sources(std::move(sources))
    , m_procSource(m_sources.proc, m_sources.sys)
{
    m_ticksPerSecond = m_sources.ticksPerSecond > 0 ? m_sources.ticksPerSecond : ::sysconf(_SC_CLK_TCK);
    if (m_ticksPerSecond <= 0)
        m_ticksPerSecond = 100;
}

MacSnapshot MacSampler::sample(const QDateTime &now)
{
    QMutexLocker locker(&m_lock);
    double dt = 0;
    if (m_last)
        dt = std::max(double(m_last->at.msecsTo(now)) / 1000.0, 0.5);

    Last next;
    next.at = now;
    QHash<QString, AppUsage> apps;
    QList<QString> order; // first sight, for a stable result
    AppUsage kernel;
    kernel.id = QStringLiteral("kernel_task");
    kernel.name = QStringLiteral("Kernel threads");
    kernel.pids = {0};
    kernel.startTimes = {0};
    kernel.system = true;
    bool sawKernel = false;

    // Each connection counts for the first process seen holding it (a forked child shares its
    // parent's): what it carried since the previous sample, or all of it when it is new since.
    if (m_sources.tcpTraffic)
        next.sockets = m_sources.tcpTraffic();
    QSet<std::uint64_t> claimed;
    const QByteArray procRoot = QFile::encodeName(m_sources.proc);
    const auto traffic = [&](std::int32_t pid) {
        std::pair<double, double> rate{0, 0};
        if (!next.sockets || next.sockets->isEmpty() || !m_last || !m_last->sockets)
            return rate;
        for (const std::uint64_t inode : socketInodes(procRoot, pid)) {
            if (claimed.contains(inode))
                continue;
            const auto now = next.sockets->constFind(inode);
            if (now == next.sockets->cend() || now->local)
                continue;
            claimed.insert(inode);
            const TcpTraffic before = m_last->sockets->value(inode);
            if (now->received >= before.received)
                rate.first += double(now->received - before.received) / dt;
            if (now->sent >= before.sent)
                rate.second += double(now->sent - before.sent) / dt;
        }
        return rate;
    };

    const QList<ProcessReading> readings = m_procSource.processes();
    for (const ProcessReading &r : readings) {
        const std::uint64_t cpuTicks = r.stat.utime + r.stat.stime;
        Counters counters;
        counters.cpu = cpuTicks;
        counters.startTime = r.stat.startTime;
        counters.wakeups = r.status ? r.status->voluntarySwitches : 0;
        if (r.io) {
            counters.read = r.io->read;
            counters.written = r.io->written;
            counters.hasIo = true;
        }
        next.procs.insert(r.pid, counters);

        double cpu = 0;
        double wakeTerm = 0;
        double readRate = 0;
        double writeRate = 0;
        if (m_last) {
            const auto previous = m_last->procs.constFind(r.pid);
            // The same pid with another start time is another process: its counters start now.
            if (previous != m_last->procs.constEnd() && previous->startTime == counters.startTime) {
                if (cpuTicks >= previous->cpu)
                    cpu = double(cpuTicks - previous->cpu) / double(m_ticksPerSecond) / dt * 100.0;
                if (counters.wakeups >= previous->wakeups)
                    wakeTerm = double(counters.wakeups - previous->wakeups) / dt * 0.05;
                if (counters.hasIo && previous->hasIo) {
                    if (counters.read >= previous->read)
                        readRate = double(counters.read - previous->read) / dt;
                    if (counters.written >= previous->written)
                        writeRate = double(counters.written - previous->written) / dt;
                }
            }
        }

        if (r.kernelThread) {
            sawKernel = true;
            kernel.cpu += cpu;
            kernel.energy += cpu;
            continue;
        }

        const QString file = programName(m_sources.proc, r);
        QString id;
        std::optional<QString> desktopId;
        const bool others = m_sources.user && (!r.status || r.status->uid != *m_sources.user);
        if ((isDisplayServer(file) || isDisplayServer(r.stat.comm)) && !others) {
            id = file;
        } else if (r.unit && r.unit->kind == UnitPlace::Kind::App && !others) {
            id = r.unit->appId;
            desktopId = r.unit->appId;
        } else if (r.unit && r.unit->kind == UnitPlace::Kind::System) {
            id = QStringLiteral("system");
        } else if (others) {
            id = QStringLiteral("other-users");
        } else {
            id = file;
        }
        if (id.isEmpty())
            continue;
        auto it = apps.find(id);
        if (it == apps.end()) {
            AppUsage app;
            app.id = id;
            app.name = id == QLatin1String("system")        ? QStringLiteral("System")
                       : id == QLatin1String("other-users") ? QStringLiteral("Other users")
                                                            : id;
            app.system = id == QLatin1String("other-users");
            app.bundlePath = desktopId;
            it = apps.insert(id, app);
            order.append(id);
        }
        AppUsage &app = *it;
        const std::uint64_t memory = r.status ? r.status->rssAnon + r.status->rssShmem : 0;
        app.pids.append(r.pid);
        app.startTimes.append(r.stat.startTime);
        app.cpu += cpu;
        app.memory += memory;
        app.energy += cpu + wakeTerm;
        app.diskRead += readRate;
        app.diskWrite += writeRate;
        const auto [netIn, netOut] = traffic(r.pid);
        app.netIn += netIn;
        app.netOut += netOut;
        if (!r.io)
            app.system = true;
        app.processes.append(ProcessUsage{r.pid, file, cpu, memory, r.stat.startTime});
    }

    MacSnapshot snapshot;
    snapshot.at = now;

    // Per-processor load against the previous call's ticks.
    const KernelStat stat = m_procSource.kernelStat();
    next.ticks = stat.cores;
    if (m_last && m_last->ticks.size() == stat.cores.size()) {
        for (qsizetype i = 0; i < stat.cores.size(); ++i) {
            const CoreTicks &a = m_last->ticks[i];
            const CoreTicks &b = stat.cores[i];
            const std::uint64_t busy = b.busy >= a.busy ? b.busy - a.busy : 0;
            const std::uint64_t idle = b.idle >= a.idle ? b.idle - a.idle : 0;
            const std::uint64_t total = busy + idle;
            snapshot.cores.append(total > 0 ? double(busy) / double(total) : 0.0);
        }
    }
    if (!snapshot.cores.isEmpty()) {
        double sum = 0;
        for (const double c : snapshot.cores)
            sum += c;
        snapshot.cpu = sum / double(snapshot.cores.size());
    }

    const MemInfo mem = m_procSource.memInfo();
    snapshot.memoryTotal = mem.total;
    snapshot.memoryUsed = mem.hasAvailable && mem.total >= mem.available ? mem.total - mem.available : 0;
    snapshot.compressed = mem.zswap;
    snapshot.swapUsed = mem.swapTotal >= mem.swapFree ? mem.swapTotal - mem.swapFree : 0;
    next.swapped = m_procSource.swapActivity();
    if (const auto psi = m_procSource.pressure()) {
        snapshot.pressure = pressureFromPsi(*psi);
    } else {
        const bool swappedOut = m_last && m_last->swapped && next.swapped && *next.swapped > *m_last->swapped;
        snapshot.pressure = pressureFromMemInfo(mem, swappedOut);
    }
    snapshot.gpu = m_procSource.gpuBusy();
    snapshot.thermal = thermalFromZones(m_procSource.thermalZones());

    struct statvfs vfs {};
    if (::statvfs(QFile::encodeName(m_sources.disk).constData(), &vfs) == 0) {
        snapshot.diskFree = std::int64_t(vfs.f_bavail) * std::int64_t(vfs.f_frsize);
        snapshot.diskTotal = std::int64_t(vfs.f_blocks) * std::int64_t(vfs.f_frsize);
    }

    next.net = m_procSource.netTotals();
    if (m_last && m_last->net && next.net) {
        if (next.net->received >= m_last->net->received)
            snapshot.netIn = double(next.net->received - m_last->net->received) / dt;
        if (next.net->sent >= m_last->net->sent)
            snapshot.netOut = double(next.net->sent - m_last->net->sent) / dt;
    }

    if (m_sources.battery) {
        if (const auto facts = m_sources.battery()) {
            BatteryState battery;
            battery.percent = facts->percent;
            battery.charging = facts->charging;
            battery.plugged = facts->plugged;
            battery.minutesLeft = facts->plugged ? std::nullopt : facts->minutesLeft;
            battery.cycles = facts->cycles;
            battery.health = facts->health;
            battery.temperature = facts->temperature;
            battery.watts = facts->watts;
            snapshot.battery = battery;
        }
    }

    // The holds, read again when the last reading is more than 30 seconds old.
    if (!m_awakeAt.isValid() || m_awakeAt.secsTo(now) > 30) {
        m_awakeAt = now;
        QList<AwakeHold> holds;
        if (m_sources.inhibitors) {
            if (const auto inhibitors = m_sources.inhibitors()) {
                QHash<QString, QDateTime> seen;
                for (const Inhibitor &inhibitor : *inhibitors) {
                    auto hold = holdFromInhibitor(inhibitor);
                    if (!hold)
                        continue;
                    const QString id = hold->id();
                    const QDateTime first = m_holdSeen.value(id, seen.value(id, now));
                    seen.insert(id, first);
                    hold->held = heldText(first.secsTo(now));
                    holds.append(*hold);
                }
                m_holdSeen = seen;
            }
        }
        m_awake = holds;
    }
    snapshot.awake = m_awake;

    // Apps busiest first, each with its 12 busiest processes.
    QList<AppUsage> list;
    list.reserve(order.size() + 1);
    for (const QString &id : order)
        list.append(apps.value(id));
    if (sawKernel)
        list.append(kernel);
    for (AppUsage &app : list) {
        std::stable_sort(app.processes.begin(), app.processes.end(), [](const ProcessUsage &a, const ProcessUsage &b) {
            return busierThan(a.cpu, a.memory, b.cpu, b.memory);
        });
        if (app.processes.size() > kProcessesPerApp)
            app.processes.resize(kProcessesPerApp);
        snapshot.diskRead += app.diskRead;
        snapshot.diskWrite += app.diskWrite;
    }
    std::stable_sort(list.begin(), list.end(), [](const AppUsage &a, const AppUsage &b) {
        return busierThan(a.cpu, a.memory, b.cpu, b.memory);
    });
    snapshot.apps = std::move(list);

    m_last = std::move(next);
    return snapshot;
}

} // namespace mivel
