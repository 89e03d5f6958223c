#include "agent/tools/shellcommand.h"

#include "agent/engines/runhandle.h"

#include <QCoro/QCoroProcess>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QTimer>
#include <QtGlobal>

#include <coroutine>
#include <csignal>
#include <memory>

namespace mivel {
namespace {

using namespace std::chrono_literals;

// How often a running command looks at its handle: the longest a stop button waits.
constexpr auto kCancelCheck = 200ms;
// How long the system may take to start the shell.
constexpr auto kStartLimit = 10s;

// Keeps what fits under the cap and notes that the rest was dropped.
void keep(ShellOutcome &outcome, const QByteArray &bytes, qsizetype cap)
{
    const qsizetype room = qMax<qsizetype>(cap - outcome.output.size(), 0);
    if (bytes.size() > room)
        outcome.outputCut = true;
    outcome.output.append(bytes.left(room));
}

// Waits until the process has started or failed to, or `limit` has passed. QCoro's
// waitForStarted only hears of success, so a failure would wait out the whole limit.
class StartWait
{
public:
    StartWait(QProcess &process, std::chrono::milliseconds limit)
        : m_process(&process)
        , m_limit(limit)
        , m_state(std::make_shared<State>())
    {
    }

    bool await_ready() const { return m_process->state() != QProcess::Starting; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        // Queued: the waiter may delete the process, which must not happen inside its own signal.
        auto resume = [state = m_state, waiter] {
            if (state->resumed)
                return;
            state->resumed = true;
            state->disconnect();
            waiter.resume();
        };
        State &state = *m_state;
        state.connections << QObject::connect(m_process, &QProcess::started, m_process, resume, Qt::QueuedConnection)
                          << QObject::connect(m_process, &QProcess::errorOccurred, m_process, resume, Qt::QueuedConnection);
        state.timer.setSingleShot(true);
        state.connections << QObject::connect(&state.timer, &QTimer::timeout, m_process, resume, Qt::QueuedConnection);
        state.timer.start(m_limit);
    }
    void await_resume() const {}

private:
    struct State {
        QTimer timer;
        QList<QMetaObject::Connection> connections;
        bool resumed = false;
        void disconnect()
        {
            timer.stop();
            for (const auto &connection : std::as_const(connections))
                QObject::disconnect(connection);
            connections.clear();
        }
    };

    QProcess *m_process;
    std::chrono::milliseconds m_limit;
    std::shared_ptr<State> m_state; // shared with the queued resumption, which may outlive a copy
};

bool groupExists(pid_t group)
{
    return group > 0 && ::kill(-group, 0) == 0;
}

// Ends the command's group: SIGTERM, then, once the shell has exited or the grace has passed,
// SIGKILL for whatever is left (members that ignore SIGTERM, children of children).
QCoro::Task<void> endGroup(QProcess &process, pid_t group)
{
    ::kill(-group, SIGTERM);
    if (process.state() != QProcess::NotRunning)
        co_await qCoro(process).waitForFinished(kShellGracePeriod);
    // While any member lives the group's id can't be handed to another process, so this reaches
    // only what the command started.
    if (groupExists(group))
        ::kill(-group, SIGKILL);
    if (process.state() != QProcess::NotRunning)
        co_await qCoro(process).waitForFinished(kShellGracePeriod);
}

} // namespace

QString userShell()
{
    const QString shell = qEnvironmentVariable("SHELL");
    const QFileInfo info(shell);
    if (!shell.isEmpty() && info.isAbsolute() && info.isFile() && info.isExecutable())
        return shell;
    return QStringLiteral("/bin/sh");
}

QCoro::Task<std::optional<ShellOutcome>> runShellCommand(ShellCommand command, std::shared_ptr<RunHandle> handle)
{
    ShellOutcome outcome;
    if (handle && handle->isCancelled()) {
        outcome.cancelled = true;
        co_return outcome;
    }

    auto process = std::make_unique<QProcess>();
    startInOwnProcessGroup(*process);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setWorkingDirectory(command.folder);
    process->setProgram(command.shell);
    process->setArguments({QStringLiteral("-lc"), command.command});

    // Kept up to the cap; the rest is read and dropped so the command never blocks on a full pipe.
    QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(),
                     [p = process.get(), &outcome, cap = command.maxOutputBytes] {
                         keep(outcome, p->readAllStandardOutput(), cap);
                     });

    process->start();
    co_await StartWait(*process, kStartLimit);
    if (process->state() != QProcess::Running) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            co_await qCoro(*process).waitForFinished(kShellGracePeriod);
        }
        co_return std::nullopt;
    }
    const pid_t group = pid_t(process->processId());
    outcome.processGroup = group;

    const auto deadline = std::chrono::steady_clock::now() + command.timeLimit;
    while (process->state() != QProcess::NotRunning) {
        if (handle && handle->isCancelled()) {
            outcome.cancelled = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            outcome.timedOut = true;
            break;
        }
        co_await qCoro(*process).waitForFinished(std::min<std::chrono::milliseconds>(left, kCancelCheck));
    }
    if (outcome.timedOut || outcome.cancelled)
        co_await endGroup(*process, group);

    if (process->state() != QProcess::NotRunning) {
        // Unkillable (stuck in the kernel): let it go rather than block the app.
        process->disconnect();
        QObject::connect(process.get(), &QProcess::finished, process.get(), &QObject::deleteLater);
        process.release();
        co_return outcome;
    }
    keep(outcome, process->readAllStandardOutput(), command.maxOutputBytes);
    outcome.exitStatus = process->exitCode();
    co_return outcome;
}

} // namespace mivel
