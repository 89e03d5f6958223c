#pragma once

// ChildProcess: the one runner for the system programs the app starts (converters, network
// probes, the user's own scripts). A program is started directly (no shell, no PATH search),
// with standard input at end of file, standard output and standard error merged into one
// buffer (or, when asked, kept apart), only descriptors 0 to 2 inherited, the app's environment
// with the caller's entries over it, and a process group of its own. A time-out sends
// SIGTERM to the whole group, then SIGKILL 3 s later. Nothing throws: a program that can't be
// started is reported in the result.
//
// Each run waits on a thread of its own, never on the caller's; the calling coroutine is resumed
// on its own thread once the program has ended and its output is collected.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace mivel::ChildProcess {

// The most output a run keeps; what a program writes beyond it is read and dropped.
inline constexpr qsizetype kOutputLimit = 8 * 1024 * 1024;
// How long output is still collected after the program has ended, for a descendant that keeps
// the pipe open.
inline constexpr std::chrono::milliseconds kDrainTime{500};
// How long after SIGTERM a program that is still running gets SIGKILL.
inline constexpr std::chrono::milliseconds kKillDelay{3000};

struct Outcome {
    // The exit code when the program exited; the signal number when a signal ended it.
    int status = 0;
    // Standard output and standard error in the order written, at most kOutputLimit bytes.
    QByteArray output;
    // The time-out fired before the program had ended.
    bool timedOut = false;
    // Standard error, when it was asked apart (then not in `output`), at most kOutputLimit bytes.
    QByteArray error;
};

// How a program is started beyond its path and arguments.
struct Options {
    QString folder; // "" : the app's own
    // "NAME=value" entries that replace the app's own of that name or join them.
    QStringList environment;
    // Standard error into Outcome::error instead of `output`.
    bool separateError = false;
};

struct TextResult {
    // As Outcome::status; -1 when the program couldn't be started.
    int status = -1;
    // The output as UTF-8 (invalid sequences replaced), or "couldn't start <program>".
    QString output;
};

// Runs `program` (an absolute path) with `arguments` in `folder` (none: the app's own). None when
// it can't be started (missing or not executable, folder missing).
[[nodiscard]] QCoro::Task<std::optional<Outcome>> run(QString program, QStringList arguments, QString folder,
                                                      std::chrono::milliseconds timeout);

// The same with options.
[[nodiscard]] QCoro::Task<std::optional<Outcome>> runWith(QString program, QStringList arguments, Options options,
                                                          std::chrono::milliseconds timeout);

// The same without a folder, as status and text.
[[nodiscard]] QCoro::Task<TextResult> runText(QString program, QStringList arguments,
                                              std::chrono::milliseconds timeout);

// The same run on the calling thread, which it blocks until the program ends or the time-out
// and kill delay have passed. For code that already runs on a worker thread, and for short
// reads that must finish before an undo returns.
[[nodiscard]] std::optional<Outcome> runHere(const QString &program, const QStringList &arguments,
                                             const QString &folder, std::chrono::milliseconds timeout);
[[nodiscard]] std::optional<Outcome> runHereWith(const QString &program, const QStringList &arguments,
                                                 const Options &options, std::chrono::milliseconds timeout);

// The text of an outcome as runText gives it.
[[nodiscard]] TextResult textOf(const QString &program, const std::optional<Outcome> &outcome);

} // namespace mivel::ChildProcess
