// The coding-agent scan: the recognition rules and labels as tables, listening ports against
// lsof, the scan over synthetic /proc trees (trees, sub-agents, servers, CPU shares, a reused
// pid, working and waiting), and real fake agents on PATH found in this machine's /proc.
#include "codingagents/agentwatch.h"

#include "platform/procfs.h"
#include "support/fakeprograms.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel::test {
namespace {

TEST(AgentRecognition, Kinds)
{
    struct Case {
        const char *path;
        QStringList args;
        const char *kind; // nullptr: not an agent
    };
    const auto L = [](std::initializer_list<const char *> list) {
        QStringList out;
        for (const char *a : list)
            out.append(QString::fromUtf8(a));
        return out;
    };
    const Case cases[] = {
        {"/usr/local/bin/claude", L({"claude"}), "Claude Code"},
        {"/home/me/.local/share/claude/versions/2.0.1", L({"2.0.1", "--resume"}), "Claude Code"},
        {"/usr/bin/zsh", L({"claude"}), nullptr},
        {"/usr/bin/node", L({"node", "/usr/lib/node_modules/@anthropic-ai/claude-code/cli.js"}), "Claude Code"},
        {"/usr/bin/node", L({"node", "/opt/claude", "--native-host"}), nullptr},
        {"/usr/bin/node", L({"node", "/x/codex.js"}), "Codex"},
        {"/usr/bin/node", L({"node", "--no-warnings", "/x/gemini.js"}), "Gemini CLI"},
        {"/usr/bin/node", L({"node", "/x/@openai/codex/bin/codex"}), "Codex"},
        {"/usr/bin/node", L({"node", "/x/opencode"}), "opencode"},
        {"/opt/cursor-agent/node", L({"node", "/opt/cursor-agent/index.js"}), "Cursor Agent"},
        {"/usr/bin/node", L({"node", "/opt/cursor-agent/index.js"}), nullptr},
        {"/usr/bin/python3.11", L({"python3", "-m", "aider"}), "Aider"},
        {"/usr/bin/python3.11", L({"python3", "-m", "http.server"}), nullptr},
        {"/usr/bin/python3.11", L({"python3", "-m"}), nullptr},
        {"/usr/bin/python3", L({"python3", "/home/me/.local/bin/aider"}), "Aider"},
        {"/usr/bin/goosed", L({"goosed"}), "Goose"},
        {"/usr/bin/Claude", L({"Claude"}), nullptr},
        {"/usr/bin/sleep", L({"claude"}), "Claude Code"},
        // Runtimes that rewrote their process title.
        {"/usr/bin/node", L({"claude"}), "Claude Code"},
        {"/usr/bin/node", L({"claude --resume          "}), "Claude Code"},
        {"/usr/bin/node", L({"codex"}), "Codex"},
        {"/usr/bin/bun", L({"gemini"}), "Gemini CLI"},
        {"/usr/bin/python3.12", L({"aider --model x"}), "Aider"},
        {"/usr/bin/node", L({"node"}), nullptr},
        {"/usr/bin/node", L({"vite"}), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.args.join(QLatin1Char(' ')).toStdString());
        const auto kind = AgentWatch::agentKind(QString::fromUtf8(c.path), c.args);
        ASSERT_EQ(kind.has_value(), c.kind != nullptr);
        if (c.kind) {
            EXPECT_EQ(*kind, QString::fromUtf8(c.kind));
        }
    }
    EXPECT_TRUE(AgentWatch::isCandidate(QStringLiteral("/usr/bin/NODE")));
    EXPECT_FALSE(AgentWatch::isCandidate(QStringLiteral("/usr/bin/Claude")));
    // Run by this app: the app's own engine. Installed, the app shares its folder with every
    // other program (a terminal, tmux): what they start stays the user's own agent.
    struct Host {
        const char *path;
        const char *host;
        const char *app; // this app's executable
        const char *kind;
    };
    const Host hosts[] = {
        {"/usr/bin/claude", "/usr/bin/mivel", "/usr/bin/mivel", "Mivel"},
        {"/usr/bin/codex", "/opt/mivel/bin/mivel", "/opt/mivel/bin/mivel", "Mivel"},
        {"/usr/bin/gemini", "/usr/bin/mivel", "/usr/bin/mivel", "Gemini CLI"},
        {"/usr/bin/claude", "/usr/bin/tmux", "/usr/bin/mivel", "Claude Code"},
        {"/usr/bin/claude", "/usr/bin/konsole", "/usr/bin/mivel", "Claude Code"},
        {"/usr/bin/claude", "/usr/bin/mivel-old", "/usr/bin/mivel", "Claude Code"},
        {"/usr/bin/claude", "/usr/bin/mivel", "", "Claude Code"},
    };
    for (const Host &h : hosts) {
        SCOPED_TRACE(std::string(h.host) + " " + h.app);
        EXPECT_EQ(AgentWatch::kind(QString::fromUtf8(h.path), {}, QString::fromUtf8(h.host), QString::fromUtf8(h.app)),
                  QString::fromUtf8(h.kind));
    }
}

TEST(AgentRecognition, LabelsAndCommands)
{
    EXPECT_EQ(AgentWatch::lastComponent(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(AgentWatch::lastComponent(QString()), QString());
    EXPECT_EQ(AgentWatch::lastComponent(QStringLiteral("//a//b//")), QStringLiteral("b"));
    EXPECT_EQ(AgentWatch::folderName(QStringLiteral("/home/me"), QStringLiteral("/home/me")), QStringLiteral("~"));
    EXPECT_EQ(AgentWatch::folderName(QStringLiteral("/"), QStringLiteral("/home/me")), QStringLiteral("/"));
    EXPECT_EQ(AgentWatch::folderName(QString(), QStringLiteral("/home/me")), QString());
    EXPECT_EQ(AgentWatch::projectKey(QStringLiteral("/home/me/web.site my_é")), QStringLiteral("-home-me-web-site-my--"));
    EXPECT_EQ(AgentWatch::childLabel(QStringLiteral("/usr/bin/node"), {QStringLiteral("node"), QStringLiteral("--x"), QStringLiteral("/a/vite.js")},
                                     QStringLiteral("node")),
              QStringLiteral("node vite.js"));
    EXPECT_EQ(AgentWatch::childLabel(QString(), {QStringLiteral("x")}, QStringLiteral("npm run")), QStringLiteral("npm run"));
    struct Case {
        QStringList args;
        QString text;
    };
    const Case cases[] = {
        {{QStringLiteral("/bin/zsh"), QStringLiteral("-c"), QStringLiteral("source ~/.snap && eval 'npm test -- --grep '\\''a b'\\''' < /dev/null && pwd")},
         QStringLiteral("npm test -- --grep 'a b'")},
        {{QStringLiteral("/bin/bash"), QStringLiteral("-lc"), QStringLiteral("cargo\nbuild\r\n--release ")}, QStringLiteral("cargo build --release")},
        {{QStringLiteral("/bin/sh"), QStringLiteral("script.sh")}, QStringLiteral("sh script.sh")},
        {{QStringLiteral("/usr/bin/git"), QStringLiteral("status")}, QStringLiteral("git status")},
        {{QString(100, QLatin1Char('x'))}, QString(79, QLatin1Char('x')) + QChar(0x2026)},
        {{QString(80, QLatin1Char('y'))}, QString(80, QLatin1Char('y'))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AgentWatch::commandText(c.args, 80), c.text) << c.args.join(QLatin1Char('|')).toStdString();
}

TEST(AgentPorts, ListeningSocketsAgreeWithLsof)
{
    QTcpServer a, b;
    ASSERT_TRUE(a.listen(QHostAddress::LocalHost, 0));
    ASSERT_TRUE(b.listen(QHostAddress::LocalHostIPv6, 0) || b.listen(QHostAddress::LocalHost, 0));
    const auto ours = AgentWatch::listeningPorts(QStringLiteral("/proc"), {std::int32_t(::getpid())}).value(::getpid());
    QProcess lsof;
    lsof.start(QStringLiteral("lsof"), {QStringLiteral("-nP"), QStringLiteral("-w"), QStringLiteral("-iTCP"), QStringLiteral("-sTCP:LISTEN"),
                                        QStringLiteral("-a"), QStringLiteral("-p"), QString::number(::getpid()), QStringLiteral("-Fpn")});
    ASSERT_TRUE(lsof.waitForFinished(10000));
    QList<int> theirs;
    for (const QByteArray &line : lsof.readAllStandardOutput().split('\n')) {
        if (line.startsWith('n'))
            theirs.append(line.mid(line.lastIndexOf(':') + 1).toInt());
    }
    std::sort(theirs.begin(), theirs.end());
    theirs.erase(std::unique(theirs.begin(), theirs.end()), theirs.end());
    EXPECT_EQ(ours, theirs);
    EXPECT_TRUE(ours.contains(a.serverPort()));
    EXPECT_TRUE(AgentWatch::listeningPorts(QStringLiteral("/proc"), {}).isEmpty());
}

// The kernel's socket diagnostics give what its text tables give: every listening and
// established socket of ours, IPv4 and IPv6, with its inode, local port and state.
TEST(AgentPorts, KernelDiagnosticsAgreeWithTheTables)
{
    QTcpServer v4, v6;
    ASSERT_TRUE(v4.listen(QHostAddress::LocalHost, 0));
    const bool six = v6.listen(QHostAddress::LocalHostIPv6, 0);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, v4.serverPort());
    ASSERT_TRUE(client.waitForConnected(5000));
    ASSERT_TRUE(v4.waitForNewConnection(5000));
    QTcpSocket *accepted = v4.nextPendingConnection();
    ASSERT_NE(accepted, nullptr);

    QHash<std::uint64_t, AgentWatch::TcpSocket> tables;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"})
        if (const auto text = readSmallFile(QString::fromLatin1(table)))
            tables.insert(AgentWatch::parseTcpSockets(*text));
    const auto asked = kernelTcpSockets();
    ASSERT_TRUE(asked.has_value());
    QHash<std::uint64_t, AgentWatch::TcpSocket> diagnostics;
    for (const KernelTcpSocket &k : *asked)
        diagnostics.insert(k.inode, AgentWatch::TcpSocket{k.port, k.listening});

    const auto inode = [](qintptr fd) {
        struct stat st {};
        return ::fstat(int(fd), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
    };
    struct Ours {
        qintptr fd;
        int port;
        bool listening;
    };
    QList<Ours> ours{{v4.socketDescriptor(), v4.serverPort(), true},
                     {client.socketDescriptor(), client.localPort(), false},
                     {accepted->socketDescriptor(), accepted->localPort(), false}};
    if (six)
        ours.append({v6.socketDescriptor(), v6.serverPort(), true});
    for (const Ours &o : ours) {
        const std::uint64_t i = inode(o.fd);
        ASSERT_NE(i, 0U);
        EXPECT_EQ(diagnostics.value(i), (AgentWatch::TcpSocket{o.port, o.listening})) << o.port;
        EXPECT_EQ(tables.value(i), diagnostics.value(i)) << o.port;
    }
    // Every socket of the tables that stayed as it was is in the diagnostics as the tables say.
    int compared = 0;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        const auto found = diagnostics.constFind(it.key());
        if (found != diagnostics.cend()) {
            EXPECT_EQ(*found, it.value());
            ++compared;
        }
    }
    EXPECT_GE(compared, int(ours.size()));
}

TEST(AgentPorts, TcpTableRows)
{
    const QByteArray table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 1 0 100 0 0 10 0\n"
        "   1: 0100007F:1F91 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000        0 4243 1 0 100 0 0 10 0\n"
        "   2: 0100007F:ZZZZ 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4244 1\n"
        "   3: 0100007F:1F92 00000000:0000 0A\n";
    const auto rows = AgentWatch::parseListeningSockets(table);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.value(4242), 8080);
    // The same reader gives the established rows too (the dev servers' connections).
    const auto all = AgentWatch::parseTcpSockets(table + "   4: 0100007F:1F93 0100007F:D432 06 00000000:00000000 00:00000000 00000000  1000        0 4245 1\n");
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.value(4242), (AgentWatch::TcpSocket{8080, true}));
    EXPECT_EQ(all.value(4243), (AgentWatch::TcpSocket{8081, false}));
}

// A synthetic /proc tree with parents, users, argument lists and working folders.
class Tree
{
public:
    Tree() { write(QStringLiteral("stat"), "cpu  0 0 0 0\nbtime 1700000000\n"); }
    [[nodiscard]] QString proc() const { return m_dir.path(); }
    void write(const QString &path, const QByteArray &text) const
    {
        const QString full = m_dir.path() + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }
    // `start` and `cpu` in clock ticks (100 a second here).
    void process(int pid, int ppid, const QString &exe, const QStringList &args, std::uint64_t start, std::uint64_t cpu = 0,
                 const QString &cwd = {}, std::uint32_t uid = ::getuid()) const
    {
        const QString base = QString::number(pid) + QLatin1Char('/');
        const QByteArray comm = QFileInfo(exe).fileName().left(15).toUtf8();
        write(base + QStringLiteral("stat"), QByteArray::number(pid) + " (" + comm + ") S " + QByteArray::number(ppid) +
                                                 " 1 1 0 -1 4194560 0 0 0 0 " + QByteArray::number(cpu) + " 0 0 0 20 0 1 0 " +
                                                 QByteArray::number(start) + " 1000 100 18446744073709551615\n");
        write(base + QStringLiteral("status"), "Name:\t" + comm + "\nUid:\t" + QByteArray::number(uid) + "\t0\t0\t0\nVmSize:\t 1 kB\n");
        write(base + QStringLiteral("cmdline"), args.join(QChar(0)).toUtf8() + QByteArray(1, '\0'));
        const QString dir = m_dir.path() + QLatin1Char('/') + base;
        QFile::remove(dir + QStringLiteral("exe"));
        QFile::link(exe, dir + QStringLiteral("exe"));
        if (!cwd.isEmpty()) {
            QFile::remove(dir + QStringLiteral("cwd"));
            QFile::link(cwd, dir + QStringLiteral("cwd"));
        }
    }
    void remove(int pid) const { QDir(m_dir.path() + QLatin1Char('/') + QString::number(pid)).removeRecursively(); }

private:
    QTemporaryDir m_dir;
};

class Scan : public ::testing::Test
{
protected:
    Scan() : m_source(m_tree.proc(), m_tree.proc() + QStringLiteral("/sys"))
    {
        m_sources.proc = &m_source;
        m_sources.home = m_home.path();
        m_sources.uid = ::getuid();
        m_ticks = double(::sysconf(_SC_CLK_TCK));
    }
    // Seconds since 1970 of a start tick.
    double at(double seconds) const { return 1700000000.0 + seconds; }
    std::uint64_t tick(double seconds) const { return std::uint64_t(seconds * m_ticks); }

    Tree m_tree;
    TempFolder m_home;
    ProcSource m_source;
    AgentWatch::Sources m_sources;
    double m_ticks = 100;
};

TEST_F(Scan, TreesSubAgentsAndServers)
{
    const QString node = QStringLiteral("/usr/bin/node");
    m_tree.process(100, 1, QStringLiteral("/usr/bin/bash"), {QStringLiteral("bash")}, tick(10));
    m_tree.process(200, 100, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude")}, tick(1000), 0, QStringLiteral("/work/site"));
    m_tree.process(210, 200, node, {QStringLiteral("node"), QStringLiteral("/x/mcp-server.js")}, tick(1005));
    m_tree.process(220, 200, QStringLiteral("/usr/bin/bash"), {QStringLiteral("/usr/bin/bash"), QStringLiteral("-c"), QStringLiteral("npm test")}, tick(1500));
    m_tree.process(230, 220, node,
                   {QStringLiteral("node"), QStringLiteral("/x/jest.js"), QStringLiteral("--ci"), QStringLiteral("--reporters=default"),
                    QString(60, QLatin1Char('a')), QStringLiteral("--token"), QStringLiteral("abc")},
                   tick(1501));
    m_tree.process(240, 200, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude"), QStringLiteral("-p")}, tick(1600));
    m_tree.process(300, 1, QStringLiteral("/usr/local/bin/codex"), {QStringLiteral("codex")}, tick(900), 0, m_home.path());
    m_tree.process(400, 1, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude")}, tick(800), 0, {}, ::getuid() + 1);
    AgentScanState state;
    const auto agents = AgentWatch::scan(m_sources, state, at(1700));
    ASSERT_EQ(agents.size(), 2);
    // Oldest first; another user's claude is never seen.
    EXPECT_EQ(agents[0].pid, 300);
    EXPECT_EQ(agents[0].kind, QStringLiteral("Codex"));
    EXPECT_EQ(agents[0].folder, QStringLiteral("~"));
    const AgentProcess &claude = agents[1];
    EXPECT_EQ(claude.kind, QStringLiteral("Claude Code"));
    EXPECT_EQ(claude.folder, QStringLiteral("site"));
    EXPECT_EQ(claude.folderPath, QStringLiteral("/work/site"));
    EXPECT_EQ(claude.started, at(1000));
    QList<std::int32_t> order;
    for (const auto &c : claude.children)
        order.append(c.pid);
    EXPECT_EQ(order, (QList<std::int32_t>{210, 220, 240, 230}));
    // The sub-agent is a child, the MCP server and the process started with the agent servers.
    EXPECT_TRUE(claude.children[0].server);
    EXPECT_EQ(claude.children[0].name, QStringLiteral("node mcp-server.js"));
    EXPECT_FALSE(claude.children[1].server);
    EXPECT_EQ(claude.children[1].command, QStringLiteral("npm test"));
    // The whole command is kept, so a secret past what a view shows is there to be redacted.
    EXPECT_EQ(claude.children[3].command, QStringLiteral("node /x/jest.js --ci --reporters=default ") + QString(60, QLatin1Char('a')) +
                                              QStringLiteral(" --token abc"));
    // A command is running: working even at no CPU.
    EXPECT_TRUE(claude.isWorking());
    EXPECT_FALSE(agents[0].isWorking());
    EXPECT_EQ(agents[0].status.since, at(1700));
}

TEST_F(Scan, ServerRuleBoundaries)
{
    m_tree.process(200, 1, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude")}, tick(0));
    m_tree.process(201, 200, QStringLiteral("/usr/bin/sleep"), {QStringLiteral("sleep"), QStringLiteral("9")}, tick(14));
    m_tree.process(202, 200, QStringLiteral("/usr/bin/sleep"), {QStringLiteral("sleep"), QStringLiteral("8")}, tick(15));
    m_tree.process(203, 200, QStringLiteral("/usr/bin/sleep"), {QStringLiteral("sleep"), QStringLiteral("7")}, tick(20));
    m_tree.process(204, 200, QStringLiteral("/usr/bin/sleep"), {QStringLiteral("Sleep"), QStringLiteral("MCP")}, tick(21));
    AgentScanState state;
    const auto agents = AgentWatch::scan(m_sources, state, at(620));
    ASSERT_EQ(agents.size(), 1);
    QHash<int, bool> server;
    for (const auto &c : agents[0].children)
        server.insert(c.pid, c.server);
    EXPECT_TRUE(server.value(201));  // 14 s after the agent
    EXPECT_TRUE(server.value(202));  // running 605 s
    EXPECT_FALSE(server.value(203)); // running exactly 600 s
    EXPECT_TRUE(server.value(204));  // "MCP" in any case
}

TEST_F(Scan, CpuSharesLoadAndAReusedPid)
{
    m_tree.process(200, 1, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude")}, tick(0), tick(0));
    m_tree.process(201, 200, QStringLiteral("/usr/bin/node"), {QStringLiteral("node"), QStringLiteral("lsp.js")}, tick(1), tick(0));
    AgentScanState state;
    auto agents = AgentWatch::scan(m_sources, state, at(1000));
    ASSERT_EQ(agents.size(), 1);
    EXPECT_EQ(agents[0].cpu, 0);
    EXPECT_FALSE(agents[0].isWorking());
    const double since = agents[0].status.since;
    // 1.5 s later: the agent used 0.3 s, its server child 3 s (two cores).
    m_tree.process(200, 1, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude")}, tick(0), tick(0.3));
    m_tree.process(201, 200, QStringLiteral("/usr/bin/node"), {QStringLiteral("node"), QStringLiteral("lsp.js")}, tick(1), tick(3));
    agents = AgentWatch::scan(m_sources, state, at(1001.5));
    ASSERT_EQ(agents.size(), 1);
    EXPECT_NEAR(agents[0].children[0].cpu, 200, 1e-6);
    EXPECT_NEAR(agents[0].cpu, 220, 1e-6);
    // The agent's own 20 % is load: working.
    EXPECT_TRUE(agents[0].isWorking());
    // The child's pid is now another process: it starts without a share.
    m_tree.process(200, 1, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude")}, tick(0), tick(0.3));
    m_tree.process(201, 200, QStringLiteral("/usr/bin/node"), {QStringLiteral("node"), QStringLiteral("lsp.js")}, tick(10), tick(50));
    agents = AgentWatch::scan(m_sources, state, at(1003));
    ASSERT_EQ(agents.size(), 1);
    EXPECT_EQ(agents[0].children[0].cpu, 0);
    // Idle long enough: waiting since the last scan that found it working.
    agents = AgentWatch::scan(m_sources, state, at(1020));
    agents = AgentWatch::scan(m_sources, state, at(1030));
    ASSERT_EQ(agents.size(), 1);
    EXPECT_FALSE(agents[0].isWorking());
    EXPECT_EQ(agents[0].status.since, at(1003));
    EXPECT_NE(agents[0].status.since, since);
    // An ended agent leaves the state.
    m_tree.remove(200);
    m_tree.remove(201);
    EXPECT_TRUE(AgentWatch::scan(m_sources, state, at(1040)).isEmpty());
    EXPECT_TRUE(state.lastActive.isEmpty());
    EXPECT_TRUE(state.cpu.isEmpty());
}

TEST_F(Scan, AFreshSessionLogMeansWorkingAndAnOldOneDatesTheWait)
{
    const QString folder = QStringLiteral("/work/web.site");
    m_tree.process(200, 1, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude")}, tick(0), 0, folder);
    const QString log = m_home.path() + QStringLiteral("/.claude/projects/-work-web-site/s.jsonl");
    QDir().mkpath(QFileInfo(log).path());
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}\n");
    f.close();
    const double written = double(QFileInfo(log).lastModified().toMSecsSinceEpoch()) / 1000.0;
    AgentScanState state;
    auto agents = AgentWatch::scan(m_sources, state, written + 14.9);
    ASSERT_EQ(agents.size(), 1);
    EXPECT_TRUE(agents[0].isWorking());
    AgentScanState fresh;
    agents = AgentWatch::scan(m_sources, fresh, written + 15);
    ASSERT_EQ(agents.size(), 1);
    EXPECT_FALSE(agents[0].isWorking());
    EXPECT_DOUBLE_EQ(agents[0].status.since, written);
}

// The kernel gives a working folder with every link resolved; a home reached through a link
// (/home -> /var/home) is still "~".
TEST_F(Scan, AHomeReachedThroughALinkIsStillHome)
{
    TempFolder links;
    const QString linked = links.path() + QStringLiteral("/home");
    ASSERT_TRUE(QFile::link(m_home.path(), linked));
    m_sources.home = linked;
    const QString real = QFileInfo(m_home.path()).canonicalFilePath();
    m_tree.process(200, 1, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude")}, tick(0), 0, real);
    m_tree.process(300, 1, QStringLiteral("/usr/local/bin/codex"), {QStringLiteral("codex")}, tick(1), 0, real + QStringLiteral("/site"));
    AgentScanState state;
    const auto agents = AgentWatch::scan(m_sources, state, at(100));
    ASSERT_EQ(agents.size(), 2);
    EXPECT_EQ(agents[0].folder, QStringLiteral("~"));
    EXPECT_EQ(agents[0].folderPath, real);
    EXPECT_EQ(agents[1].folder, QStringLiteral("site"));
}

TEST_F(Scan, AnAgentFarBelowAnotherIsStillTopPast64Ancestors)
{
    m_tree.process(100, 1, QStringLiteral("/usr/local/bin/claude"), {QStringLiteral("claude")}, tick(1));
    int parent = 100;
    for (int i = 0; i < 64; ++i) {
        m_tree.process(1000 + i, parent, QStringLiteral("/usr/bin/sleep"), {QStringLiteral("sleep")}, tick(2));
        parent = 1000 + i;
    }
    m_tree.process(5000, parent, QStringLiteral("/usr/local/bin/codex"), {QStringLiteral("codex")}, tick(3));
    AgentScanState state;
    const auto agents = AgentWatch::scan(m_sources, state, at(100));
    ASSERT_EQ(agents.size(), 2);
    EXPECT_EQ(agents[1].pid, 5000);
}

// ---- real fake agents ----

TEST(RealAgents, FakeClaudeAndCodexAreFoundWithTheirFolders)
{
    FakePrograms fakes;
    // A Claude Code build lives under ".../claude/versions/<version>".
    const QString versions = fakes.folder() + QStringLiteral("/share/claude/versions");
    QDir().mkpath(versions);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), versions + QStringLiteral("/2.0.0")));
    QFile::setPermissions(versions + QStringLiteral("/2.0.0"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fakes.add(QStringLiteral("claude"), "exec '" + versions.toUtf8() + "/2.0.0' 60\n");
    QFile js(fakes.folder() + QStringLiteral("/codex.js"));
    ASSERT_TRUE(js.open(QIODevice::WriteOnly));
    js.write("setTimeout(() => {}, 60000);\n");
    js.close();
    fakes.add(QStringLiteral("codex"), "exec node '" + fakes.folder().toUtf8() + "/codex.js'\n");
    TempFolder project;
    QProcess claude, codex;
    claude.setWorkingDirectory(project.path());
    codex.setWorkingDirectory(project.path());
    claude.start(QStringLiteral("claude"), {});
    codex.start(QStringLiteral("codex"), {});
    ASSERT_TRUE(claude.waitForStarted());
    ASSERT_TRUE(codex.waitForStarted());
    ProcSource proc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    AgentWatch::Sources sources = AgentWatch::systemSources(proc);
    AgentScanState state;
    QList<AgentProcess> found;
    const auto mine = [&] {
        QList<AgentProcess> out;
        for (const AgentProcess &a : AgentWatch::scan(sources, state, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0)) {
            if (a.pid == claude.processId() || a.pid == codex.processId())
                out.append(a);
        }
        return out;
    };
    ASSERT_TRUE(waitUntil([&] {
        found = mine();
        return found.size() == 2;
    }));
    // Started from this program's own folder: this app's own agent runs.
    for (const AgentProcess &a : found)
        EXPECT_EQ(a.kind, QStringLiteral("Mivel"));
    sources.appExecutable = QStringLiteral("/nonexistent");
    found = mine();
    QHash<qint64, AgentProcess> byPid;
    for (const AgentProcess &a : found)
        byPid.insert(a.pid, a);
    EXPECT_EQ(byPid.value(claude.processId()).kind, QStringLiteral("Claude Code"));
    EXPECT_EQ(byPid.value(codex.processId()).kind, QStringLiteral("Codex"));
    EXPECT_EQ(byPid.value(claude.processId()).folderPath, QFileInfo(project.path()).canonicalFilePath());
    claude.kill();
    codex.kill();
    claude.waitForFinished();
    codex.waitForFinished();
    EXPECT_TRUE(mine().isEmpty());
}

// A runtime that renamed itself (Node's process.title) leaves the rest of its argument area zeroed:
// its label is the runtime's name and its command the new title, with nothing trailing.
TEST(RealAgents, AChildThatRenamedItselfIsLabelledByItsRuntime)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        GTEST_SKIP() << "no node";
    FakePrograms fakes;
    const QString versions = fakes.folder() + QStringLiteral("/share/claude/versions");
    QDir().mkpath(versions);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), versions + QStringLiteral("/2.0.0")));
    QFile::setPermissions(versions + QStringLiteral("/2.0.0"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fakes.add(QStringLiteral("claude"), "exec '" + versions.toUtf8() +
                                            "/2.0.0' -c 'node -e \"process.title = \\\"mcp-hub\\\"; setTimeout(() => {}, 60000)\" "
                                            "extra /a/long/path/to/make/room & wait'\n");
    TempFolder project;
    QProcess claude;
    claude.setWorkingDirectory(project.path());
    claude.start(QStringLiteral("claude"), {});
    ASSERT_TRUE(claude.waitForStarted());
    ProcSource proc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    const AgentWatch::Sources sources = AgentWatch::systemSources(proc);
    AgentScanState state;
    AgentProcess::Child child;
    EXPECT_TRUE(waitUntil([&] {
        for (const AgentProcess &a : AgentWatch::scan(sources, state, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0)) {
            if (a.pid == claude.processId() && a.children.size() == 1 && a.children[0].command.startsWith(QLatin1String("mcp-hub"))) {
                child = a.children[0];
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(child.name, QStringLiteral("node"));
    EXPECT_EQ(child.command, QStringLiteral("mcp-hub"));
    EXPECT_TRUE(child.server);
    claude.kill();
    claude.waitForFinished();
    if (child.pid > 1)
        ::kill(pid_t(child.pid), SIGKILL);

    // The argument area as the kernel gives it: inner empty arguments are arguments.
    const auto area = [](const auto &bytes) { return AgentWatch::parseCmdline(QByteArray(bytes, sizeof bytes - 1)); };
    EXPECT_EQ(area("mcp-hub\0\0\0\0"), QStringList{QStringLiteral("mcp-hub")});
    EXPECT_EQ(area("git\0commit\0-m\0\0--quiet\0"),
              (QStringList{QStringLiteral("git"), QStringLiteral("commit"), QStringLiteral("-m"), QString(), QStringLiteral("--quiet")}));
    EXPECT_EQ(area("\0\0"), QStringList());
}

// Stopping signals the agent's own processes only while they are the ones the scan saw.
TEST(RealAgents, StoppingEndsTheAgentAndItsChildButNeverAPidNowAnotherProgramsOwn)
{
    FakePrograms fakes;
    const QString versions = fakes.folder() + QStringLiteral("/share/claude/versions");
    QDir().mkpath(versions);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), versions + QStringLiteral("/2.0.0")));
    QFile::setPermissions(versions + QStringLiteral("/2.0.0"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fakes.add(QStringLiteral("claude"), "exec '" + versions.toUtf8() + "/2.0.0' -c 'sleep 60 & wait'\n");
    TempFolder project;
    QProcess claude;
    claude.setWorkingDirectory(project.path());
    claude.start(QStringLiteral("claude"), {});
    ASSERT_TRUE(claude.waitForStarted());
    ProcSource proc(QStringLiteral("/proc"), QStringLiteral("/sys"));
    const AgentWatch::Sources sources = AgentWatch::systemSources(proc);
    AgentScanState state;
    AgentProcess agent;
    ASSERT_TRUE(waitUntil([&] {
        for (const AgentProcess &a : AgentWatch::scan(sources, state, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0)) {
            if (a.pid == claude.processId() && a.children.size() == 1) {
                agent = a;
                return true;
            }
        }
        return false;
    }));
    const std::int32_t child = agent.children[0].pid;

    // The same pids started at other times: other programs now, left alone.
    AgentProcess reused = agent;
    reused.started += 2;
    reused.children[0].started += 2;
    EXPECT_EQ(AgentWatch::stop(proc, reused), 0);
    EXPECT_FALSE(claude.waitForFinished(300));
    EXPECT_EQ(::kill(pid_t(child), 0), 0);

    // This app itself is never signalled, even when a list names it.
    AgentProcess self;
    self.pid = std::int32_t(::getpid());
    self.started = agent.started;
    EXPECT_EQ(AgentWatch::stop(proc, self), 0);

    EXPECT_EQ(AgentWatch::stop(proc, agent), 2);
    EXPECT_TRUE(claude.waitForFinished(5000));
    EXPECT_TRUE(waitUntil([&] {
        const auto left = proc.process(child);
        return !left || left->stat.state == 'Z';
    }));
}

} // namespace
} // namespace mivel::test
