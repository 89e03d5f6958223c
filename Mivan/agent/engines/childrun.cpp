#include "agent/engines/childrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace mivel {

Q_LOGGING_CATEGORY(lcCliEngines, "mivel.engines.cli")

namespace {

// How long a child that is left behind (its stream dropped) gets after SIGTERM before its
// group is killed outright.
constexpr std::chrono::milliseconds kReapGrace{3000};

// The processes of children left behind, until their exit is heard and they are deleted. Kept
// by the process, not by a run: one still ending when the app exits (an owner that stopped its
// probe as it went) stays listed instead of lost. Never freed; any thread.
struct Reaping {
    QMutex lock;
    QSet<QProcess *> processes;
};

Reaping &reaping()
{
    static auto *all = new Reaping;
    return *all;
}

} // namespace

ChildRun::ChildRun(ChildCommand command, qsizetype maxLineBytes)
    : m_command(std::move(command))
    , m_process(new QProcess(this))
    , m_idleTimer(new QTimer(this))
    , m_totalTimer(new QTimer(this))
    , m_lines(maxLineBytes)
{
    m_idleTimer->setSingleShot(true);
    m_totalTimer->setSingleShot(true);
    connect(m_idleTimer, &QTimer::timeout, this, &ChildRun::onTimeLimit);
    connect(m_totalTimer, &QTimer::timeout, this, &ChildRun::onTimeLimit);

    connect(m_process, &QProcess::started, this, [this] {
        m_started = true;
        notify();
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            m_startFailed = true;
            notify();
        }
    });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &ChildRun::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &ChildRun::readStandardError);
    connect(m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { onFinished(exitCode, int(status)); });
}

ChildRun::~ChildRun()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    // The reader went away before the child ended (a dropped stream, a failed read): end the
    // child and everything it started, and let it be reaped without blocking the event loop.
    endGroup(SIGTERM);
    if (m_handle && m_pid > 0)
        m_handle->detachProcess(m_pid);
    QProcess *process = m_process;
    process->disconnect(this);
    process->setParent(nullptr);
    const pid_t pid = m_pid;
    {
        QMutexLocker locked(&reaping().lock);
        reaping().processes.insert(process);
    }
    QObject::connect(process, &QObject::destroyed, [process] {
        QMutexLocker locked(&reaping().lock);
        reaping().processes.remove(process);
    });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    QTimer::singleShot(kReapGrace, process, [pid] {
        if (pid > 0)
            ::kill(-pid, SIGKILL);
    });
}

void ChildRun::notify()
{
    if (!m_waiter)
        return;
    // Resume from the event loop, never from inside a QProcess signal: the resumed coroutine may
    // delete this object and its process. A queued call to a deleted object is dropped.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (auto waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

void ChildRun::endGroup(int signal)
{
    if (m_pid > 0)
        ::kill(-m_pid, signal);
}

void ChildRun::onTimeLimit()
{
    if (m_exited)
        return;
    qCInfo(lcCliEngines) << m_command.displayName << "hit its time limit; ending it";
    m_timedOut = true;
    endGroup(SIGTERM);
    notify();
}

QCoro::Task<std::expected<void, EngineFailure>> ChildRun::start(std::shared_ptr<RunHandle> handle)
{
    m_handle = handle;
    if (handle->isCancelled())
        co_return std::unexpected(EngineFailure::cancelled());
    if (handle->stopsInPlace()) {
        // The handle's group signal ends the child; its exit would only be heard at a later turn
        // of the event loop, which at exit never comes.
        handle->addCancelAction([self = QPointer<ChildRun>(this), home = thread()] {
            if (QThread::currentThread() != home || !self)
                return; // the child's exit ends the waits
            self->m_cancelled = true;
            if (auto waiter = std::exchange(self->m_waiter, {}))
                waiter.resume(); // may destroy this run: nothing of it is touched after
        });
    }

    if (!m_command.workingFolder.isEmpty()) {
        QDir().mkpath(m_command.workingFolder); // a failure shows as the child's own error
        m_process->setWorkingDirectory(m_command.workingFolder);
    }
    m_process->setProgram(m_command.program);
    m_process->setArguments(m_command.arguments);
    m_process->setProcessEnvironment(m_command.environment);
    if (!m_command.input)
        m_process->setStandardInputFile(QProcess::nullDevice());
    if (m_command.standardError == StandardError::Discard)
        m_process->setStandardErrorFile(QProcess::nullDevice());
    // Its own process group (so a cancel ends everything it started), and ended with us: a
    // child of an app that crashed or was killed must not run on unwatched.
    m_process->setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    m_process->start(m_command.input ? QIODevice::ReadWrite : QIODevice::ReadOnly);

    m_pid = pid_t(m_process->processId());
    if (m_pid > 0) {
        // The child makes itself a group leader before exec; doing it here too closes the
        // window in which a kill of the group would miss a child that hasn't run yet.
        ::setpgid(m_pid, m_pid);
        handle->attachProcess(m_pid);
        if (handle->isCancelled())
            endGroup(SIGTERM);
    }
    while (!m_cancelled && !m_started && !m_startFailed && m_process->state() == QProcess::Starting)
        co_await change();
    if (m_cancelled)
        co_return std::unexpected(EngineFailure::cancelled());
    if (m_startFailed || !m_started) {
        if (m_pid > 0)
            handle->detachProcess(m_pid);
        if (handle->isCancelled())
            co_return std::unexpected(EngineFailure::cancelled());
        co_return std::unexpected(EngineFailure::failed(
            QStringLiteral("Couldn't start %1: %2").arg(m_command.displayName, m_process->errorString())));
    }
    if (m_command.input) {
        // QProcess writes from its buffer as the pipe takes it; a child that exits without
        // reading gets no SIGPIPE in us (Qt writes without the signal).
        m_process->write(*m_command.input);
        m_process->closeWriteChannel();
    }
    if (m_command.idleLimit.count() > 0)
        m_idleTimer->start(m_command.idleLimit);
    if (m_command.totalLimit.count() > 0)
        m_totalTimer->start(m_command.totalLimit);
    co_return {};
}

void ChildRun::readOutput()
{
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    m_lines.append(bytes); // after an overflow the bytes are dropped, never kept
    if (m_idleTimer->isActive())
        m_idleTimer->start();
    notify();
}

void ChildRun::readStandardError()
{
    const QByteArray bytes = m_process->readAllStandardError();
    const qsizetype room = kMaxStandardErrorBytes - m_standardError.size();
    if (room > 0)
        m_standardError.append(bytes.left(room));
    if (m_idleTimer->isActive())
        m_idleTimer->start();
}

void ChildRun::onFinished(int exitCode, int)
{
    // On the child's death QProcess has read what its pipes held; take the rest first.
    readOutput();
    readStandardError();
    m_exited = true;
    // For a child ended by a signal QProcess reports the signal's number as the code.
    m_exitStatus = exitCode;
    m_idleTimer->stop();
    m_totalTimer->stop();
    if (m_handle && m_pid > 0)
        m_handle->detachProcess(m_pid);
    notify();
}

QCoro::Task<std::expected<std::optional<QString>, EngineFailure>> ChildRun::nextLine()
{
    for (;;) {
        if (m_cancelled)
            co_return std::unexpected(EngineFailure::cancelled());
        if (auto line = m_lines.next())
            co_return std::optional<QString>(std::move(*line));
        if (m_lines.overflowed())
            co_return std::unexpected(EngineFailure::failed(
                QStringLiteral("%1 printed a line too long to read, so the run was stopped.").arg(m_command.displayName)));
        if (m_timedOut)
            co_return std::unexpected(EngineFailure::failed(
                QStringLiteral("%1 stopped answering, so the run was ended.").arg(m_command.displayName)));
        if (m_exited || m_startFailed || (!m_started && m_process->state() == QProcess::NotRunning)) {
            if (!m_lines.finished()) {
                m_lines.finish();
                continue;
            }
            co_return std::optional<QString>();
        }
        co_await change();
    }
}

QCoro::Task<void> ChildRun::waitForExit()
{
    while (!m_cancelled && !m_exited && !m_startFailed && m_process->state() != QProcess::NotRunning)
        co_await change();
}

QString ChildRun::standardErrorText() const
{
    return QString::fromUtf8(m_standardError);
}

QCoro::Task<std::optional<QString>> runProbe(ChildCommand command, std::chrono::milliseconds limit,
                                             std::shared_ptr<RunHandle> handle)
{
    command.totalLimit = limit;
    ChildRun child(std::move(command));
    const std::shared_ptr<RunHandle> run = handle ? std::move(handle) : RunHandle::make();
    auto started = co_await child.start(run);
    if (!started)
        co_return std::nullopt;
    QString output;
    bool first = true;
    for (;;) {
        auto line = co_await child.nextLine();
        if (!line)
            co_return std::nullopt; // timed out, or a runaway line
        if (!*line)
            break;
        if (!first)
            output += QLatin1Char('\n');
        output += **line;
        first = false;
    }
    co_await child.waitForExit();
    if (child.timedOut() || run->isCancelled())
        co_return std::nullopt;
    co_return output;
}

} // namespace mivel
