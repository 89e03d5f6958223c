#include "clienginesupport.h"

#include "agent/engines/childrunshared.h"
#include "support/testenv.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>

namespace mivel::test {

QCoro::Task<StreamOutcome> drainStream(EngineStream stream, EventHook hook)
{
    StreamOutcome outcome;
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        const EngineResult &item = *it;
        if (!item) {
            outcome.failure = item.error();
            break;
        }
        outcome.events.append(*item);
        if (hook && !hook(*item))
            break;
    }
    co_return outcome;
}

namespace {

QByteArray shellQuoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

QString bridgeLog()
{
    return processRoot() + QStringLiteral("/bridge-calls");
}

// A real agent given a turn with the app's tools starts the MCP bridge program. In a test that
// would be this test program, which would run every test again: give it a stand-in.
class BridgeStandIn : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QString path = processRoot() + QStringLiteral("/mcp-bridge-stand-in");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("#!/bin/sh\nprintf '%s\\0' \"$@\" >> " + shellQuoted(bridgeLog()) + "\nprintf '\\n' >> "
                    + shellQuoted(bridgeLog()) + "\n");
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        setBridgeExecutable(path);
    }
};

[[maybe_unused]] const auto *const bridgeStandIn = ::testing::AddGlobalTestEnvironment(new BridgeStandIn);

} // namespace

QList<QStringList> bridgeCalls()
{
    QFile f(bridgeLog());
    QList<QStringList> calls;
    if (!f.open(QIODevice::ReadOnly))
        return calls;
    for (const QByteArray &record : f.readAll().split('\n')) {
        if (record.isEmpty())
            continue;
        QStringList args;
        for (const QByteArray &arg : record.chopped(1).split('\0'))
            args << QString::fromUtf8(arg);
        calls << args;
    }
    return calls;
}

QByteArray catFixture(const QString &relative)
{
    return "cat " + shellQuoted(fixturePath(relative)) + "\n";
}

FakeAgent::FakeAgent(FakePrograms &programs, const QString &name, const QByteArray &body, const QByteArray &help,
                     const QByteArray &version)
    : m_log(processRoot() + QStringLiteral("/tmp/agentlog-XXXXXX"))
{
    const QString helpFile = m_log.filePath(QStringLiteral("help.txt"));
    QFile f(helpFile);
    if (f.open(QIODevice::WriteOnly))
        f.write(help);
    f.close();
    const QByteArray log = shellQuoted(m_log.path());
    QByteArray script = "#!/bin/sh\n"
                        "log=" + log + "\n"
                        "if [ \"$1\" = --version ]; then printf '%s\\n' " + shellQuoted(QString::fromUtf8(version)) + "; exit 0; fi\n"
                        "if [ \"$1\" = --help ] || { [ \"$1\" = exec ] && [ \"$2\" = --help ]; }; then\n"
                        "  echo probe >> \"$log/helpprobes\"; cat \"$log/help.txt\"; exit 0; fi\n"
                        "n=1; while ! mkdir \"$log/run$n\" 2>/dev/null; do n=$((n+1)); done\n"
                        "run=\"$log/run$n\"\n"
                        "printf '%s\\0' \"$@\" > \"$run/args\"\n"
                        "readlink /proc/self/fd/0 > \"$run/stdinkind\"\n"
                        "pwd > \"$run/cwd\"\n"
                        "{ printf 'PATH=%s\\n' \"$PATH\"; printf 'MCP_TOOL_TIMEOUT=%s\\n' \"$MCP_TOOL_TIMEOUT\";\n"
                        "  printf 'MCP_TIMEOUT=%s\\n' \"$MCP_TIMEOUT\"; printf 'CLAUDECODE=%s\\n' \"${CLAUDECODE-unset}\";\n"
                        "  printf 'CLAUDE_CODE_SSE_PORT=%s\\n' \"${CLAUDE_CODE_SSE_PORT-unset}\";\n"
                        "  printf 'CLAUDE_CODE_AUTO_CONNECT_IDE=%s\\n' \"$CLAUDE_CODE_AUTO_CONNECT_IDE\"; } > \"$run/env\"\n"
                        "prev=; pf=\n"
                        "for a in \"$@\"; do case \"$prev\" in --append-system-prompt-file|--system-prompt-file) pf=\"$a\";; esac; prev=\"$a\"; done\n"
                        "if [ -n \"$pf\" ]; then stat -c %a \"$pf\" > \"$run/promptmode\"; stat -c %a \"$(dirname \"$pf\")\" > \"$run/promptdirmode\";\n"
                        "  cat \"$pf\" > \"$run/prompt\"; printf '%s' \"$pf\" > \"$run/promptpath\"; fi\n"
                        "cat > \"$run/stdin\"\n";
    script += body;
    m_path = programs.add(name, script);
}

int FakeAgent::runs() const
{
    int n = 0;
    while (QDir(m_log.filePath(QStringLiteral("run%1").arg(n + 1))).exists())
        ++n;
    return n;
}

QByteArray FakeAgent::file(const QString &name, int run) const
{
    QFile f(m_log.filePath(QStringLiteral("run%1/%2").arg(run).arg(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList FakeAgent::arguments(int run) const
{
    QByteArray raw = file(QStringLiteral("args"), run);
    QStringList out;
    if (raw.isEmpty())
        return out;
    raw.chop(1); // the last NUL
    for (const QByteArray &part : raw.split('\0'))
        out << QString::fromUtf8(part);
    return out;
}

QMap<QString, QString> FakeAgent::environment(int run) const
{
    QMap<QString, QString> env;
    for (const QByteArray &line : file(QStringLiteral("env"), run).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            env.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return env;
}

pid_t FakeAgent::grandchild(int run) const
{
    // The body writes the pid just before it starts waiting; allow it a moment.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        const QByteArray text = file(QStringLiteral("grandchild"), run).trimmed();
        if (!text.isEmpty())
            return pid_t(text.toInt());
        QTest::qWait(20);
    }
    return 0;
}

int FakeAgent::helpProbes() const
{
    QFile f(m_log.filePath(QStringLiteral("helpprobes")));
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

bool waitUntilGone(pid_t pid, int milliseconds)
{
    if (pid <= 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return true;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            const qsizetype close = text.lastIndexOf(')');
            if (close > 0 && close + 2 < text.size() && text.at(close + 2) == 'Z')
                return true; // ended; only its parent's wait is missing
        }
        if (timer.elapsed() > milliseconds)
            return false;
        QTest::qWait(20);
    }
}

std::optional<QString> valueAfter(const QStringList &arguments, const QString &option)
{
    const qsizetype i = arguments.indexOf(option);
    if (i < 0 || i + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(i + 1);
}

} // namespace mivel::test
