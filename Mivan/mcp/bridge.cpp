#include "mcp/bridge.h"

#include "app/environment.h"
#include "mcp/unixsocket.h"
#include "platform/displaycheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace mivel {
namespace {

constexpr size_t kBlock = 65536;

void writeError(const QByteArray &text)
{
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDERR_FILENO, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

[[noreturn]] void fail(const QString &message)
{
    writeError(message.toUtf8());
    ::_exit(1);
}

// Writes all of `data`; false when a write fails or writes nothing. Sockets are written without
// SIGPIPE, so a closed peer is an error value in every process, tests included.
bool writeAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK)
            n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Waits until `fd` is readable or `timeout` passes; true when readable.
bool waitReadable(int fd, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, int(std::max<qint64>(0, left.count())));
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

} // namespace

QByteArray runFirstLine(const QString &runToken)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("mivan_run"), runToken}}).toJson(QJsonDocument::Compact);
}

QByteArray outsideClientFirstLine()
{
    return QByteArrayLiteral("{\"mivan_client\":\"external\"}");
}

namespace {

// Held while one bridge starts the app: bridges started together (an AI app starting its
// servers at once) start one app between them. The others wait for it, then find its socket;
// a second app would only hand "come forward" to the first, and its panel would open. A holder
// that never lets go is waited for no longer than a start takes.
class StartLock
{
public:
    StartLock(const QString &socketPath, ConnectAttempts attempts)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(socketPath).absolutePath());
        (void)::mkdir(folder.constData(), 0700); // where the app makes its socket; usually there
        const QByteArray file = folder + "/mcp-start.lock";
        m_fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0)
            return;
        for (int i = 0; i <= attempts.count; ++i) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            std::this_thread::sleep_for(attempts.interval);
        }
        ::close(std::exchange(m_fd, -1)); // go on without it
    }
    ~StartLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets go of the lock
    }
    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace

std::expected<int, int> connectOrStart(const QString &path, const std::function<void()> &startApp,
                                       ConnectAttempts attempts)
{
    auto fd = connectToolSocket(path);
    if (fd || fd.error() == ENAMETOOLONG)
        return fd;
    const StartLock starting(path, attempts);
    // Another bridge may have started the app while this one waited for the lock.
    fd = connectToolSocket(path);
    if (fd)
        return fd;
    if (startApp)
        startApp();
    for (int i = 0; i < attempts.count; ++i) {
        std::this_thread::sleep_for(attempts.interval);
        fd = connectToolSocket(path);
        if (fd)
            return fd;
    }
    return fd;
}

bool startDetached(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(QDir::homePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // QProcess starts a detached program in a session of its own, so the MCP client ending the
    // bridge's process group doesn't end the app.
    return process.startDetached();
}

QString appExecutable()
{
    // Inside an AppImage this executable lives in a mount that goes away with this process.
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty() && QFileInfo(appImage).isExecutable())
        return appImage;
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QStringList appStartArguments(const QStringList &bridgeArguments)
{
    QStringList arguments{QStringLiteral("--background")};
    for (const QString &argument : bridgeArguments.mid(1))
        if (isTestRunFor({argument}, false))
            arguments << argument;
    return arguments;
}

namespace {

// The requests sent through a bridge that have no reply yet, by id. Only the ids are read: the
// bridge otherwise passes every byte on unchanged.
class PendingRequests
{
public:
    // A line from the client: a request (a method and an id) waits for its reply. Lines are
    // passed on before they are read here, so its reply may have been seen already.
    void sent(const QByteArray &line) { each(line, [this](const QJsonObject &m, const std::string &id) {
        if (m.contains(QLatin1String("method")) && m_early.erase(id) == 0)
            m_ids.insert(id);
    }); }
    // A line from the app: a reply (an id, no method) ends the wait for its request.
    void answered(const QByteArray &line) { each(line, [this](const QJsonObject &m, const std::string &id) {
        if (!m.contains(QLatin1String("method")) && m_ids.erase(id) == 0)
            m_early.insert(id);
    }); }
    [[nodiscard]] bool empty() const { return m_ids.empty(); }

private:
    template<class F>
    static void each(const QByteArray &line, F &&f)
    {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        QJsonArray messages = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
        for (const QJsonValue &value : messages) {
            const QJsonObject message = value.toObject();
            const QJsonValue id = message.value(QLatin1String("id"));
            if (id.isString())
                f(message, "s" + id.toString().toStdString());
            else if (id.isDouble())
                f(message, numberKey(id.toDouble()));
        }
    }

    // A number id's key: a whole number (nearly every id) as its digits, any other number by
    // its shortest exact form ("%.17g" takes a big-number division for a whole number).
    static std::string numberKey(double number)
    {
        constexpr double kExact = 9007199254740992.0; // 2^53
        if (number >= -kExact && number <= kExact && number == double(qint64(number)))
            return "n" + std::to_string(qint64(number));
        return "n" + QByteArray::number(number, 'g', 17).toStdString();
    }

    std::set<std::string> m_ids;
    std::set<std::string> m_early; // replies read before their request was
};

// Splits a byte stream into lines and hands each whole line to `take`.
class LineSplitter
{
public:
    template<class F>
    void feed(const char *data, size_t size, F &&take)
    {
        m_partial.append(data, qsizetype(size));
        qsizetype start = 0;
        for (qsizetype end = m_partial.indexOf('\n'); end >= 0; end = m_partial.indexOf('\n', start)) {
            take(m_partial.mid(start, end - start));
            start = end + 1;
        }
        m_partial.remove(0, start);
        if (m_partial.size() > kMaxKeptLine)
            m_partial.clear(); // a line this long isn't a request whose reply matters here
    }
    [[nodiscard]] QByteArray rest() { return std::exchange(m_partial, {}); }

private:
    static constexpr qsizetype kMaxKeptLine = 32 * 1024 * 1024;
    QByteArray m_partial;
};

} // namespace

int relay(int socket, const QByteArray &firstLine, int input, int output, std::chrono::milliseconds replyWait)
{
    QByteArray first = firstLine;
    first.append('\n');
    writeAll(socket, first.constData(), size_t(first.size())); // a failure shows as the socket ending

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return 0;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto lock = std::make_shared<std::mutex>();
    auto pending = std::make_shared<PendingRequests>();
    auto inputEnded = std::make_shared<std::atomic<bool>>(false);
    // The socket-to-output copy: when the app closes the connection the bridge ends at once,
    // whatever input still holds. Once input has ended, each reply wakes the input side, which
    // waits for the last replies; before that, replies cost the input side nothing.
    std::thread fromApp([socket, output, wakeFd = wake[1], finished, lock, pending, inputEnded] {
        std::vector<char> buffer(kBlock);
        LineSplitter lines;
        const char byte = 1;
        for (;;) {
            const ssize_t n = ::read(socket, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || !writeAll(output, buffer.data(), size_t(n)))
                break;
            {
                std::lock_guard guard(*lock);
                lines.feed(buffer.data(), size_t(n), [&](const QByteArray &line) { pending->answered(line); });
            }
            if (inputEnded->load())
                (void)!::write(wakeFd, &byte, 1);
        }
        finished->store(true);
        (void)!::write(wakeFd, &byte, 1);
    });
    auto drainWake = [fd = wake[0]] {
        char bytes[64];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
    };

    std::vector<char> buffer(kBlock);
    LineSplitter lines;
    for (;;) {
        pollfd fds[2] = {{wake[0], POLLIN, 0}, {input, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (fds[0].revents != 0) {
            drainWake();
            if (finished->load())
                break;
        }
        if (fds[1].revents == 0)
            continue;
        const ssize_t got = ::read(input, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got > 0) {
            // Passed on first: reading the ids must not delay the request.
            if (!writeAll(socket, buffer.data(), size_t(got)))
                break; // the app is gone
            std::lock_guard guard(*lock);
            lines.feed(buffer.data(), size_t(got), [&](const QByteArray &line) { pending->sent(line); });
            continue;
        }
        // Input ended. The app's socket can't be half-closed (its end would take the close for the
        // peer leaving and drop replies still being made), so the connection stays open until
        // every request sent has its reply, the app ends it, or `replyWait` passes.
        inputEnded->store(true);
        QByteArray last;
        {
            std::lock_guard guard(*lock);
            last = lines.rest();
            pending->sent(last);
        }
        // A last request without its line feed is still a request: end its line for the app.
        if (!last.isEmpty() && !writeAll(socket, "\n", 1))
            break;
        const auto deadline = std::chrono::steady_clock::now() + replyWait;
        for (;;) {
            {
                std::lock_guard guard(*lock);
                if (pending->empty())
                    break;
            }
            if (finished->load())
                break;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            if (waitReadable(wake[0], left))
                drainWake();
        }
        break;
    }

    // A reader still waiting on the socket wakes up now; one stuck writing to an output nobody
    // reads is left behind (the process ends right after).
    ::shutdown(socket, SHUT_RDWR);
    if (finished->load() || waitReadable(wake[0], std::chrono::milliseconds(200))) {
        fromApp.join();
        ::close(wake[0]);
        ::close(wake[1]);
    } else {
        fromApp.detach(); // it still holds the write end of the pipe; both stay open
    }
    return 0;
}

bool handOverStdio(int socket, const QByteArray &firstLine, int input, int output)
{
    const auto stream = [](int fd) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
    };
    if (!stream(input) || !stream(output))
        return false;
    QByteArray line = firstLine;
    line.append('\n');
    iovec io{line.data(), size_t(line.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *passed = CMSG_FIRSTHDR(&message);
    passed->cmsg_level = SOL_SOCKET;
    passed->cmsg_type = SCM_RIGHTS;
    passed->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int fds[2] = {input, output};
    std::memcpy(CMSG_DATA(passed), fds, sizeof fds);
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return false;
    // The descriptors went with the first byte; the rest of the line follows them.
    return writeAll(socket, line.constData() + sent, size_t(line.size() - sent));
}

void waitForAppToEnd(int socket)
{
    char block[256];
    for (;;) {
        const ssize_t n = ::read(socket, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
    }
}

namespace {

// Serves the client on this process's standard input and output: handed over to the app when
// they are pipes or sockets (this process then only waits for the app to end the connection),
// otherwise relayed.
int serve(int socket, const QByteArray &firstLine)
{
    if (!handOverStdio(socket, firstLine, STDIN_FILENO, STDOUT_FILENO))
        return relay(socket, firstLine, STDIN_FILENO, STDOUT_FILENO);
    // The app has the client's ends now. This process lets go of its own, so that the client
    // sees its output end once the app is done with it and this process has ended.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    waitForAppToEnd(socket);
    return 0;
}

} // namespace

void runBridge(const QString &socketPath, const QString &runToken)
{
    if (auto fits = checkSocketPath(socketPath); !fits)
        fail(fits.error() + QLatin1Char('\n'));
    auto fd = connectToolSocket(socketPath);
    if (!fd)
        fail(QStringLiteral("Mivel isn't running (no socket at %1).\n").arg(socketPath));
    ::_exit(serve(*fd, runFirstLine(runToken)));
}

void runExternalBridge()
{
    auto path = toolSocketPath();
    if (!path)
        fail(path.error() + QLatin1Char('\n'));
    auto fd = connectOrStart(*path, [] {
        // The app can't start without a display: say so rather than wait for it.
        if (!displayAvailable())
            fail(noDisplayMessage());
        startDetached(appExecutable(), appStartArguments(processArguments()));
    });
    if (!fd)
        fail(QStringLiteral("Mivel isn't running, and couldn't be started.\n"));
    ::_exit(serve(*fd, outsideClientFirstLine()));
}

} // namespace mivel
