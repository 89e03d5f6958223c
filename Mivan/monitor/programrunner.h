#pragma once

// Runs one system program and returns what it printed on its standard output. Blocking: for
// worker threads only.
//
// The program runs in a session of its own, its standard input and error on /dev/null. At the
// time-out the whole session's process group gets SIGTERM, and SIGKILL a second later if its
// output is still open, so neither a program that ignores SIGTERM nor a grandchild that keeps
// the pipe open can hold the caller past the time-out and a second.

#include <QString>
#include <QByteArray>
#include <QStringList>

#include <optional>

namespace mivel {

// `path` is absolute (no search path); `arguments` go to it as they are, without a shell. The
// output is decoded as UTF-8 with invalid bytes replaced; "" when the program can't be started.
// The exit status isn't looked at.
[[nodiscard]] QString runForOutput(const QString &path, const QStringList &arguments, double timeout);

// The same run, told in full: the bytes written to standard output, the exit code when the
// program exited by itself, and whether the time-out ended it. `environment`: "NAME=value"
// entries that replace (or join) the app's own.
struct ProgramRun {
    QByteArray output;
    bool started = false;
    std::optional<int> exitCode;
    bool timedOut = false;
};
[[nodiscard]] ProgramRun runProgram(const QString &path, const QStringList &arguments, double timeout,
                                    const QStringList &environment = {});

} // namespace mivel
