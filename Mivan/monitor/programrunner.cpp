#include "monitor/programrunner.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace mivel {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, 60'000));
}

} // namespace

QString runForOutput(const QString &path, const QStringList &arguments, double timeout)
{
    return QString::fromUtf8(runProgram(path, arguments, timeout).output);
}

ProgramRun runProgram(const QString &path, const QStringList &arguments, double timeout, const QStringList &environment)
{
    ProgramRun run;
    const QByteArray program = QFile::encodeName(path);
    if (program.isEmpty() || program[0] != '/' || ::access(program.constData(), X_OK) != 0)
        return run;
    std::vector<QByteArray> storage;
    storage.push_back(program);
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigfillset(&defaults);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The app's environment, with `environment`'s "NAME=value" entries in place of the same names.
    std::vector<QByteArray> variables;
    for (const QString &entry : environment)
        variables.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : variables)
        envp.push_back(entry.data());
    for (char **entry = environ; entry && *entry; ++entry) {
        const char *equals = std::strchr(*entry, '=');
        const QByteArray name(*entry, equals ? equals - *entry : qsizetype(std::strlen(*entry)));
        bool replaced = false;
        for (const QByteArray &own : variables)
            replaced = replaced || own.startsWith(name + '=');
        if (!replaced)
            envp.push_back(*entry);
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    run.started = true;

    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(qint64(std::max(timeout, 0.0) * 1000));
    auto killAt = deadline + std::chrono::seconds(1);
    bool terminated = false;
    bool killed = false;
    QByteArray output;
    char buffer[65536];
    for (;;) {
        const auto now = Clock::now();
        if (!terminated && now >= deadline) {
            ::kill(-pid, SIGTERM); // the whole session: the program and whatever it started
            terminated = true;
        }
        if (terminated && !killed && now >= killAt) {
            ::kill(-pid, SIGKILL);
            killed = true;
        }
        if (killed && now >= killAt + std::chrono::seconds(1))
            break; // something outside the group still holds the pipe: stop reading
        pollfd fd{pipeFds[0], POLLIN, 0};
        const int wait = !terminated ? millisecondsUntil(deadline) : !killed ? millisecondsUntil(killAt)
                                                                              : millisecondsUntil(killAt + std::chrono::seconds(1));
        const int ready = ::poll(&fd, 1, std::max(wait, 1));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready == 0)
            continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, n);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        break; // end of output
    }
    ::close(pipeFds[0]);
    // The program may have closed its output and still run: give it until the deadline.
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status))
                run.exitCode = WEXITSTATUS(status);
            break;
        }
        if (done < 0 && errno != EINTR)
            break;
        const auto now = Clock::now();
        if (!terminated && now >= deadline) {
            ::kill(-pid, SIGTERM);
            terminated = true;
            killAt = now + std::chrono::seconds(1);
        } else if (terminated && !killed && now >= killAt) {
            ::kill(-pid, SIGKILL);
            killed = true;
        }
        ::usleep(5000);
    }
    run.timedOut = terminated;
    run.output = std::move(output);
    return run;
}

} // namespace mivel
