#pragma once

// One command run in the user's shell as a login shell, for the shell tool: in a folder, in its
// own process group, with a time limit and the caller's cancel, its output (standard output and
// error together) kept up to a cap while the rest is drained and dropped. At the time limit or a
// cancel the whole group is ended: SIGTERM, then SIGKILL for whatever is still there after a
// short grace.

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace mivel {

class RunHandle;

struct ShellCommand {
    QString shell;   // absolute path of the shell program
    QString command; // given to the shell with "-lc"
    QString folder;  // the working folder; must exist
    std::chrono::milliseconds timeLimit{120000};
    qsizetype maxOutputBytes = 1024 * 1024;
};

struct ShellOutcome {
    int exitStatus = -1;   // the exit code, or the number of the signal that ended the shell
    QByteArray output;     // the first maxOutputBytes of what it printed
    bool outputCut = false;
    bool timedOut = false;
    bool cancelled = false;
    pid_t processGroup = 0; // the group the command ran in
};

// How long a group gets between SIGTERM and SIGKILL.
inline constexpr std::chrono::milliseconds kShellGracePeriod{2000};

// The shell the user logs in with: $SHELL when it names an executable file by absolute path,
// otherwise /bin/sh.
[[nodiscard]] QString userShell();

// Runs the command to its end, its time limit, or a cancel of `handle` (which may be null).
// None when the shell couldn't be started (for instance the folder doesn't exist); nothing is
// left running then. A handle cancelled before the start starts nothing and gives an outcome
// with `cancelled` set.
[[nodiscard]] QCoro::Task<std::optional<ShellOutcome>> runShellCommand(ShellCommand command,
                                                                       std::shared_ptr<RunHandle> handle);

} // namespace mivel
