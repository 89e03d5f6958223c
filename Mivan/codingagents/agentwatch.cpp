#include "codingagents/agentwatch.h"

#include "app/graphemes.h"
#include "platform/procfs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <deque>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {

QList<int> AgentProcess::allPorts() const
{
    QList<int> out = ports;
    for (const Child &child : children)
        out += child.ports;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

const QStringList &AgentWatch::shells()
{
    static const QStringList list{QStringLiteral("sh"),   QStringLiteral("bash"), QStringLiteral("zsh"),  QStringLiteral("dash"),
                                  QStringLiteral("fish"), QStringLiteral("env"),  QStringLiteral("login")};
    return list;
}

const QStringList &AgentWatch::agentNames()
{
    static const QStringList list{QStringLiteral("claude"),   QStringLiteral("codex"),        QStringLiteral("gemini"),
                                  QStringLiteral("aider"),    QStringLiteral("cursor-agent"), QStringLiteral("opencode"),
                                  QStringLiteral("goose"),    QStringLiteral("goosed")};
    return list;
}

QString AgentWatch::ownExecutable()
{
    // As the kernel names it, which is how a host's path is read; an updated program still
    // runs from its old file.
    QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

AgentWatch::Sources AgentWatch::systemSources(const ProcSource &proc)
{
    Sources s;
    s.proc = &proc;
    s.home = QDir::homePath();
    s.appExecutable = ownExecutable();
    s.uid = ::getuid();
    return s;
}

QString AgentWatch::lastComponent(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? text : parts.last();
}

bool AgentWatch::isRuntime(const QString &name)
{
    const QString lower = name.toLower();
    return lower == QLatin1String("node") || lower == QLatin1String("nodejs") || lower == QLatin1String("bun") ||
           lower == QLatin1String("deno") || lower.startsWith(QLatin1String("python"));
}

bool AgentWatch::isCandidate(const QString &path)
{
    const QString base = lastComponent(path);
    return isRuntime(base) || agentNames().contains(base) || path.contains(QLatin1String("/claude/versions/"));
}

std::optional<QString> AgentWatch::agentKind(const QString &path, const QStringList &arguments)
{
    const QString name = lastComponent(path);
    const QString first = arguments.isEmpty() ? QString() : lastComponent(arguments.first());
    const QStringList rest = arguments.mid(1);
    const auto anyContains = [&](QLatin1StringView part) {
        return std::any_of(rest.begin(), rest.end(), [&](const QString &a) { return a.contains(part); });
    };
    if (anyContains(QLatin1StringView("native-host")))
        return std::nullopt;
    if (isRuntime(name)) {
        QString script;
        for (const QString &a : rest) {
            if (!a.startsWith(QLatin1Char('-'))) {
                script = a;
                break;
            }
        }
        const QString s = lastComponent(script);
        // A runtime that rewrote its process title (Node's process.title, setproctitle) shows
        // no script: its title ("claude", "codex --resume") names the agent.
        if (script.isEmpty() && !arguments.isEmpty()) {
            static const QHash<QString, QString> titles{
                {QStringLiteral("claude"), QStringLiteral("Claude Code")}, {QStringLiteral("codex"), QStringLiteral("Codex")},
                {QStringLiteral("gemini"), QStringLiteral("Gemini CLI")},  {QStringLiteral("aider"), QStringLiteral("Aider")},
                {QStringLiteral("cursor-agent"), QStringLiteral("Cursor Agent")}, {QStringLiteral("opencode"), QStringLiteral("opencode")}};
            const QString title = arguments.first().trimmed().section(QLatin1Char(' '), 0, 0);
            if (const auto hit = titles.constFind(lastComponent(title)); hit != titles.cend())
                return *hit;
        }
        if (name.toLower().startsWith(QLatin1String("python"))) {
            if (s == QLatin1String("aider"))
                return QStringLiteral("Aider");
            if (anyContains(QLatin1StringView("aider/main")) || rest.contains(QStringLiteral("aider.main")))
                return QStringLiteral("Aider");
            const qsizetype m = rest.indexOf(QStringLiteral("-m"));
            if (m >= 0 && m + 1 < rest.size())
                return rest[m + 1].startsWith(QLatin1String("aider")) ? std::optional<QString>(QStringLiteral("Aider")) : std::nullopt;
            return std::nullopt;
        }
        if (s == QLatin1String("claude") || anyContains(QLatin1StringView("claude-code")))
            return QStringLiteral("Claude Code");
        if (s == QLatin1String("codex") || s == QLatin1String("codex.js") || anyContains(QLatin1StringView("@openai/codex")))
            return QStringLiteral("Codex");
        if (s == QLatin1String("gemini") || s == QLatin1String("gemini.js") || anyContains(QLatin1StringView("@google/gemini-cli")))
            return QStringLiteral("Gemini CLI");
        if (s == QLatin1String("opencode") || anyContains(QLatin1StringView("opencode-ai")))
            return QStringLiteral("opencode");
        if (s == QLatin1String("cursor-agent") || first == QLatin1String("cursor-agent"))
            return QStringLiteral("Cursor Agent");
        if (path.contains(QLatin1String("/cursor-agent/")) && s == QLatin1String("index.js"))
            return QStringLiteral("Cursor Agent");
        return std::nullopt;
    }
    if (shells().contains(name))
        return std::nullopt;
    static const QHash<QString, QString> native{
        {QStringLiteral("claude"), QStringLiteral("Claude Code")}, {QStringLiteral("codex"), QStringLiteral("Codex")},
        {QStringLiteral("gemini"), QStringLiteral("Gemini CLI")},  {QStringLiteral("aider"), QStringLiteral("Aider")},
        {QStringLiteral("cursor-agent"), QStringLiteral("Cursor Agent")}, {QStringLiteral("opencode"), QStringLiteral("opencode")},
        {QStringLiteral("goose"), QStringLiteral("Goose")},        {QStringLiteral("goosed"), QStringLiteral("Goose")}};
    if (const auto hit = native.constFind(name); hit != native.cend())
        return *hit;
    if (path.contains(QLatin1String("/claude/versions/")) || first == QLatin1String("claude"))
        return QStringLiteral("Claude Code");
    if (first == QLatin1String("cursor-agent"))
        return QStringLiteral("Cursor Agent");
    return std::nullopt;
}

std::optional<QString> AgentWatch::kind(const QString &path, const QStringList &arguments, const std::optional<QString> &host,
                                        const QString &appExecutable)
{
    auto k = agentKind(path, arguments);
    // The program itself, not its folder: installed, the app's folder holds every other
    // program too (/usr/bin: the terminals, tmux).
    if (k && (*k == QLatin1String("Claude Code") || *k == QLatin1String("Codex")) && host && !appExecutable.isEmpty() &&
        *host == appExecutable)
        return QStringLiteral("Mivel");
    return k;
}

QString AgentWatch::childLabel(const QString &path, const QStringList &arguments, const QString &fallback)
{
    const QString name = path.isEmpty() ? fallback : lastComponent(path);
    if (isRuntime(name) && arguments.size() > 1) {
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            if (!arguments[i].startsWith(QLatin1Char('-')))
                return name + QLatin1Char(' ') + lastComponent(arguments[i]);
        }
    }
    return name;
}

QString AgentWatch::commandText(const QStringList &arguments, int limit)
{
    if (arguments.isEmpty())
        return {};
    QString textOut;
    const bool switchC = std::any_of(arguments.begin() + 1, arguments.end(),
                                     [](const QString &a) { return a.startsWith(QLatin1Char('-')) && a.contains(QLatin1Char('c')); });
    if (arguments.size() >= 3 && shells().contains(lastComponent(arguments.first())) && switchC) {
        textOut = arguments.last();
        const QLatin1StringView eval("eval '");
        if (const qsizetype at = textOut.lastIndexOf(eval); at >= 0) {
            QString inner = textOut.mid(at + eval.size());
            qsizetype end = inner.lastIndexOf(QLatin1String("' < /dev/null"));
            if (end < 0)
                end = inner.lastIndexOf(QLatin1String("' \\< /dev/null"));
            if (end < 0)
                end = inner.lastIndexOf(QLatin1Char('\''));
            if (end >= 0)
                inner.truncate(end);
            inner.replace(QLatin1String("'\\''"), QLatin1String("'"));
            textOut = inner;
        }
    } else {
        QStringList parts{lastComponent(arguments.first())};
        parts += arguments.mid(1);
        textOut = parts.join(QLatin1Char(' '));
    }
    QStringList pieces;
    QString piece;
    for (const QChar c : std::as_const(textOut)) {
        const char16_t u = c.unicode();
        if (u == 0x0A || u == 0x0D || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029) {
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    QString line = pieces.join(QLatin1Char(' '));
    const auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype b = 0, e = line.size();
    while (b < e && isSpace(line[b]))
        ++b;
    while (e > b && isSpace(line[e - 1]))
        --e;
    line = line.mid(b, e - b);
    return cutText(line, limit);
}

QString AgentWatch::cutText(const QString &line, int limit)
{
    // Count user-perceived characters.
    GraphemeFinder finder(line);
    int count = 0;
    qsizetype cut = -1;
    while (finder.toNextBoundary() >= 0) {
        ++count;
        if (count == limit - 1)
            cut = finder.position();
        if (count > limit)
            break;
    }
    if (count > limit)
        return line.left(std::max<qsizetype>(cut, 0)) + QChar(0x2026);
    return line;
}

QString AgentWatch::folderName(const QString &path, const QString &home)
{
    if (path.isEmpty())
        return {};
    if (path == home)
        return QStringLiteral("~");
    if (path == QLatin1String("/"))
        return QStringLiteral("/");
    return lastComponent(path);
}

QString AgentWatch::projectKey(const QString &folder)
{
    QString key;
    for (const char32_t c : folder.toUcs4()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        key.append(plain ? QChar(char16_t(c)) : QLatin1Char('-'));
    }
    return key;
}

std::optional<double> AgentWatch::lastSessionWrite(const QString &home, const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QDir dir(home + QStringLiteral("/.claude/projects/") + projectKey(folder));
    if (!dir.exists())
        return std::nullopt;
    std::optional<double> newest;
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (info.suffix() != QLatin1String("jsonl"))
            continue;
        const QDateTime modified = info.lastModified();
        if (!modified.isValid())
            continue;
        const double t = double(modified.toMSecsSinceEpoch()) / 1000.0;
        if (!newest || t > *newest)
            newest = t;
    }
    return newest;
}

QStringList AgentWatch::parseCmdline(const QByteArray &bytes)
{
    QStringList out;
    if (bytes.isEmpty())
        return out;
    // A program that renamed itself (Node's process.title, setproctitle) writes its new title
    // over the start of its argument area and zeroes the rest: the zeroes are no arguments.
    qsizetype end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\0')
        --end;
    if (end == 0)
        return out;
    for (const QByteArray &piece : bytes.left(end).split('\0'))
        out.append(QString::fromUtf8(piece));
    return out;
}

QHash<std::uint64_t, AgentWatch::TcpSocket> AgentWatch::parseTcpSockets(const QByteArray &text)
{
    QHash<std::uint64_t, TcpSocket> out;
    bool header = true;
    for (const QByteArray &line : text.split('\n')) {
        if (header) {
            header = false;
            continue;
        }
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10)
            continue;
        // The kernel's TCP states: 01 established, 0A listen.
        const bool listening = fields[3] == "0A";
        if (!listening && fields[3] != "01")
            continue;
        const QByteArray &local = fields[1];
        const qsizetype colon = local.lastIndexOf(':');
        if (colon < 0)
            continue;
        bool ok = false;
        const uint port = local.mid(colon + 1).toUInt(&ok, 16);
        if (!ok || port == 0 || port > 65535)
            continue;
        const qulonglong inode = fields[9].toULongLong(&ok, 10);
        if (!ok || inode == 0)
            continue;
        out.insert(std::uint64_t(inode), TcpSocket{int(port), listening});
    }
    return out;
}

QHash<std::uint64_t, int> AgentWatch::parseListeningSockets(const QByteArray &text)
{
    QHash<std::uint64_t, int> out;
    const QHash<std::uint64_t, TcpSocket> all = parseTcpSockets(text);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it->listening)
            out.insert(it.key(), it->port);
    }
    return out;
}

namespace {

QString linkTarget(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    char buffer[4096];
    const ssize_t n = ::readlink(encoded.constData(), buffer, sizeof buffer);
    if (n <= 0)
        return {};
    QString target = QString::fromUtf8(buffer, n);
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

} // namespace

QHash<std::int32_t, AgentWatch::SocketUse> AgentWatch::socketUse(const QString &procRoot, const QList<std::int32_t> &pids)
{
    QHash<std::int32_t, SocketUse> out;
    if (pids.isEmpty())
        return out;
    QHash<std::uint64_t, TcpSocket> sockets;
    // This machine's own sockets are asked of the kernel's socket diagnostics: reading the
    // tables makes the kernel walk its whole connection table for each of them (milliseconds
    // on a large machine, however few sockets there are). Another root, or no answer: the tables.
    std::optional<std::vector<KernelTcpSocket>> asked;
    if (procRoot == QLatin1String("/proc"))
        asked = kernelTcpSockets();
    if (asked) {
        sockets.reserve(qsizetype(asked->size()));
        for (const KernelTcpSocket &s : *asked)
            sockets.insert(s.inode, TcpSocket{s.port, s.listening});
    } else {
        for (const char *table : {"/net/tcp", "/net/tcp6"}) {
            if (const auto text = readSmallFile(procRoot + QLatin1String(table)))
                sockets.insert(parseTcpSockets(*text));
        }
    }
    if (sockets.isEmpty())
        return out;
    const QByteArray root = QFile::encodeName(procRoot);
    for (const std::int32_t pid : pids) {
        SocketUse use;
        for (const std::uint64_t inode : socketInodes(root, pid)) {
            const auto hit = sockets.constFind(inode);
            if (hit == sockets.cend())
                continue;
            if (hit->listening) {
                if (!use.listening.contains(hit->port))
                    use.listening.append(hit->port);
            } else {
                ++use.established;
            }
        }
        if (use.listening.isEmpty() && use.established == 0)
            continue;
        std::sort(use.listening.begin(), use.listening.end());
        out.insert(pid, use);
    }
    return out;
}

QHash<std::int32_t, QList<int>> AgentWatch::listeningPorts(const QString &procRoot, const QList<std::int32_t> &pids)
{
    QHash<std::int32_t, QList<int>> out;
    const QHash<std::int32_t, SocketUse> use = socketUse(procRoot, pids);
    for (auto it = use.cbegin(); it != use.cend(); ++it) {
        if (!it->listening.isEmpty())
            out.insert(it.key(), it->listening);
    }
    return out;
}

namespace {

struct Proc {
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    double started = 0;
    double nanos = 0;
    QString name;
    QString exe;
};

} // namespace

std::optional<std::uint64_t> AgentWatch::startTicks(const ProcSource &proc, double started)
{
    static const double ticks = double(::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100);
    const double boot = double(proc.kernelStat().bootTime);
    // The scan's start times are seconds since 1970 made from the kernel's ticks after boot.
    const double t = std::round((started - boot) * ticks);
    if (!std::isfinite(t) || t < 0)
        return std::nullopt;
    return std::uint64_t(t);
}

int AgentWatch::stop(const ProcSource &proc, const AgentProcess &agent, int signal)
{
    QList<std::pair<std::int32_t, double>> targets;
    for (auto child = agent.children.crbegin(); child != agent.children.crend(); ++child)
        targets.append({child->pid, child->started});
    targets.append({agent.pid, agent.started});
    int sent = 0;
    for (const auto &[pid, started] : std::as_const(targets)) {
        const std::optional<std::uint64_t> at = startTicks(proc, started);
        if (at && proc.signalIfSame(pid, *at, signal))
            ++sent;
    }
    return sent;
}

QList<AgentProcess> AgentWatch::scan(const Sources &sources, AgentScanState &state, double now)
{
    const ProcSource &proc = *sources.proc;
    const QString root = proc.procRoot();
    static const double ticks = double(::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100);
    const double boot = double(proc.kernelStat().bootTime);

    // 1. The user's processes and who started whom.
    QHash<std::int32_t, Proc> table;
    QHash<std::int32_t, QList<std::int32_t>> children;
    for (const ProcessReading &r : proc.processes()) {
        if (r.kernelThread || !r.status || r.status->uid != sources.uid)
            continue;
        Proc p;
        p.pid = r.pid;
        p.ppid = r.stat.ppid;
        p.started = boot + double(r.stat.startTime) / ticks;
        p.nanos = double(r.stat.utime + r.stat.stime) * 1e9 / ticks;
        p.name = r.stat.comm;
        p.exe = r.exe;
        table.insert(p.pid, p);
    }
    for (const Proc &p : std::as_const(table))
        children[p.ppid].append(p.pid);
    QHash<std::int32_t, QStringList> argsCache;
    const auto argumentsOf = [&](std::int32_t pid) -> const QStringList & {
        auto it = argsCache.find(pid);
        if (it == argsCache.end())
            it = argsCache.insert(pid, parseCmdline(readSmallFile(root + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cmdline")).value_or(QByteArray())));
        return *it;
    };

    // 2. Recognition.
    QHash<std::int32_t, QString> agents;
    for (const Proc &p : std::as_const(table)) {
        if (p.exe.isEmpty() || !isCandidate(p.exe))
            continue;
        const QStringList &args = argumentsOf(p.pid);
        // The program that started it, looking through shell wrappers (at most four).
        std::optional<QString> host;
        std::int32_t up = p.ppid;
        for (int hop = 0; hop < 4 && up > 1; ++hop) {
            const auto parent = table.constFind(up);
            const QString path = parent != table.cend() ? parent->exe : linkTarget(root + QLatin1Char('/') + QString::number(up) + QStringLiteral("/exe"));
            if (path.isEmpty())
                break;
            if (!shells().contains(lastComponent(path))) {
                host = path;
                break;
            }
            if (parent == table.cend())
                break;
            up = parent->ppid;
        }
        if (auto k = kind(p.exe, args, host, sources.appExecutable))
            agents.insert(p.pid, *k);
    }

    // 3. Top agents: no ancestor is an agent.
    const auto isTop = [&](std::int32_t pid) {
        auto it = table.constFind(pid);
        if (it == table.cend())
            return true;
        std::int32_t parent = it->ppid;
        for (int i = 0; i < 64; ++i) {
            if (parent < 2)
                return true;
            if (agents.contains(parent))
                return false;
            const auto up = table.constFind(parent);
            if (up == table.cend())
                return true;
            parent = up->ppid;
        }
        return true;
    };
    QList<std::int32_t> tops;
    for (auto it = agents.cbegin(); it != agents.cend(); ++it) {
        if (isTop(it.key()))
            tops.append(it.key());
    }
    std::sort(tops.begin(), tops.end());

    // 4–5. The interval and each agent's tree, breadth first.
    const double dt = state.lastScan ? now - *state.lastScan : 0;
    QHash<std::int32_t, QList<std::int32_t>> trees;
    QList<std::int32_t> covered;
    for (const std::int32_t top : tops) {
        QList<std::int32_t> tree;
        QList<std::int32_t> direct = children.value(top);
        std::sort(direct.begin(), direct.end());
        std::deque<std::int32_t> queue(direct.begin(), direct.end());
        QSet<std::int32_t> visited{top};
        while (!queue.empty()) {
            const std::int32_t pid = queue.front();
            queue.pop_front();
            if (visited.contains(pid))
                continue;
            visited.insert(pid);
            tree.append(pid);
            QList<std::int32_t> next = children.value(pid);
            std::sort(next.begin(), next.end());
            queue.insert(queue.end(), next.begin(), next.end());
        }
        trees.insert(top, tree);
        covered.append(top);
        covered += tree;
    }

    // 6. CPU shares since the last scan; a reused pid (another start time) has none.
    QHash<std::int32_t, AgentScanState::CPUTime> readings;
    QHash<std::int32_t, double> shares;
    for (const std::int32_t pid : std::as_const(covered)) {
        const auto it = table.constFind(pid);
        if (it == table.cend())
            continue;
        const AgentScanState::CPUTime reading{it->started, it->nanos};
        readings.insert(pid, reading);
        const auto old = state.cpu.constFind(pid);
        if (dt > 0 && old != state.cpu.cend() && old->started == reading.started)
            shares.insert(pid, std::max(0.0, ((reading.nanos - old->nanos) / 1e9) / dt));
    }

    // 7. Ports, one pass for every pid of the trees.
    const QHash<std::int32_t, QList<int>> ports = listeningPorts(root, covered);

    // 8. Each agent. The kernel's working folders have every link resolved, so the home folder
    // is compared resolved too.
    QString home = QFileInfo(sources.home).canonicalFilePath();
    if (home.isEmpty())
        home = sources.home;
    QList<AgentProcess> out;
    for (const std::int32_t top : std::as_const(tops)) {
        const auto self = table.constFind(top);
        if (self == table.cend())
            continue;
        AgentProcess agent;
        agent.pid = top;
        agent.kind = agents.value(top);
        agent.executable = self->exe;
        agent.started = self->started;
        agent.folderPath = linkTarget(root + QLatin1Char('/') + QString::number(top) + QStringLiteral("/cwd"));
        agent.folder = folderName(agent.folderPath, home);
        agent.ports = ports.value(top);
        double total = shares.value(top);
        double busy = shares.value(top);
        bool runningCommand = false;
        for (const std::int32_t pid : trees.value(top)) {
            const auto c = table.constFind(pid);
            if (c == table.cend())
                continue;
            AgentProcess::Child child;
            child.pid = pid;
            child.parent = c->ppid;
            child.started = c->started;
            QStringList args = argumentsOf(pid);
            child.name = childLabel(c->exe, args, c->name);
            if (args.isEmpty())
                args = QStringList{child.name};
            child.command = commandText(args, AgentProcess::Child::kCommandLimit);
            child.ports = ports.value(pid);
            if (!child.ports.isEmpty())
                child.server = true;
            else if (child.command.toLower().contains(QLatin1String("mcp")))
                child.server = true;
            else if (std::abs(child.started - agent.started) < 15)
                child.server = true;
            else
                child.server = now - child.started > 600;
            child.cpu = shares.value(pid) * 100;
            total += shares.value(pid);
            if (!child.server) {
                busy += shares.value(pid);
                runningCommand = true;
            }
            agent.children.append(child);
        }
        agent.cpu = total * 100;
        QList<AgentScanState::Slice> slices;
        for (const AgentScanState::Slice &slice : state.load.value(top)) {
            if (now - slice.time < 10.5)
                slices.append(slice);
        }
        if (dt > 0)
            slices.append({now, dt, busy * dt});
        state.load.insert(top, slices);
        double seconds = 0, busySeconds = 0;
        for (const AgentScanState::Slice &slice : std::as_const(slices)) {
            seconds += slice.seconds;
            busySeconds += slice.busy;
        }
        const bool active = seconds > 0 && busySeconds / seconds >= 0.03;
        std::optional<double> written;
        if (agent.kind == QLatin1String("Claude Code") || agent.kind == QLatin1String("Mivel"))
            written = lastSessionWrite(sources.home, agent.folderPath);
        if (active || runningCommand || (written && now - *written < 15)) {
            state.lastActive.insert(top, now);
            agent.status = {true, 0};
        } else {
            if (!state.lastActive.contains(top))
                state.lastActive.insert(top, written ? std::min(std::max(agent.started, *written), now) : now);
            agent.status = {false, state.lastActive.value(top)};
        }
        out.append(agent);
    }

    // 9. What the next scan needs.
    const QSet<std::int32_t> alive(tops.begin(), tops.end());
    for (auto it = state.load.begin(); it != state.load.end();)
        it = alive.contains(it.key()) ? std::next(it) : state.load.erase(it);
    for (auto it = state.lastActive.begin(); it != state.lastActive.end();)
        it = alive.contains(it.key()) ? std::next(it) : state.lastActive.erase(it);
    state.cpu = readings;
    state.lastScan = now;

    // 10. Oldest first.
    std::stable_sort(out.begin(), out.end(), [](const AgentProcess &a, const AgentProcess &b) { return a.started < b.started; });
    return out;
}

} // namespace mivel
