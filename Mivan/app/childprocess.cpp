#include "app/childprocess.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace mivel::ChildProcess {

namespace {

using Clock = std::chrono::steady_clock;

// Closes a descriptor once.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { close(); }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

int pidDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

int milliseconds(Clock::duration d)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
    return ms <= 0 ? 0 : static_cast<int>(std::min<long long>(ms, 60000));
}

// The app's environment with `entries` ("NAME=value") over it.
std::vector<QByteArray> environmentWith(const QStringList &entries)
{
    std::vector<QByteArray> words;
    QList<QByteArray> names;
    for (const QString &entry : entries) {
        const QByteArray word = entry.toLocal8Bit();
        const qsizetype equals = word.indexOf('=');
        if (equals <= 0)
            continue;
        names << word.left(equals + 1);
        words.push_back(word);
    }
    for (char **each = environ; each && *each; ++each) {
        const QByteArrayView word(*each);
        bool replaced = false;
        for (const QByteArray &name : std::as_const(names))
            replaced = replaced || word.startsWith(name);
        if (!replaced)
            words.emplace_back(word.toByteArray());
    }
    return words;
}

} // namespace

std::optional<Outcome> runHere(const QString &program, const QStringList &arguments, const QString &folder,
                               std::chrono::milliseconds timeout)
{
    return runHereWith(program, arguments, Options{folder, {}, false}, timeout);
}

std::optional<Outcome> runHereWith(const QString &program, const QStringList &arguments, const Options &options,
                                   std::chrono::milliseconds timeout)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    Descriptor errorRead;
    Descriptor errorWrite;
    if (options.separateError) {
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return std::nullopt;
        errorRead.fd = ends[0];
        errorWrite.fd = ends[1];
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, options.separateError ? errorWrite.fd : writeEnd.fd, 2);
    // Nothing of the app's beyond 0, 1 and 2 reaches the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const QByteArray folderPath = options.folder.toLocal8Bit();
    if (!options.folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folderPath.constData());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigfillset(&defaults);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    const QByteArray path = program.toLocal8Bit();
    std::vector<QByteArray> words;
    words.reserve(static_cast<size_t>(arguments.size()) + 1);
    words.push_back(path);
    for (const QString &argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environment;
    std::vector<char *> envp;
    if (!options.environment.isEmpty()) {
        environment = environmentWith(options.environment);
        for (QByteArray &entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }

    pid_t pid = -1;
    const int spawned = path.isEmpty() ? ENOENT
                                       : ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(),
                                                       envp.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    writeEnd.close();
    errorWrite.close();
    if (spawned != 0)
        return std::nullopt;

    Descriptor exited(pidDescriptor(pid));
    Outcome outcome;
    bool reaped = false;
    int waitStatus = 0;
    const Clock::time_point deadline = Clock::now() + timeout;
    bool killDue = false;
    Clock::time_point killAt{};
    Clock::time_point drainUntil{};
    std::vector<char> buffer(65536);

    auto reap = [&](int options) {
        for (;;) {
            const pid_t r = ::waitpid(pid, &waitStatus, options);
            if (r == pid) {
                reaped = true;
                drainUntil = Clock::now() + kDrainTime;
                return;
            }
            if (r < 0 && errno == EINTR)
                continue;
            return;
        }
    };
    // Reads what is there on one pipe, into its buffer up to the limit.
    auto drain = [&](Descriptor &from, QByteArray &into) {
        const ssize_t got = ::read(from.fd, buffer.data(), buffer.size());
        if (got > 0) {
            const qsizetype room = kOutputLimit - into.size();
            if (room > 0)
                into.append(buffer.data(), std::min<qsizetype>(room, got));
        } else if (got == 0 || errno != EINTR) {
            from.close();
        }
    };

    while (true) {
        const Clock::time_point now = Clock::now();
        if (reaped && ((readEnd.fd < 0 && errorRead.fd < 0) || now >= drainUntil))
            break;
        if (!reaped) {
            if (!outcome.timedOut && now >= deadline) {
                outcome.timedOut = true;
                ::kill(-pid, SIGTERM);
                killAt = now + kKillDelay;
                killDue = true;
            } else if (killDue && now >= killAt) {
                ::kill(-pid, SIGKILL);
                killDue = false;
            }
        }
        // Wake at the next moment something is due.
        Clock::time_point next = now + std::chrono::seconds(60);
        if (reaped)
            next = drainUntil;
        else if (!outcome.timedOut)
            next = deadline;
        else if (killDue)
            next = killAt;
        if (!reaped && exited.fd < 0)
            next = std::min(next, now + std::chrono::milliseconds(20)); // no pidfd: look now and then

        pollfd watched[3];
        nfds_t count = 0;
        int outAt = -1;
        int errorAt = -1;
        int exitAt = -1;
        if (readEnd.fd >= 0) {
            outAt = int(count);
            watched[count++] = {readEnd.fd, POLLIN, 0};
        }
        if (errorRead.fd >= 0) {
            errorAt = int(count);
            watched[count++] = {errorRead.fd, POLLIN, 0};
        }
        if (!reaped && exited.fd >= 0) {
            exitAt = int(count);
            watched[count++] = {exited.fd, POLLIN, 0};
        }
        const int ready = ::poll(watched, count, milliseconds(next - now));
        if (ready < 0 && errno != EINTR)
            break;
        constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
        if (ready > 0 && outAt >= 0 && (watched[outAt].revents & kReadable))
            drain(readEnd, outcome.output);
        if (ready > 0 && errorAt >= 0 && (watched[errorAt].revents & kReadable))
            drain(errorRead, outcome.error);
        if (!reaped)
            reap(exitAt >= 0 && ready > 0 && (watched[exitAt].revents & POLLIN) ? 0 : WNOHANG);
    }
    // A descendant still holding the pipe loses it here; the run's thread ends with the run.
    readEnd.close();
    errorRead.close();
    outcome.status = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus);
    return outcome;
}

TextResult textOf(const QString &program, const std::optional<Outcome> &outcome)
{
    if (!outcome)
        return {-1, QStringLiteral("couldn't start ") + program};
    return {outcome->status, QString::fromUtf8(outcome->output)};
}

QCoro::Task<std::optional<Outcome>> run(QString program, QStringList arguments, QString folder,
                                        std::chrono::milliseconds timeout)
{
    return runWith(std::move(program), std::move(arguments), Options{std::move(folder), {}, false}, timeout);
}

QCoro::Task<std::optional<Outcome>> runWith(QString program, QStringList arguments, Options options,
                                            std::chrono::milliseconds timeout)
{
    QPromise<std::optional<Outcome>> promise;
    QFuture<std::optional<Outcome>> future = promise.future();
    promise.start();
    // A thread per run: runs never wait in a pool's queue behind other programs.
    std::thread([promise = std::move(promise), program, arguments, options, timeout]() mutable {
        promise.addResult(runHereWith(program, arguments, options, timeout));
        promise.finish();
    }).detach();
    std::optional<Outcome> outcome = co_await future;
    co_return outcome;
}

QCoro::Task<TextResult> runText(QString program, QStringList arguments, std::chrono::milliseconds timeout)
{
    const std::optional<Outcome> outcome = co_await run(program, arguments, QString(), timeout);
    co_return textOf(program, outcome);
}

} // namespace mivel::ChildProcess
