#pragma once

// The command-line AI coding agents the user is running (Claude Code, Codex, Gemini CLI, Aider,
// Cursor Agent, opencode, Goose, and this app's own coding-agent runs): each with every process
// it started, their listening TCP ports and CPU use, and whether it is working or waiting for the
// user, and since when. Only the user's own processes are looked at, from a /proc tree. A scan is
// blocking work for a worker thread; the caller keeps the state between scans.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdint>
#include <optional>

namespace mivel {

class ProcSource;

struct AgentProcess {
    struct Child {
        std::int32_t pid = 0;
        std::int32_t parent = 0;
        QString name;    // the executable's name, with the script's for a script runtime
        // The whole command on one line (at most kCommandLimit characters): whoever shows it or
        // hands it on redacts it first, then cuts it to its own length (`cutText`).
        QString command;
        static constexpr int kCommandLimit = 4096;
        static constexpr int kShownLimit = 80;
        double cpu = 0;  // percent of one core since the last scan
        QList<int> ports;
        double started = 0; // seconds since 1970
        bool server = false; // a long-lived companion rather than the command running now
        bool operator==(const Child &) const = default;
    };
    struct Status {
        bool working = false;
        double since = 0; // while waiting: since when
        bool operator==(const Status &o) const { return working == o.working && (working || since == o.since); }
    };
    std::int32_t pid = 0;
    QString kind;       // "Claude Code", "Codex", … or "Mivel"
    QString executable;
    QString folder;     // "~", "/", the last component, or "" when unknown
    QString folderPath; // "" when unknown
    double started = 0;
    QList<Child> children; // breadth first
    QList<int> ports;      // its own, ascending
    double cpu = 0;        // the whole tree, percent of one core
    Status status;

    [[nodiscard]] bool isWorking() const { return status.working; }
    // Its own ports and every child's, each once, ascending.
    [[nodiscard]] QList<int> allPorts() const;
    bool operator==(const AgentProcess &) const = default;
};

struct AgentScanState {
    struct CPUTime {
        double started = 0; // a reused pid has another start time
        double nanos = 0;   // user + system
    };
    struct Slice {
        double time = 0;
        double seconds = 0;
        double busy = 0; // CPU seconds of the agent and its non-server children
    };
    QHash<std::int32_t, CPUTime> cpu;
    QHash<std::int32_t, QList<Slice>> load;
    QHash<std::int32_t, double> lastActive;
    std::optional<double> lastScan;
};

class AgentWatch
{
public:
    static const QStringList &shells();
    static const QStringList &agentNames();

    struct Sources {
        const ProcSource *proc = nullptr;
        QString home;       // the user's home folder
        QString appExecutable; // this app's own program: agents it started are "Mivel"
        std::uint32_t uid = 0;
    };
    // Sources for this process: the given /proc, $HOME, the app's program and getuid().
    [[nodiscard]] static Sources systemSources(const ProcSource &proc);
    // This app's own program, as /proc names it.
    [[nodiscard]] static QString ownExecutable();

    [[nodiscard]] static QList<AgentProcess> scan(const Sources &sources, AgentScanState &state, double now);
    // Asks the agent and its children to end (SIGTERM), children first, the last found first;
    // a process whose start time is no longer the scan's (its pid now another program's), a pid
    // below 2 and this app itself are left alone. No waiting and no stronger signal after;
    // `signal` SIGKILL forces them. The number of processes signalled.
    static int stop(const ProcSource &proc, const AgentProcess &agent, int signal = SIGTERM);
    // The start time (clock ticks after boot) of a scan's start time (seconds since 1970).
    [[nodiscard]] static std::optional<std::uint64_t> startTicks(const ProcSource &proc, double started);

    // ---- recognition and labels (pure) ----
    [[nodiscard]] static QString lastComponent(const QString &text);
    [[nodiscard]] static bool isRuntime(const QString &name);
    [[nodiscard]] static bool isCandidate(const QString &path);
    [[nodiscard]] static std::optional<QString> agentKind(const QString &path, const QStringList &arguments);
    // With the host's path: a Claude Code or Codex whose host is this app's program is "Mivel".
    [[nodiscard]] static std::optional<QString> kind(const QString &path, const QStringList &arguments,
                                                     const std::optional<QString> &host, const QString &appExecutable);
    [[nodiscard]] static QString childLabel(const QString &path, const QStringList &arguments, const QString &fallback);
    [[nodiscard]] static QString commandText(const QStringList &arguments, int limit);
    // At most `limit` user-perceived characters, the last one an ellipsis when it was longer.
    [[nodiscard]] static QString cutText(const QString &line, int limit);
    [[nodiscard]] static QString folderName(const QString &path, const QString &home);
    // The Claude Code project folder name of a working folder ("/home/me/web.site" → "-home-me-web-site").
    [[nodiscard]] static QString projectKey(const QString &folder);
    // The newest write of the Claude Code logs of a project folder.
    [[nodiscard]] static std::optional<double> lastSessionWrite(const QString &home, const QString &folder);

    // ---- the kernel's files ----
    // /proc/<pid>/cmdline: the arguments, split at NUL.
    [[nodiscard]] static QStringList parseCmdline(const QByteArray &bytes);
    // One row of /proc/net/tcp or tcp6 in the listening or the established state.
    struct TcpSocket {
        int port = 0;           // the local port
        bool listening = false; // else established
        bool operator==(const TcpSocket &) const = default;
    };
    // /proc/net/tcp or tcp6: socket inode → local port and state of every socket that listens
    // or is established (a connection in either direction); rows in other states are left out.
    [[nodiscard]] static QHash<std::uint64_t, TcpSocket> parseTcpSockets(const QByteArray &text);
    // The listening rows of parseTcpSockets: socket inode → port.
    [[nodiscard]] static QHash<std::uint64_t, int> parseListeningSockets(const QByteArray &text);
    // What one process holds of those sockets, through its socket descriptors.
    struct SocketUse {
        QList<int> listening; // ports, each once, ascending
        int established = 0;  // established connections
        bool operator==(const SocketUse &) const = default;
    };
    // The TCP sockets of each pid (IPv4 and IPv6 of the reader's network namespace); pids that
    // hold none are left out. One read of each table for all the pids.
    [[nodiscard]] static QHash<std::int32_t, SocketUse> socketUse(const QString &procRoot, const QList<std::int32_t> &pids);
    // The listening TCP ports of each pid (through its socket descriptors), ascending.
    [[nodiscard]] static QHash<std::int32_t, QList<int>> listeningPorts(const QString &procRoot, const QList<std::int32_t> &pids);
};

} // namespace mivel
