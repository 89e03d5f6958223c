#include "monitor/devservers.h"

#include "codingagents/agentwatch.h"
#include "monitor/programrunner.h"
#include "platform/procfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <csignal>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDevServers, "mivel.monitor.servers")

namespace mivel {
namespace {

QString readLink(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    char buffer[4096];
    const ssize_t n = ::readlink(encoded.constData(), buffer, sizeof buffer);
    if (n <= 0)
        return {};
    QString target = QFile::decodeName(QByteArray(buffer, n));
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

QString lastComponent(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}

// The pids whose /proc folder belongs to `uid`: a cheap first look before each process's own
// status is read.
QList<std::int32_t> pidsOf(const QString &procRoot, std::uint32_t uid)
{
    QList<std::int32_t> out;
    const QByteArray root = QFile::encodeName(procRoot);
    DIR *dir = ::opendir(root.constData());
    if (!dir)
        return out;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] < '1' || name[0] > '9')
            continue;
        bool ok = false;
        const int pid = QByteArrayView(name).toInt(&ok);
        if (!ok || pid <= 0)
            continue;
        struct stat st{};
        if (::fstatat(::dirfd(dir), name, &st, 0) != 0 || st.st_uid != uid)
            continue;
        out.append(pid);
    }
    ::closedir(dir);
    return out;
}

} // namespace

DevServerWatch::Sources DevServerWatch::systemSources()
{
    Sources s;
    s.home = QDir::homePath();
    s.uid = ::getuid();
    s.self = std::int32_t(::getpid());
    s.path = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return s;
}

DevServerWatch::DevServerWatch(Sources sources)
    : m_sources(std::move(sources))
{
}

DevServerWatch &DevServerWatch::shared()
{
    static DevServerWatch watch(systemSources());
    return watch;
}

void DevServerWatch::lookIn(Sources sources)
{
    QMutexLocker locker(&m_lock);
    m_sources = std::move(sources);
    m_cpu.clear();
    m_idle.clear();
    m_lastScan.reset();
}

std::optional<double> DevServerWatch::lastScan() const
{
    QMutexLocker locker(&m_lock);
    return m_lastScan;
}

void DevServerWatch::logOnce(bool &said, const QString &text) const
{
    QMutexLocker locker(&m_logLock);
    if (said)
        return;
    said = true;
    if (m_sources.log)
        m_sources.log(text);
    else
        qCInfo(lcDevServers).noquote() << text;
}

std::optional<QString> DevServerWatch::onPath(const QString &name, const QStringList &first) const
{
    for (const QString &folder : first + m_sources.path) {
        // Only absolute folders: a relative entry ("." or "") would run whatever lies in the
        // current folder.
        if (!folder.startsWith(QLatin1Char('/')))
            continue;
        const QString candidate = QDir(folder).filePath(name);
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> DevServerWatch::lsofPath() const
{
    auto path = onPath(QStringLiteral("lsof"), {});
    if (!path)
        logOnce(m_saidLsof, QStringLiteral("lsof isn't installed, and /proc's TCP tables can't be read: no servers are listed"));
    return path;
}

std::optional<QString> DevServerWatch::dockerPath() const
{
    auto path = onPath(QStringLiteral("docker"), m_sources.dockerFirst);
    if (!path)
        logOnce(m_saidDocker, QStringLiteral("docker isn't installed: no containers are listed"));
    return path;
}

bool DevServerWatch::podmanFound() const
{
    return onPath(QStringLiteral("podman"), m_sources.dockerFirst).has_value();
}

QList<LsofSocket> DevServerWatch::lsofSockets(bool listening) const
{
    const auto lsof = lsofPath();
    if (!lsof)
        return {};
    const QString state = listening ? QStringLiteral("-sTCP:LISTEN") : QStringLiteral("-sTCP:ESTABLISHED");
    return parseLsofFields(runForOutput(*lsof, {QStringLiteral("-nP"), QStringLiteral("-w"), QStringLiteral("-iTCP"), state,
                                                QStringLiteral("-F"), QStringLiteral("pcn")},
                                        4));
}

QString DevServerWatch::projectName(const QString &folder, const QString &home)
{
    const QString start = QDir::cleanPath(folder);
    const qsizetype homeLength = home.isEmpty() ? 0 : QDir::cleanPath(home).size();
    QString current = start;
    while (current.size() > homeLength) {
        if (QFileInfo::exists(current + QStringLiteral("/.git")))
            return lastComponent(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current || parent.isEmpty())
            break;
        current = parent;
    }
    return lastComponent(start);
}

bool DevServerWatch::isService(std::int32_t parent, const QString &parentName, bool parentSameUser, const QByteArray &cgroup)
{
    // The unit the process runs in decides: a server started with nohup from a shell that has
    // ended is handed to pid 1 (or the user's systemd) but stays in the shell's scope.
    for (const QByteArray &line : cgroup.split('\n')) {
        if (!line.startsWith("0::"))
            continue;
        const QByteArray unit = line.mid(line.lastIndexOf('/') + 1).trimmed();
        if (!unit.endsWith(".service"))
            return false;
        // An app the desktop started ("app-<launcher>-<id>@<random>.service") is no service.
        return !(unit.startsWith("app-") && unit.contains('@'));
    }
    // No unified cgroup to read: the parent is all there is to go by.
    return parent == 1 || (parentSameUser && parentName == QLatin1String("systemd"));
}

bool DevServerWatch::isBundled(const QString &executable)
{
    return executable.startsWith(QLatin1String("/app/")) || executable.startsWith(QLatin1String("/snap/")) ||
           executable.contains(QLatin1String("/.mount_"));
}

QList<DevServer> DevServerWatch::scan(double now)
{
    QMutexLocker locker(&m_lock);
    const QString root = m_sources.proc;
    const ProcSource proc(root, QString());

    // 1–2. Listening sockets and the connected set: /proc's tables, else lsof.
    QHash<std::int32_t, QList<int>> listening;
    QSet<std::int32_t> connected;
    QHash<std::int32_t, QString> lsofNames;
    const bool tables = ::access(QFile::encodeName(root + QStringLiteral("/net/tcp")).constData(), R_OK) == 0 ||
                        ::access(QFile::encodeName(root + QStringLiteral("/net/tcp6")).constData(), R_OK) == 0;
    if (tables) {
        const QHash<std::int32_t, AgentWatch::SocketUse> use = AgentWatch::socketUse(root, pidsOf(root, m_sources.uid));
        for (auto it = use.cbegin(); it != use.cend(); ++it) {
            if (!it->listening.isEmpty())
                listening.insert(it.key(), it->listening);
            if (it->established > 0)
                connected.insert(it.key());
        }
    } else {
        for (const LsofSocket &socket : lsofSockets(true)) {
            QList<int> &ports = listening[socket.pid];
            if (socket.port && !ports.contains(*socket.port))
                ports.append(*socket.port);
            if (!lsofNames.contains(socket.pid))
                lsofNames.insert(socket.pid, socket.command);
        }
        for (const LsofSocket &socket : lsofSockets(false))
            connected.insert(socket.pid);
    }

    // 3. Each listening process of this user.
    static const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100);
    QList<DevServer> servers;
    QHash<std::int32_t, std::pair<QString, bool>> parents;
    for (auto it = listening.cbegin(); it != listening.cend(); ++it) {
        const std::int32_t pid = it.key();
        if (pid < 2 || pid == m_sources.self)
            continue;
        const std::optional<ProcessReading> reading = proc.process(pid);
        if (!reading || reading->kernelThread || !reading->status || reading->status->uid != m_sources.uid || reading->exe.isEmpty())
            continue;
        if (isBundled(reading->exe))
            continue;
        const std::uint64_t startTime = reading->stat.startTime;
        DevServer server;
        server.pid = pid;
        server.startTime = startTime;

        // CPU since this process's previous scan; a reused pid (another start time), a clock
        // that didn't move or a total below the sample's give no share.
        const std::uint64_t ticks = reading->stat.utime + reading->stat.stime;
        if (const auto old = m_cpu.constFind(pid);
            old != m_cpu.cend() && old->startTime == startTime && now > old->at && ticks >= old->ticks) {
            server.cpu = (double(ticks - old->ticks) / ticksPerSecond) / (now - old->at) * 100.0;
        }
        m_cpu.insert(pid, Sample{startTime, now, ticks});

        server.connected = connected.contains(pid);
        if (server.cpu >= 0.5 || server.connected) {
            m_idle.remove(pid);
        } else {
            const auto old = m_idle.constFind(pid);
            if (old == m_idle.cend() || old->startTime != startTime)
                m_idle.insert(pid, Idle{startTime, now});
        }
        if (const auto idle = m_idle.constFind(pid); idle != m_idle.cend())
            server.idleSince = idle->since;

        const QString cwd = readLink(root + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cwd"));
        if (!cwd.isEmpty() && cwd != QLatin1String("/"))
            server.folder = cwd;
        server.ports = it.value();
        std::sort(server.ports.begin(), server.ports.end());
        server.command = plainName(lsofNames.contains(pid) ? lsofNames.value(pid) : reading->stat.comm);
        server.project = server.folder ? plainName(projectName(*server.folder, m_sources.home)) : server.command;

        // Servers often share a parent (a shell, a task runner): each is read once a scan.
        const std::int32_t parent = reading->stat.ppid;
        auto up = parents.find(parent);
        if (up == parents.end()) {
            std::pair<QString, bool> info;
            if (parent > 1) {
                if (const auto r = proc.process(parent))
                    info = {r->stat.comm, r->status && r->status->uid == m_sources.uid};
            }
            up = parents.insert(parent, info);
        }
        const auto &[parentName, parentSameUser] = *up;
        const QByteArray cgroup = readSmallFile(root + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cgroup")).value_or(QByteArray());
        server.service = isService(parent, parentName, parentSameUser, cgroup);
        servers.append(std::move(server));
    }

    // 4. Only the servers of this scan are remembered.
    QSet<std::int32_t> kept;
    for (const DevServer &s : std::as_const(servers))
        kept.insert(s.pid);
    for (auto it = m_cpu.begin(); it != m_cpu.end();)
        it = kept.contains(it.key()) ? std::next(it) : m_cpu.erase(it);
    for (auto it = m_idle.begin(); it != m_idle.end();)
        it = kept.contains(it.key()) ? std::next(it) : m_idle.erase(it);
    m_lastScan = now;

    // 6. By project, then first port (none counts as 0), then pid.
    std::sort(servers.begin(), servers.end(), [](const DevServer &a, const DevServer &b) {
        if (a.project != b.project)
            return a.project < b.project;
        const int pa = a.ports.isEmpty() ? 0 : a.ports.first();
        const int pb = b.ports.isEmpty() ? 0 : b.ports.first();
        if (pa != pb)
            return pa < pb;
        return a.pid < b.pid;
    });
    return servers;
}

QList<DevServer> DevServerWatch::freshScan(const std::function<double()> &clock, std::chrono::milliseconds wait)
{
    const std::optional<double> last = lastScan();
    const double now = clock();
    if (!last || now - *last > 30) {
        (void)scan(now);
        std::this_thread::sleep_for(wait);
    }
    return scan(clock());
}

QList<Container> DevServerWatch::containers() const
{
    const auto docker = dockerPath();
    if (!docker)
        return {};
    // The list first: without containers (or without a daemon) there are no stats to wait for.
    const QString ps = runForOutput(*docker, {QStringLiteral("ps"), QStringLiteral("--format"), QStringLiteral("{{json .}}")}, 5);
    if (ps.trimmed().isEmpty())
        return {};
    const QString stats = runForOutput(
        *docker, {QStringLiteral("stats"), QStringLiteral("--no-stream"), QStringLiteral("--format"), QStringLiteral("{{json .}}")}, 8);
    return parseDockerRows(ps, parseDockerStats(stats));
}

bool DevServerWatch::stopServer(const DevServer &server, bool force) const
{
    if (server.service || server.pid < 2 || server.pid == m_sources.self || server.pid == std::int32_t(::getpid()))
        return false;
    const ProcSource proc(m_sources.proc, QString());
    const std::optional<ProcessReading> now = proc.process(server.pid);
    if (!now || !now->status || now->status->uid != m_sources.uid || now->stat.startTime != server.startTime)
        return false;
    return proc.signalIfSame(server.pid, server.startTime, force ? SIGKILL : SIGTERM);
}

bool DevServerWatch::running(const DevServer &server) const
{
    return processRuns(ProcSource(m_sources.proc, QString()), server.pid, server.startTime);
}

StopResult DevServerWatch::stopServerAndWait(const DevServer &server, bool force, std::chrono::milliseconds wait) const
{
    if (!stopServer(server, force))
        return StopResult::NotSent;
    return waitForEnd(ProcSource(m_sources.proc, QString()), server.pid, server.startTime, wait);
}

bool DevServerWatch::stopContainer(const QString &id) const
{
    if (!isContainerId(id))
        return false;
    const auto docker = dockerPath();
    if (!docker)
        return false;
    const ProgramRun run = runProgram(*docker, {QStringLiteral("stop"), id}, 30);
    return run.exitCode == 0;
}

} // namespace mivel
