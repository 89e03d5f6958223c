#pragma once

// Takes one `MacSnapshot` of the computer per call: every process from /proc (its CPU from the
// change of utime+stime since the previous call, never the lifetime average procps prints),
// grouped into the apps they belong to, and the machine-wide readings (processor ticks,
// meminfo, memory pressure, thermal zones, the root file system, the GPU, the battery and the
// holds that keep the computer awake).
//
// A process belongs to the app of its systemd app scope ("app-gnome-org.gnome.Terminal-….scope"
// → "org.gnome.Terminal", the desktop entry id); one under system.slice to "system"; the kernel's
// threads to "kernel_task" (pids [0], drawn as "Kernel threads"); anything else to its executable's file name (its "comm"
// when the executable of another user's process can't be read). The display compositor and X
// server keep an app of their own.
//
// Blocking; for the monitor's sampling thread. Calls are serialised by the sampler's own lock.

#include "monitor/macsnapshot.h"
#include "platform/powerreadings.h"
#include "platform/procfs.h"

#include <QHash>
#include <QMutex>

#include <functional>
#include <optional>

namespace mivel {

// The hold one logind inhibitor stands for ("held" left empty); none for an inhibitor that
// doesn't touch sleep or idle.
[[nodiscard]] std::optional<AwakeHold> holdFromInhibitor(const Inhibitor &inhibitor);

// The memory pressure level from PSI's ten-second averages (percent of time stalled).
[[nodiscard]] MacSnapshot::Pressure pressureFromPsi(const MemoryPressure &psi);
// Without PSI: from the share of memory still available and whether pages went to swap since
// the previous sample.
[[nodiscard]] MacSnapshot::Pressure pressureFromMemInfo(const MemInfo &info, bool swappedOut);
// The worst state of the thermal zones against their own trip points.
[[nodiscard]] Thermal thermalFromZones(const QList<ThermalZone> &zones);

class MacSampler
{
public:
    struct Sources {
        QString proc = QStringLiteral("/proc");
        QString sys = QStringLiteral("/sys");
        QString disk = QStringLiteral("/");
        // The battery (UPower, else the kernel's power_supply folder); none: no battery.
        std::function<std::optional<BatteryFacts>()> battery;
        // logind's inhibitors; none: logind didn't answer.
        std::function<std::optional<QList<Inhibitor>>()> inhibitors;
        long ticksPerSecond = 0; // 0: the system's
        // What each TCP connection has carried so far, by socket inode; none: not known.
        std::function<std::optional<QHash<std::uint64_t, TcpTraffic>>()> tcpTraffic;
        // The user's uid: processes of other users (outside the system's services) form one
        // entry, "other-users", never grouped with the user's own. None: every process is grouped
        // by its program.
        std::optional<std::uint32_t> user;
    };

    // The sources of this computer.
    [[nodiscard]] static Sources systemSources();

    explicit MacSampler(Sources sources);

    [[nodiscard]] MacSnapshot sample(const QDateTime &now);

    [[nodiscard]] const ProcSource &proc() const { return m_procSource; }

private:
    struct Counters {
        std::uint64_t cpu = 0; // clock ticks
        std::uint64_t wakeups = 0;
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        std::uint64_t startTime = 0;
        bool hasIo = false;
    };
    struct Last {
        QDateTime at;
        QHash<std::int32_t, Counters> procs;
        QList<CoreTicks> ticks;
        std::optional<NetTotals> net;
        std::optional<std::uint64_t> swapped;
        // The connections' counters at this sample; none when they weren't read.
        std::optional<QHash<std::uint64_t, TcpTraffic>> sockets;
    };

    Sources m_sources;
    ProcSource m_procSource;
    QMutex m_lock;
    std::optional<Last> m_last;
    QDateTime m_awakeAt;
    QList<AwakeHold> m_awake;
    QHash<QString, QDateTime> m_holdSeen; // hold id → first seen
    long m_ticksPerSecond = 100;
};

} // namespace mivel
