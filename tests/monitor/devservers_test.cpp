// The development-server watcher: lsof's field output and docker's documented "{{json .}}" rows
// as tables; the scan over synthetic /proc trees (CPU, idle, a reused pid, other users, bundles,
// services, the lsof fallback); and real servers: `python3 -m http.server` in a git repository
// and in "/", with `ss -Htlnp` and lsof as the oracles of their ports, one run as nobody (never
// listed, never signalled), a connected client, and stopping one. docker is a fake program on
// an injected folder that records its arguments.
#include "monitor/devservers.h"
#include "support/devserver.h"

#include "platform/procfs.h"
#include "proctree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

using namespace mivel;
using mivel::test::ProcTree;

// ---- lsof -F pcn --------------------------------------------------------------------------

TEST(LsofFields, RecordsAndPorts)
{
    struct Case {
        const char *text;
        QList<LsofSocket> records;
    };
    const Case cases[] = {
        {"p100\ncnode\nf21\nn*:3000\n", {{100, QStringLiteral("node"), 3000}}},
        {"p7\ncvite\nn[::1]:5173\n", {{7, QStringLiteral("vite"), 5173}}},
        {"p7\ncnode\nn127.0.0.1:3000->127.0.0.1:51234\n", {{7, QStringLiteral("node"), 3000}}},
        {"p7\ncx\nn*:*\n", {{7, QStringLiteral("x"), std::nullopt}}},
        // An "n" line before any "p", or after an invalid one, gives nothing.
        {"n*:80\np9\ncy\nn*:81\npzz\nn*:82\n", {{9, QStringLiteral("y"), 81}}},
        {"p99999999999\nn*:80\n", {}},
        // Two pids, the command carried per pid; a port past 65535 is no port.
        {"p1\nca\nn*:1\np2\ncb\nn*:70000\n", {{1, QStringLiteral("a"), 1}, {2, QStringLiteral("b"), std::nullopt}}},
        // A control character in the command is taken out.
        {"p3\ncevil\x1b[31m\nn*:9\n", {{3, QStringLiteral("evil[31m"), 9}}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseLsofFields(QString::fromUtf8(c.text)), c.records) << c.text;
}

// ---- docker's rows ---------------------------------------------------------------------------

namespace {

// docker ps and docker stats with --format '{{json .}}', as docker's documentation shows them.
const char *kPs =
    R"({"Command":"\"docker-entrypoint.s…\"","CreatedAt":"2024-05-01 10:00:00 +0200 CEST","ID":"4c01db0b339c","Image":"postgres:16","Labels":"","LocalVolumes":"1","Mounts":"pgdata","Names":"db","Networks":"bridge","Ports":"0.0.0.0:5432->5432/tcp","RunningFor":"2 hours ago","Size":"0B","State":"running","Status":"Up 2 hours"})"
    "\n"
    R"({"ID":"a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d4e5f6abcd","Image":"redis","Ports":"","Status":"Up 5 minutes"})"
    "\n"
    "not json\n"
    R"({"ID":"1234","Names":"short"})"
    "\n"
    R"({"ID":"abcdef012345","Names":7})"
    "\n"
    R"({"ID":"abcdef0123zz","Names":"nothex"})"
    "\n"
    R"({"ID":"fedcba987654","Names":"x\u001b[2Jy","Image":"busybox"})"
    "\n";
const char *kStats =
    R"({"BlockIO":"0B / 0B","CPUPerc":"12.34%","Container":"4c01db0b339c","ID":"4c01db0b339c","MemPerc":"1.52%","MemUsage":"120MiB / 7.6GiB","Name":"db","NetIO":"1kB / 0B","PIDs":"6"})"
    "\n"
    R"({"ID":"4c01db0b339c","CPUPerc":"99%","MemUsage":"1GiB / 2GiB"})"
    "\n"
    R"({"ID":"a1b2c3d4e5f6","CPUPerc":"--","MemUsage":"--"})"
    "\n"
    "{broken\n";

} // namespace

TEST(DockerRows, DocumentedRowsBecomeContainers)
{
    const QList<Container> got = parseDockerRows(QString::fromUtf8(kPs), parseDockerStats(QString::fromUtf8(kStats)));
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], (Container{QStringLiteral("4c01db0b339c"), QStringLiteral("db"), QStringLiteral("postgres:16"), 12.34,
                                 QStringLiteral("120MiB"), QStringLiteral("0.0.0.0:5432->5432/tcp"), QStringLiteral("Up 2 hours")}));
    // The long id matches the short stats id; a dash-only value reads 0; no Names: the id.
    EXPECT_EQ(got[1].name, got[1].id);
    EXPECT_EQ(got[1].cpu, 0.0);
    EXPECT_EQ(got[1].memory, QStringLiteral("--"));
    // No stats row: 0 and no memory; control characters gone.
    EXPECT_EQ(got[2].name, QStringLiteral("x[2Jy"));
    EXPECT_EQ(got[2].cpu, 0.0);
    EXPECT_TRUE(got[2].memory.isEmpty());
}

TEST(DockerRows, PercentsAndIds)
{
    const std::pair<const char *, double> percents[] = {{"12.34%", 12.34}, {"0.00%", 0}, {"--", 0}, {"", 0}, {"12%%", 12},
                                                        {"1e999%", 0},     {"nan%", 0},  {"3 %", 0}, {" 3%", 0}, {"150.5%", 150.5}};
    for (const auto &[text, value] : percents)
        EXPECT_EQ(dockerPercent(QString::fromUtf8(text)), value) << text;
    EXPECT_TRUE(isContainerId(QStringLiteral("4c01db0b339c")));
    EXPECT_TRUE(isContainerId(QString(64, QLatin1Char('a'))));
    EXPECT_FALSE(isContainerId(QString(11, QLatin1Char('a'))));
    EXPECT_FALSE(isContainerId(QString(65, QLatin1Char('a'))));
    EXPECT_FALSE(isContainerId(QStringLiteral("4c01db0b339c; rm -rf ~")));
    EXPECT_FALSE(isContainerId(QStringLiteral("--help-12345")));
}

// ---- helpers -------------------------------------------------------------------------------------

TEST(DevServerHelpers, ProjectNames)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/site/.git"));
    QDir().mkpath(home + QStringLiteral("/site/web/src"));
    QDir().mkpath(home + QStringLiteral("/loose/deep"));
    QDir().mkpath(home + QStringLiteral("/.git")); // the home folder itself is never a project
    QDir().mkpath(dir.path() + QStringLiteral("/srv/app"));
    EXPECT_EQ(DevServerWatch::projectName(home + QStringLiteral("/site/web/src"), home), QStringLiteral("site"));
    EXPECT_EQ(DevServerWatch::projectName(home + QStringLiteral("/site"), home), QStringLiteral("site"));
    EXPECT_EQ(DevServerWatch::projectName(home + QStringLiteral("/loose/deep"), home), QStringLiteral("deep"));
    EXPECT_EQ(DevServerWatch::projectName(dir.path() + QStringLiteral("/srv/app/"), home), QStringLiteral("app"));
    // No home folder: the walk ends at "/".
    EXPECT_EQ(DevServerWatch::projectName(dir.path() + QStringLiteral("/srv/app"), QString()), QStringLiteral("app"));
}

TEST(DevServerHelpers, ServicesAndBundles)
{
    struct Case {
        std::int32_t parent;
        const char *parentName;
        bool sameUser;
        const char *cgroup;
        bool service;
    };
    const Case cases[] = {
        // Without a unified cgroup line the parent is all there is.
        {1, "", false, "", true},
        {812, "systemd", true, "", true},
        {812, "systemd", false, "", false}, // another user's systemd is no parent of ours
        // Left by a shell that ended (nohup): handed to pid 1 or the user's systemd, still in
        // the terminal's or the session's scope, so a dev server.
        {1, "", false, "0::/user.slice/user-1000.slice/session-2.scope\n", false},
        {812, "systemd", true, "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Terminal-42.scope\n", false},
        {1, "", false, "0::/system.slice/nginx.service\n", true},
        {900, "bash", true, "0::/user.slice/user-1000.slice/user@1000.service/app.slice/vite-dev.service\n", true},
        {900, "bash", true, "0::/user.slice/user-1000.slice/user@1000.service/app.slice/run-u42.service\n", true},
        {900, "bash", true, "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.kde.konsole@0a1b.service\n", false},
        {900, "bash", true, "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Terminal-42.scope\n", false},
        {900, "bash", true, "0::/user.slice/user-1000.slice/session-2.scope\n", false},
        {900, "bash", true, "0::/\n", false},
        {900, "zsh", true, "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DevServerWatch::isService(c.parent, QString::fromUtf8(c.parentName), c.sameUser, c.cgroup), c.service) << c.cgroup;
    EXPECT_TRUE(DevServerWatch::isBundled(QStringLiteral("/tmp/.mount_EditorXy12/usr/bin/editor")));
    EXPECT_TRUE(DevServerWatch::isBundled(QStringLiteral("/app/bin/code")));
    EXPECT_TRUE(DevServerWatch::isBundled(QStringLiteral("/snap/node/123/bin/node")));
    EXPECT_FALSE(DevServerWatch::isBundled(QStringLiteral("/usr/bin/python3.11")));
    EXPECT_FALSE(DevServerWatch::isBundled(QStringLiteral("/home/me/application/node")));
}

// ---- the scan over synthetic trees ---------------------------------------------------------------

namespace {

const QByteArray kTcpHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

QByteArray tcpRow(int port, const char *state, std::uint64_t inode)
{
    return "   0: 00000000:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0') + " 00000000:0000 " + state +
           " 00000000:00000000 00:00000000 00000000  1000        0 " + QByteArray::number(inode) + " 1 0 100 0 0 10 0\n";
}

class Synthetic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree.write(QStringLiteral("proc/stat"), "cpu  0 0 0 0\nbtime 1700000000\n");
        QDir().mkpath(home.path() + QStringLiteral("/site/.git"));
    }
    // One process with its sockets, working folder and parent.
    void process(int pid, const QString &comm, std::uint64_t ticks, std::uint64_t start, const QList<std::uint64_t> &inodes,
                 int parent = 500, std::uint32_t uid = ::getuid(), const QString &exe = QStringLiteral("/usr/bin/node"),
                 const QString &cwd = {}) const
    {
        tree.remove(pid);
        const QString base = QStringLiteral("proc/%1/").arg(pid);
        tree.write(base + QStringLiteral("stat"), QByteArray::number(pid) + " (" + comm.toUtf8() + ") S " + QByteArray::number(parent) +
                                                      " 1 1 0 -1 4194560 0 0 0 0 " + QByteArray::number(ticks) + " 0 0 0 20 0 1 0 " +
                                                      QByteArray::number(start) + " 1000 100 0\n");
        const QByteArray id = QByteArray::number(uid);
        tree.write(base + QStringLiteral("status"), "Name:\tx\nUid:\t" + id + "\t" + id + "\t" + id + "\t" + id + "\nVmSize:\t 1 kB\n");
        tree.write(base + QStringLiteral("cgroup"), "0::/user.slice/user-1000.slice/session-2.scope\n");
        const QString dir = tree.proc() + QLatin1Char('/') + QString::number(pid);
        QFile::link(exe, dir + QStringLiteral("/exe"));
        QFile::link(cwd.isEmpty() ? home.path() + QStringLiteral("/site") : cwd, dir + QStringLiteral("/cwd"));
        QDir().mkpath(dir + QStringLiteral("/fd"));
        int fd = 3;
        for (const std::uint64_t inode : inodes)
            QFile::link(QStringLiteral("socket:[%1]").arg(inode), dir + QStringLiteral("/fd/%1").arg(fd++));
    }
    DevServerWatch watch() const
    {
        DevServerWatch::Sources s;
        s.proc = tree.proc();
        s.home = home.path();
        s.uid = ::getuid();
        s.self = 1;
        s.log = [this](const QString &line) { logged->append(line); };
        return DevServerWatch(s);
    }
    ProcTree tree;
    QTemporaryDir home;
    std::shared_ptr<QStringList> logged = std::make_shared<QStringList>();
};

} // namespace

TEST_F(Synthetic, CpuIdleAndAReusedPid)
{
    // 100: listens on 3000 over IPv4 and IPv6; 101 listens and holds a connection; 102 is
    // another user's; 103 a bundled program; 104 kept by systemd (a user service unit).
    tree.write(QStringLiteral("proc/net/tcp"), kTcpHeader + tcpRow(3000, "0A", 11) + tcpRow(8080, "0A", 21) + tcpRow(8080, "01", 22) +
                                                   tcpRow(9000, "0A", 31) + tcpRow(9100, "0A", 41) + tcpRow(9200, "0A", 51) +
                                                   tcpRow(5555, "06", 61));
    tree.write(QStringLiteral("proc/net/tcp6"), kTcpHeader + tcpRow(3000, "0A", 12));
    process(100, QStringLiteral("node"), 1000, 5000, {11, 12, 61});
    process(101, QStringLiteral("python3"), 0, 5001, {21, 22}, 500, ::getuid(), QStringLiteral("/usr/bin/python3"),
            home.path() + QStringLiteral("/other"));
    process(102, QStringLiteral("nginx"), 0, 5002, {31}, 500, ::getuid() + 1);
    process(103, QStringLiteral("editor"), 0, 5003, {41}, 500, ::getuid(), QStringLiteral("/tmp/.mount_Ed12/editor"));
    process(104, QStringLiteral("vite"), 0, 5004, {51}, 1);
    tree.write(QStringLiteral("proc/104/cgroup"), "0::/user.slice/user-1000.slice/user@1000.service/app.slice/vite.service\n");
    process(500, QStringLiteral("bash"), 0, 4000, {});
    DevServerWatch w = watch();

    QList<DevServer> first = w.scan(1000);
    ASSERT_EQ(first.size(), 3);
    // By project: "other" (the folder's own name), then "site" twice by port.
    EXPECT_EQ(first[0].pid, 101);
    EXPECT_EQ(first[0].project, QStringLiteral("other"));
    EXPECT_TRUE(first[0].connected);
    EXPECT_FALSE(first[0].idleSince);
    EXPECT_EQ(first[1].pid, 100);
    EXPECT_EQ(first[1].ports, QList<int>{3000});
    EXPECT_EQ(first[1].project, QStringLiteral("site"));
    EXPECT_EQ(first[1].cpu, 0.0);
    EXPECT_EQ(first[1].idleSince, 1000.0);
    EXPECT_FALSE(first[1].service);
    EXPECT_EQ(first[2].pid, 104);
    EXPECT_TRUE(first[2].service);
    EXPECT_EQ(w.lastScan(), 1000.0);

    // 100 used 2 s of CPU over 4 s: 50 %, active; then idle again with a new start.
    process(100, QStringLiteral("node"), 1000 + 2 * std::uint64_t(::sysconf(_SC_CLK_TCK)), 5000, {11, 12});
    QList<DevServer> second = w.scan(1004);
    EXPECT_NEAR(second[1].cpu, 50.0, 1e-9);
    EXPECT_FALSE(second[1].idleSince);
    EXPECT_EQ(w.scan(1010)[1].idleSince, 1010.0);
    EXPECT_EQ(w.scan(1020)[1].idleSince, 1010.0);

    // A reused pid with fewer ticks: no share (never a wrapped figure), its idle time afresh.
    process(100, QStringLiteral("node"), 5, 9000, {11});
    const QList<DevServer> reused = w.scan(1030);
    EXPECT_EQ(reused[1].cpu, 0.0);
    EXPECT_EQ(reused[1].idleSince, 1030.0);
    // The same clock reading twice: no share.
    EXPECT_EQ(w.scan(1030)[1].cpu, 0.0);

    // A process that stops listening leaves and is forgotten: back later, it starts afresh.
    process(100, QStringLiteral("node"), 5, 9000, {});
    EXPECT_EQ(w.scan(1040).size(), 2);
    process(100, QStringLiteral("node"), 5, 9000, {11});
    EXPECT_EQ(w.scan(1050)[1].idleSince, 1050.0);
}

TEST_F(Synthetic, WithoutTheTablesLsofIsAskedAndItsAbsenceSaidOnce)
{
    QTemporaryDir bin;
    QFile script(bin.path() + QStringLiteral("/lsof"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ncase \"$*\" in *LISTEN*) printf 'p100\\ncnode\\nf3\\nn*:3000\\nf4\\nn[::]:3000\\nf5\\nn*:*\\n' ;;"
                 " *) printf 'p100\\ncnode\\nn127.0.0.1:3000->127.0.0.1:4000\\n' ;; esac\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    process(100, QStringLiteral("node"), 0, 5000, {});
    process(500, QStringLiteral("bash"), 0, 4000, {});

    DevServerWatch::Sources s;
    s.proc = tree.proc();
    s.home = home.path();
    s.uid = ::getuid();
    s.path = {QStringLiteral("relative"), bin.path()};
    DevServerWatch w(s);
    const QList<DevServer> found = w.scan(100);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].ports, QList<int>{3000});
    EXPECT_TRUE(found[0].connected);
    EXPECT_EQ(found[0].command, QStringLiteral("node"));

    DevServerWatch lost = watch();
    EXPECT_TRUE(lost.scan(100).isEmpty());
    EXPECT_TRUE(lost.scan(101).isEmpty());
    EXPECT_EQ(logged->size(), 1);
}

// ---- docker through a fake program -----------------------------------------------------------------

namespace {

class FakeDocker
{
public:
    FakeDocker()
    {
        QFile ps(m_dir.path() + QStringLiteral("/ps.txt"));
        ps.open(QIODevice::WriteOnly);
        ps.write(kPs);
        ps.close();
        QFile stats(m_dir.path() + QStringLiteral("/stats.txt"));
        stats.open(QIODevice::WriteOnly);
        stats.write(kStats);
        stats.close();
        QFile script(m_dir.path() + QStringLiteral("/docker"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nd=$(dirname \"$0\")\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$d/args.txt\"\necho --- >> \"$d/args.txt\"\n"
                     "case \"$1\" in ps) cat \"$d/ps.txt\" ;; stats) cat \"$d/stats.txt\" ;; stop) echo \"$2\"; exit $(cat \"$d/stopexit\" 2>/dev/null || echo 0) ;; esac\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    [[nodiscard]] QString folder() const { return m_dir.path(); }
    [[nodiscard]] QStringList calls() const
    {
        QFile f(m_dir.path() + QStringLiteral("/args.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("---\n"), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(DevServerDocker, ListsAndStopsThroughTheProgramFound)
{
    FakeDocker docker;
    QStringList logged;
    DevServerWatch::Sources s;
    s.dockerFirst = {QStringLiteral("/nonexistent"), docker.folder()};
    s.path = {};
    s.log = [&logged](const QString &line) { logged.append(line); };
    DevServerWatch w(s);
    EXPECT_EQ(w.dockerPath(), docker.folder() + QStringLiteral("/docker"));
    const QList<Container> list = w.containers();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].memory, QStringLiteral("120MiB"));
    EXPECT_TRUE(w.stopContainer(list[0].id));
    // An id that isn't 12 to 64 hex digits never reaches docker.
    EXPECT_FALSE(w.stopContainer(QStringLiteral("4c01db0b339c --time=0")));
    EXPECT_FALSE(w.stopContainer(QStringLiteral("-f")));
    const QStringList calls = docker.calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0], QStringLiteral("ps\n--format\n{{json .}}\n"));
    EXPECT_EQ(calls[1], QStringLiteral("stats\n--no-stream\n--format\n{{json .}}\n"));
    EXPECT_EQ(calls[2], QStringLiteral("stop\n4c01db0b339c\n"));
    EXPECT_TRUE(logged.isEmpty());
    // Docker ran but didn't stop it (its daemon refused, the container was gone): not stopped.
    QFile refuse(docker.folder() + QStringLiteral("/stopexit"));
    ASSERT_TRUE(refuse.open(QIODevice::WriteOnly));
    refuse.write("1\n");
    refuse.close();
    EXPECT_FALSE(w.stopContainer(list[0].id));

    DevServerWatch::Sources none;
    none.dockerFirst = {};
    none.path = {docker.folder() + QStringLiteral("/missing")};
    none.log = [&logged](const QString &line) { logged.append(line); };
    DevServerWatch without(none);
    EXPECT_TRUE(without.containers().isEmpty());
    EXPECT_FALSE(without.stopContainer(list[0].id));
    EXPECT_TRUE(without.containers().isEmpty());
    EXPECT_EQ(logged.size(), 1);
}

// ---- real servers --------------------------------------------------------------------------------------

namespace {

// `python3 -m http.server` on a free port of 127.0.0.1, in `folder`, optionally run by `runAs`.
class HttpServer
{
public:
    HttpServer(const QString &folder, const QStringList &runAs = {})
    {
        QStringList args = runAs;
        args << QStringLiteral("/usr/bin/python3") << QStringLiteral("-u") << QStringLiteral("-m") << QStringLiteral("http.server")
             << QStringLiteral("0") << QStringLiteral("--bind") << QStringLiteral("127.0.0.1");
        m_process.setWorkingDirectory(folder);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = args.takeFirst();
        m_process.start(program, args);
        const QRegularExpression serving(QStringLiteral("port (\\d+)"));
        QByteArray seen;
        for (int i = 0; i < 100 && port == 0; ++i) {
            m_process.waitForReadyRead(100);
            seen += m_process.readAll();
            if (const auto m = serving.match(QString::fromUtf8(seen)); m.hasMatch())
                port = m.captured(1).toInt();
        }
    }
    ~HttpServer()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    [[nodiscard]] std::int32_t pid() const { return std::int32_t(m_process.processId()); }
    QProcess m_process;
    int port = 0;
};

DevServerWatch::Sources realSources(const QString &home)
{
    DevServerWatch::Sources s = DevServerWatch::systemSources();
    s.home = home;
    return s;
}

const DevServer *find(const QList<DevServer> &servers, std::int32_t pid)
{
    for (const DevServer &s : servers)
        if (s.pid == pid)
            return &s;
    return nullptr;
}

// The listening ports of `pid` as `ss -Htlnp` reports them.
QList<int> ssPorts(std::int32_t pid)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-Htlnp")});
    ss.waitForFinished(5000);
    QList<int> out;
    for (const QString &line : QString::fromUtf8(ss.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.contains(QStringLiteral("pid=%1,").arg(pid)))
            continue;
        const QString local = line.simplified().split(QLatin1Char(' ')).value(3);
        const int port = local.mid(local.lastIndexOf(QLatin1Char(':')) + 1).toInt();
        if (!out.contains(port))
            out.append(port);
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(DevServerReal, AServerInARepositoryAgreesWithSsAndLsof)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")) || QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        GTEST_FAIL() << "needs python3 and git";
    QTemporaryDir home;
    const QString repo = home.path() + QStringLiteral("/shop");
    QDir().mkpath(repo + QStringLiteral("/web"));
    QProcess::execute(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), repo});
    HttpServer server(repo + QStringLiteral("/web"));
    ASSERT_GT(server.port, 0);
    DevServerWatch w(realSources(home.path()));
    const QList<DevServer> servers = w.scan(1000);
    const DevServer *found = find(servers, server.pid());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ports, QList<int>{server.port});
    EXPECT_EQ(found->ports, ssPorts(server.pid()));
    EXPECT_EQ(found->project, QStringLiteral("shop"));
    EXPECT_EQ(found->folder, repo + QStringLiteral("/web"));
    EXPECT_EQ(found->command, QStringLiteral("python3"));
    EXPECT_FALSE(found->service);
    EXPECT_FALSE(found->connected);
    EXPECT_EQ(found->idleSince, 1000.0);

    // lsof agrees, through the watcher's own reading of it.
    QList<int> lsofPorts;
    for (const LsofSocket &socket : w.lsofSockets(true))
        if (socket.pid == server.pid() && socket.port && !lsofPorts.contains(*socket.port))
            lsofPorts.append(*socket.port);
    EXPECT_EQ(lsofPorts, found->ports);

    // A client connected: in use, no longer idle.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(server.port));
    ASSERT_TRUE(client.waitForConnected(3000));
    bool connected = false;
    for (int i = 0; i < 30 && !connected; ++i) {
        QThread::msleep(50);
        const QList<DevServer> now = w.scan(1001 + i);
        const DevServer *again = find(now, server.pid());
        connected = again && again->connected && !again->idleSince;
    }
    EXPECT_TRUE(connected);
}

TEST(DevServerReal, AServerInTheRootFolderIsNamedByItsCommand)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_FAIL() << "needs python3";
    HttpServer server(QStringLiteral("/"));
    ASSERT_GT(server.port, 0);
    DevServerWatch w(realSources(QDir::homePath()));
    const QList<DevServer> servers = w.scan(1000);
    const DevServer *found = find(servers, server.pid());
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(found->folder);
    EXPECT_EQ(found->project, QStringLiteral("python3"));
}

TEST(DevServerReal, StopEndsTheServerAndNeverAnotherProcess)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_FAIL() << "needs python3";
    HttpServer server(QDir::tempPath());
    ASSERT_GT(server.port, 0);
    DevServerWatch w(realSources(QDir::homePath()));
    const QList<DevServer> servers = w.scan(1000);
    const DevServer *found = find(servers, server.pid());
    ASSERT_NE(found, nullptr);
    const DevServer copy = *found;

    // Another start time (the pid now another program's), a systemd-kept one, this app: nothing sent.
    DevServer other = copy;
    other.startTime += 1;
    EXPECT_FALSE(w.stopServer(other));
    DevServer kept = copy;
    kept.service = true;
    EXPECT_FALSE(w.stopServer(kept));
    DevServer self = copy;
    self.pid = std::int32_t(::getpid());
    EXPECT_FALSE(w.stopServer(self));
    DevServer init = copy;
    init.pid = 1;
    EXPECT_FALSE(w.stopServer(init));
    EXPECT_EQ(server.m_process.state(), QProcess::Running);

    EXPECT_TRUE(w.stopServer(copy));
    EXPECT_TRUE(server.m_process.waitForFinished(5000));
    EXPECT_EQ(server.m_process.exitStatus(), QProcess::CrashExit); // ended by its signal
    EXPECT_EQ(find(w.scan(1001), copy.pid), nullptr);
}

// A stop says how it went: a server that ends; one that ignores SIGTERM, still running after
// the wait until it is forced; and one whose pid is another process now, never signalled.
TEST(DevServerReal, AStopSaysWhetherTheServerWent)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_FAIL() << "needs python3";
    struct Case {
        bool ignoresTerm;
        bool force;
        bool otherStart;
        StopResult result;
    };
    const Case cases[] = {
        {false, false, false, StopResult::Ended},
        {true, false, false, StopResult::StillRunning},
        {true, true, false, StopResult::Ended},
        {false, false, true, StopResult::NotSent},
    };
    for (const Case &c : cases) {
        mivel::test::PythonServer server(QDir::tempPath(), c.ignoresTerm);
        ASSERT_GT(server.port, 0);
        DevServerWatch w(realSources(QDir::homePath()));
        const QList<DevServer> servers = w.scan(1000);
        const DevServer *found = find(servers, std::int32_t(server.process.processId()));
        ASSERT_NE(found, nullptr);
        DevServer asked = *found;
        if (c.otherStart)
            asked.startTime += 1;
        EXPECT_EQ(w.stopServerAndWait(asked, c.force, std::chrono::milliseconds(1500)), c.result) << c.ignoresTerm << c.force;
        EXPECT_EQ(w.running(*found), c.result != StopResult::Ended) << c.ignoresTerm << c.force;
        EXPECT_EQ(server.process.state() != QProcess::NotRunning && !server.process.waitForFinished(300),
                  c.result != StopResult::Ended);
    }
}

TEST(DevServerReal, AnotherUsersServerIsNeverListedOrSignalled)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")) || ::getuid() == 65534)
        GTEST_SKIP() << "needs python3, run as someone other than nobody";
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        GTEST_FAIL() << "needs setpriv";
    HttpServer server(QStringLiteral("/tmp"), {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                               QStringLiteral("--clear-groups")});
    if (server.port == 0)
        GTEST_SKIP() << "setpriv can't switch to nobody here";
    // The oracle sees it listening; the watcher never lists it.
    ASSERT_EQ(ssPorts(server.pid()), QList<int>{server.port});
    DevServerWatch w(realSources(QDir::homePath()));
    EXPECT_EQ(find(w.scan(1000), server.pid()), nullptr);

    // Not even a server made up with its true pid and start time is signalled (as root the
    // kernel would let it through).
    const std::optional<ProcessReading> reading = ProcSource(QStringLiteral("/proc"), {}).process(server.pid());
    ASSERT_TRUE(reading);
    DevServer forged;
    forged.pid = server.pid();
    forged.startTime = reading->stat.startTime;
    EXPECT_FALSE(w.stopServer(forged));
    EXPECT_FALSE(server.m_process.waitForFinished(300));
    EXPECT_EQ(server.m_process.state(), QProcess::Running);
}

TEST(DevServerReal, FreshScanWaitsOnlyWhenTheLastScanIsOld)
{
    DevServerWatch w(realSources(QDir::homePath()));
    double now = 5000;
    QElapsedTimer timer;
    timer.start();
    (void)w.freshScan([&now] { return now; }, std::chrono::milliseconds(300));
    EXPECT_GE(timer.elapsed(), 300); // never scanned: scan, wait, scan
    now += 20;
    timer.restart();
    (void)w.freshScan([&now] { return now; }, std::chrono::milliseconds(300));
    EXPECT_LT(timer.elapsed(), 300); // 20 s old: one scan
    now += 31;
    timer.restart();
    (void)w.freshScan([&now] { return now; }, std::chrono::milliseconds(300));
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_EQ(w.lastScan(), now);
}
