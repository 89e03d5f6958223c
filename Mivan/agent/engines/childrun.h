#pragma once

// One child process of a command-line engine (Claude Code, Codex) or of a probe of one, run on
// the event loop: started in its own process group and tied to a RunHandle, its standard
// input written and closed, its standard output read as lines (each at most a cap long), its
// standard error collected (its head, up to a cap), and its exit awaited.

#include "agent/engines/engine.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <expected>
#include <memory>
#include <optional>

class QProcess;
class QTimer;

namespace mivel {

Q_DECLARE_LOGGING_CATEGORY(lcCliEngines)

enum class StandardError { Collect, Discard };

struct ChildCommand {
    QString displayName; // "Claude Code", "Codex": names the program in failure messages
    QString program;
    QStringList arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString workingFolder; // created when missing; empty keeps the app's own
    // Written to standard input, which is then closed; without it standard input is the null
    // device, so a child never waits on the app's own input.
    std::optional<QByteArray> input;
    StandardError standardError = StandardError::Collect;
    // The child is ended (its whole group) when it prints nothing for `idleLimit`, or when it
    // runs longer than `totalLimit`; zero means no such limit.
    std::chrono::milliseconds idleLimit{0};
    std::chrono::milliseconds totalLimit{0};
};

class ChildRun : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLineBytes = NewlineLines::kDefaultMaxLineBytes;
    static constexpr qsizetype kMaxStandardErrorBytes = 1024 * 1024;

    explicit ChildRun(ChildCommand command, qsizetype maxLineBytes = kMaxLineBytes);
    // A child still running is ended with its process group; it is reaped in the background.
    ~ChildRun() override;
    ChildRun(const ChildRun &) = delete;
    ChildRun &operator=(const ChildRun &) = delete;

    // Starts the child unless `handle` is already cancelled (then Cancelled, nothing started),
    // and attaches its process group to the handle. A cancel that lands between that check and
    // the start still ends the child: the handle is checked again once the group is attached.
    // A child that can't be started gives Failed with the system's reason. With a handle made
    // RunHandle::inPlace(), a cancel on this thread also ends the waits below (start, nextLine,
    // waitForExit) before it returns: Cancelled, the end of the output, and no more waiting.
    [[nodiscard]] QCoro::Task<std::expected<void, EngineFailure>> start(std::shared_ptr<RunHandle> handle);

    // The next line of standard output; nothing once the output has ended and every line was
    // given (a last line without LF included). Fails when a line passes the cap or a time limit
    // ended the child.
    [[nodiscard]] QCoro::Task<std::expected<std::optional<QString>, EngineFailure>> nextLine();

    // Waits until the child has exited (at once when it has).
    [[nodiscard]] QCoro::Task<void> waitForExit();

    [[nodiscard]] bool hasExited() const { return m_exited; }
    // The exit code, or the number of the signal that ended it.
    [[nodiscard]] int exitStatus() const { return m_exitStatus; }
    [[nodiscard]] bool timedOut() const { return m_timedOut; }
    // What the child wrote on standard error (its first kMaxStandardErrorBytes), decoded as
    // UTF-8 with invalid sequences replaced.
    [[nodiscard]] QString standardErrorText() const;

private:
    struct Change {
        ChildRun &run;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { run.m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    // Suspends until the process reports something (output, start, exit, a time limit).
    Change change() { return Change{*this}; }
    void notify();
    void readOutput();
    void readStandardError();
    void onFinished(int exitCode, int exitStatus);
    void endGroup(int signal);
    void onTimeLimit();

    ChildCommand m_command;
    QProcess *m_process = nullptr; // owned; handed to a reaper when we go before it ends
    QTimer *m_idleTimer = nullptr;
    QTimer *m_totalTimer = nullptr;
    std::shared_ptr<RunHandle> m_handle;
    NewlineLines m_lines;
    QByteArray m_standardError;
    std::coroutine_handle<> m_waiter;
    pid_t m_pid = 0;
    int m_exitStatus = -1;
    bool m_started = false;
    bool m_startFailed = false;
    bool m_exited = false;
    bool m_timedOut = false;
    bool m_cancelled = false; // an in-place handle was cancelled: every wait ends at once
};

// Runs a short probe of an outside program (a version or help text, a login-shell look-up) to
// its end within `limit`, and gives its standard output (lines joined with LF); nothing when
// it can't be started, doesn't end in time or `handle` is cancelled (it is then ended with its
// process group).
[[nodiscard]] QCoro::Task<std::optional<QString>> runProbe(ChildCommand command, std::chrono::milliseconds limit,
                                                           std::shared_ptr<RunHandle> handle = nullptr);

} // namespace mivel
