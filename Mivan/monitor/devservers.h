#pragma once

// The development servers the user has running (processes of the user's own account that listen
// on a TCP port) and the running Docker containers, for the computer page's servers card, its
// idle-server suggestion and "mac_vitals". Blocking work for worker threads: a scan reads
// /proc (the TCP tables matched with each process's socket descriptors; lsof from PATH only when
// the tables can't be read), "docker" runs through runForOutput with its time-outs. The watcher
// keeps only what the next scan needs: a CPU sample and an idle start per process (keyed by pid
// and start time, so a reused pid starts afresh) and the time of the last scan. Podman's
// containers aren't read.

#include "monitor/devserverrows.h"
#include "monitor/processstop.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace mivel {

class DevServerWatch
{
public:
    struct Sources {
        QString proc = QStringLiteral("/proc");
        QString home;              // the user's home folder: ".git" is looked for below it
        std::uint32_t uid = 0;     // only this user's processes are servers
        std::int32_t self = 0;     // this app, never listed or signalled
        QStringList path;          // the search path for lsof and docker, in order
        QStringList dockerFirst{QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")};
        std::function<void(const QString &)> log; // none: the app's log
    };
    // /proc, $HOME, getuid(), getpid() and $PATH.
    [[nodiscard]] static Sources systemSources();

    explicit DevServerWatch(Sources sources);
    // The app's one watcher, made on first use.
    static DevServerWatch &shared();
    // The sources the next scans read (a test's own process tree in place of the computer's),
    // what the scans before saw forgotten. Before the pages that scan are made.
    void lookIn(Sources sources);

    // The servers, by project then first port. `now`: seconds since 1970. Holds the lock for
    // the whole scan (two lsof runs of up to 4 s each when it falls back to lsof).
    [[nodiscard]] QList<DevServer> scan(double now);
    // The `now` of the last scan; none before the first.
    [[nodiscard]] std::optional<double> lastScan() const;
    // For figures that mean something: when the last scan is missing or more than 30 s before
    // `clock()`, one scan, a wait of `wait`, then the scan whose servers are returned.
    [[nodiscard]] QList<DevServer> freshScan(const std::function<double()> &clock,
                                             std::chrono::milliseconds wait = std::chrono::milliseconds(1000));

    // docker in /usr/bin, /usr/local/bin, then the search path; none without one (said once in
    // the log).
    [[nodiscard]] std::optional<QString> dockerPath() const;
    // Whether podman is installed (its containers aren't read).
    [[nodiscard]] bool podmanFound() const;
    // The running containers in docker ps's order (stats up to 8 s, ps up to 5 s); none without
    // docker or its daemon. Touches no scan state.
    [[nodiscard]] QList<Container> containers() const;
    // lsof on the search path; none without one (said once in the log).
    [[nodiscard]] std::optional<QString> lsofPath() const;
    // The listening and the established sockets as lsof sees them (4 s each).
    [[nodiscard]] QList<LsofSocket> lsofSockets(bool listening) const;

    // SIGTERM (SIGKILL when forced), once, to a server of a scan while its pid is still that
    // process (start time checked through a pidfd) and the user's own; never to a systemd-kept
    // server, this app or a pid below 2. Whether it was sent.
    bool stopServer(const DevServer &server, bool force = false) const;
    // Whether the scan's process still runs (same pid and start time, not a zombie).
    [[nodiscard]] bool running(const DevServer &server) const;
    // The stop, then up to `wait` for the process to end. Blocking: workers only.
    [[nodiscard]] StopResult stopServerAndWait(const DevServer &server, bool force, std::chrono::milliseconds wait) const;
    // "docker stop <id>" (30 s) for an id of 12 to 64 hex digits. Whether docker stopped it
    // (ran and exited 0).
    bool stopContainer(const QString &id) const;

    // The name of the nearest folder from `folder` up (below `home`) that holds ".git", else the
    // folder's own name. Stops at "/".
    [[nodiscard]] static QString projectName(const QString &folder, const QString &home);
    // Whether systemd keeps the process running: its unified cgroup is a service unit other than
    // an app the desktop started (a server left by an ended shell stays in the shell's scope,
    // whoever its parent is now); without a cgroup line, its parent is 1 or the user's systemd.
    [[nodiscard]] static bool isService(std::int32_t parent, const QString &parentName, bool parentSameUser, const QByteArray &cgroup);
    // Programs of a bundle (an AppImage mount, a Flatpak's /app, a snap) are apps, not servers.
    [[nodiscard]] static bool isBundled(const QString &executable);

private:
    struct Sample {
        std::uint64_t startTime = 0;
        double at = 0;
        std::uint64_t ticks = 0; // utime + stime
    };
    struct Idle {
        std::uint64_t startTime = 0;
        double since = 0;
    };
    [[nodiscard]] std::optional<QString> onPath(const QString &name, const QStringList &first) const;
    void logOnce(bool &said, const QString &text) const;

    Sources m_sources;
    mutable QMutex m_lock;
    QHash<std::int32_t, Sample> m_cpu;
    QHash<std::int32_t, Idle> m_idle;
    std::optional<double> m_lastScan;
    mutable QMutex m_logLock;
    mutable bool m_saidLsof = false;
    mutable bool m_saidDocker = false;
};

} // namespace mivel
