#pragma once

// One reading of the whole computer: load, memory, heat, disk, network, battery, what keeps it
// awake, and every app with its processes. Immutable values made by `MacSampler`; nothing of
// them is stored or coded to JSON.

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace mivel {

struct ProcessUsage {
    std::int32_t pid = 0;
    QString name;
    double cpu = 0;            // percent of one core since the previous sample
    std::uint64_t memory = 0;  // bytes: anonymous plus shared resident memory
    // The process's start (clock ticks after boot): not part of equality. Whoever signals a
    // process checks it again first, so a pid the kernel gave to another process is left alone.
    std::uint64_t startTime = 0;
    bool operator==(const ProcessUsage &o) const
    {
        return pid == o.pid && name == o.name && cpu == o.cpu && memory == o.memory;
    }
};

struct AppUsage {
    QString id;   // the desktop entry id of its systemd app scope, else the executable's file
                  // name; "system" for system services, "kernel_task" for the kernel's threads
    QString name; // the desktop entry's Name, else the same text as id
    std::optional<QString> bundlePath; // the desktop entry id, when the app has one
    QList<std::int32_t> pids;          // every process; the kernel entry has exactly [0]
    double cpu = 0;                    // percent of one core, summed
    std::uint64_t memory = 0;
    double energy = 0;                 // CPU percent plus 0.05 per wake-up a second
    double diskRead = 0;
    double diskWrite = 0;
    // Bytes a second over the TCP connections its processes hold to other computers (the
    // kernel's per-connection counters). UDP isn't counted, nor processes whose descriptors
    // can't be read (other users').
    double netIn = 0;
    double netOut = 0;
    bool system = false; // a process whose disk counters can't be read (another user's)
    QList<ProcessUsage> processes; // the 12 busiest
    // Start times by pid for every process of `pids` (not part of equality).
    QList<std::uint64_t> startTimes;
    bool operator==(const AppUsage &o) const
    {
        return id == o.id && name == o.name && bundlePath == o.bundlePath && pids == o.pids && cpu == o.cpu &&
               memory == o.memory && energy == o.energy && netIn == o.netIn && netOut == o.netOut && diskRead == o.diskRead && diskWrite == o.diskWrite &&
               system == o.system && processes == o.processes;
    }
};

struct BatteryState {
    int percent = 0;
    bool charging = false;
    bool plugged = false;
    std::optional<int> minutesLeft;
    std::optional<int> cycles;
    std::optional<double> health;
    std::optional<double> temperature;
    std::optional<double> watts; // positive while discharging, negative while charging
    bool operator==(const BatteryState &) const = default;
};

struct AwakeHold {
    std::int32_t pid = 0;
    QString process;
    QString kind;   // "PreventSystemSleep", "PreventUserIdleDisplaySleep", "DelaySleep"…
    QString reason;
    QString held;   // "00:05:12": how long since the hold was first seen
    [[nodiscard]] QString id() const
    {
        return QString::number(pid) + QLatin1Char('|') + kind + QLatin1Char('|') + reason;
    }
    bool operator==(const AwakeHold &) const = default;
};

enum class Thermal { Nominal = 0, Fair = 1, Serious = 2, Critical = 3 };
[[nodiscard]] QString thermalName(Thermal thermal);

struct MacSnapshot {
    enum class Pressure { Normal = 1, Warning = 2, Critical = 4 };
    [[nodiscard]] static std::optional<Pressure> pressureFromRaw(int raw);
    [[nodiscard]] static QString pressureName(Pressure pressure);

    QDateTime at;
    double cpu = 0;
    QList<double> cores;
    std::uint64_t memoryUsed = 0;
    std::uint64_t memoryTotal = 0;
    std::uint64_t compressed = 0; // zswap's pool
    std::uint64_t swapUsed = 0;
    Pressure pressure = Pressure::Normal;
    std::optional<double> gpu;
    Thermal thermal = Thermal::Nominal;
    std::int64_t diskFree = 0;
    std::int64_t diskTotal = 0;
    double netIn = 0;   // bytes a second over every interface but lo (/proc/net/dev)
    double netOut = 0;
    double diskRead = 0;
    double diskWrite = 0;
    std::optional<BatteryState> battery;
    QList<AwakeHold> awake;
    QList<AppUsage> apps; // busiest first
    std::optional<QString> front; // the id of the app whose window is in front
    bool operator==(const MacSnapshot &) const = default;
};

} // namespace mivel
