#pragma once

// What the computer monitor reads of the kernel: every process and the machine, from a /proc
// and a /sys tree. The trees are given by their root folders, so tests read synthetic trees
// with the exact edges they need; the app reads "/proc" and "/sys".
//
// The parsers are pure functions over the text of one file (the fuzz targets drive them); the
// source puts them together. Every read degrades to "nothing read": none of them throws.
// All of it is blocking file work, for the monitor's sampling thread; one source may be used
// by one thread at a time.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace mivel {

// Fields of /proc/<pid>/stat that the monitor uses.
struct ProcStat {
    QString comm;            // the name between the parentheses (up to 15 bytes, any bytes)
    char state = '?';
    std::int32_t ppid = 0;
    std::uint64_t flags = 0;
    std::uint64_t utime = 0; // clock ticks
    std::uint64_t stime = 0;
    std::uint64_t startTime = 0; // clock ticks after boot; tells a reused pid from the old one
    bool operator==(const ProcStat &) const = default;
};
// The comm field may hold spaces and ")": it ends at the last ")" of the line.
[[nodiscard]] std::optional<ProcStat> parseProcStat(const QByteArray &text);

// Fields of /proc/<pid>/status.
struct ProcStatus {
    std::uint64_t rssAnon = 0;  // bytes
    std::uint64_t rssShmem = 0; // bytes
    std::uint64_t rssFile = 0;  // bytes
    std::uint32_t uid = 0;      // real uid
    std::uint64_t voluntarySwitches = 0;
    bool hasVm = false; // a VmSize line: a user process (kernel threads have none)
    bool operator==(const ProcStatus &) const = default;
};
[[nodiscard]] std::optional<ProcStatus> parseProcStatus(const QByteArray &text);

// read_bytes and write_bytes of /proc/<pid>/io.
struct ProcIo {
    std::uint64_t read = 0;
    std::uint64_t written = 0;
    bool operator==(const ProcIo &) const = default;
};
[[nodiscard]] std::optional<ProcIo> parseProcIo(const QByteArray &text);

// One "cpuN" line of /proc/stat: busy = user+nice+system+irq+softirq+steal, idle = idle+iowait.
struct CoreTicks {
    std::uint64_t busy = 0;
    std::uint64_t idle = 0;
    bool operator==(const CoreTicks &) const = default;
};
struct KernelStat {
    QList<CoreTicks> cores; // in the order the kernel lists them
    std::int64_t bootTime = 0; // "btime": seconds since 1970, 0 when missing
};
[[nodiscard]] KernelStat parseKernelStat(const QByteArray &text);

// /proc/meminfo, in bytes; absent lines read 0 (`hasAvailable` says whether MemAvailable was there).
struct MemInfo {
    std::uint64_t total = 0;
    std::uint64_t available = 0;
    bool hasAvailable = false;
    std::uint64_t swapTotal = 0;
    std::uint64_t swapFree = 0;
    std::uint64_t zswap = 0;
};
[[nodiscard]] MemInfo parseMemInfo(const QByteArray &text);

// /proc/pressure/memory: the ten-second averages of "some" and "full".
struct MemoryPressure {
    double some10 = 0;
    double full10 = 0;
};
[[nodiscard]] std::optional<MemoryPressure> parsePressure(const QByteArray &text);

// pswpin + pswpout of /proc/vmstat (pages swapped so far).
[[nodiscard]] std::optional<std::uint64_t> parseSwapActivity(const QByteArray &text);

// Received and sent bytes of /proc/net/dev, summed over every interface but "lo".
struct NetTotals {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};
[[nodiscard]] std::optional<NetTotals> parseNetDev(const QByteArray &text);

// One row of the kernel's neighbour table, /proc/net/arp: an IPv4 address and the hardware
// address the network last answered with for it. Rows whose flags lack "complete" (0x2), and
// all-zero hardware addresses, are not read: they name a host that has not answered.
struct Neighbour {
    QString address; // dotted IPv4
    QString mac;     // lower case, "aa:bb:cc:dd:ee:ff"
    QString device;  // the interface ("wlan0")
    bool operator==(const Neighbour &) const = default;
};
[[nodiscard]] QList<Neighbour> parseArpTable(const QByteArray &text);
// The hardware address of `address` in the table at `path`; empty when it isn't there.
[[nodiscard]] QString neighbourMac(const QString &address, const QString &path = QStringLiteral("/proc/net/arp"));

// The app part of a process's systemd unit, from /proc/<pid>/cgroup: "app-<launcher>-<id>-<n>.scope"
// or "app-<launcher>-<id>@<n>.service" gives <id> (systemd's "\x2d" escapes decoded); "system"
// for a process under system.slice or init.scope; none otherwise (a session scope, a user
// service without an app id, no unified hierarchy).
struct UnitPlace {
    enum class Kind { App, System };
    Kind kind = Kind::App;
    QString appId;
    bool operator==(const UnitPlace &) const = default;
};
[[nodiscard]] std::optional<UnitPlace> parseCgroup(const QByteArray &text);

// One thermal zone: its temperature and trip points, millidegrees Celsius.
struct ThermalZone {
    std::int64_t temp = 0;
    QHash<QString, std::int64_t> trips; // type ("passive", "hot", "critical") → lowest temperature
};

// Everything one pass over a process reads.
struct ProcessReading {
    std::int32_t pid = 0;
    QString exe;  // the executable's path; empty when it can't be read (other users' processes)
    ProcStat stat;
    std::optional<ProcStatus> status;
    std::optional<ProcIo> io; // none for other users' processes
    std::optional<UnitPlace> unit;
    bool kernelThread = false;
};

// The machine as the kernel describes it.
class ProcSource
{
public:
    // `proc` and `sys`: the roots of the two trees ("/proc", "/sys").
    ProcSource(QString proc, QString sys);

    // Every process that could be read (those whose stat vanished mid-read are left out), in
    // the order of the pid folders.
    [[nodiscard]] QList<ProcessReading> processes() const;
    // One process, or none when it has gone (used before signalling it).
    [[nodiscard]] std::optional<ProcessReading> process(std::int32_t pid) const;

    // Sends `signal` to the process `pid` only while it is still the one that started at
    // `startTime` (clock ticks after boot): a pidfd is opened first and the start time read after,
    // so a pid reused by another program is never signalled. Pids below 2 and this process are
    // never signalled. Whether the signal was sent.
    bool signalIfSame(std::int32_t pid, std::uint64_t startTime, int signal) const;

    [[nodiscard]] KernelStat kernelStat() const;
    [[nodiscard]] MemInfo memInfo() const;
    [[nodiscard]] std::optional<MemoryPressure> pressure() const;
    [[nodiscard]] std::optional<std::uint64_t> swapActivity() const;
    [[nodiscard]] std::optional<NetTotals> netTotals() const;
    [[nodiscard]] QList<ThermalZone> thermalZones() const;
    // The busiest GPU's load (amdgpu's gpu_busy_percent) as a fraction; none without one.
    [[nodiscard]] std::optional<double> gpuBusy() const;

    [[nodiscard]] const QString &procRoot() const { return m_proc; }
    [[nodiscard]] const QString &sysRoot() const { return m_sys; }

private:
    [[nodiscard]] std::optional<ProcessReading> readProcess(std::int32_t pid, const QString &folder) const;

    QString m_proc;
    QString m_sys;
};

// Reads a whole small file (at most 1 MiB); none when it can't be opened.
[[nodiscard]] std::optional<QByteArray> readSmallFile(const QString &path);

// One TCP socket of this network namespace, IPv4 or IPv6, that listens or is established.
struct KernelTcpSocket {
    std::uint64_t inode = 0;
    int port = 0;           // the local port
    bool listening = false; // else established
};
// The kernel's socket diagnostics (netlink) for those sockets: what /proc/net/tcp and tcp6 list,
// without the kernel walking its whole connection table for each file. None where they can't be
// asked (no inet_diag in the kernel, a sandbox without netlink).
[[nodiscard]] std::optional<std::vector<KernelTcpSocket>> kernelTcpSockets();

// What one TCP connection has carried so far, by its socket's inode (tcp_info's counters).
struct TcpTraffic {
    std::uint64_t received = 0; // bytes received
    std::uint64_t sent = 0;     // bytes sent and acknowledged by the other end
    // The other end is on this computer: a loopback address, or the connection's own address
    // (such traffic goes over "lo", which the network gauge leaves out too).
    bool local = false;
    bool operator==(const TcpTraffic &) const = default;
};
// Every TCP connection of this network namespace, from the socket diagnostics' tcp_info (any
// user may ask). UDP keeps no such counters. None where the kernel can't be asked.
[[nodiscard]] std::optional<QHash<std::uint64_t, TcpTraffic>> kernelTcpTraffic();

// Reads one buffer of the kernel's answer to a traffic dump asked with sequence number `seq`
// into `out`: `More` while the dump goes on, `Done` at its end, `Failed` on an error or a
// message that doesn't fit.
enum class DiagRead { More, Done, Failed };
[[nodiscard]] DiagRead readTcpTraffic(const char *data, int length, std::uint32_t seq,
                                      QHash<std::uint64_t, TcpTraffic> &out);

// The sockets a process holds open: the inodes its "<procRoot>/<pid>/fd" links name as
// "socket:[<inode>]", in the folder's order (empty when the folder can't be read).
[[nodiscard]] QList<std::uint64_t> socketInodes(const QByteArray &procRoot, std::int32_t pid);

} // namespace mivel
