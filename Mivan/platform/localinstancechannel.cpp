#include "platform/localinstancechannel.h"

#include "platform/unixsocket.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mivel {
namespace {

Q_LOGGING_CATEGORY(lcInstance, "mivel.platform.instance")

// How long a second start waits for the running instance: it may itself still be starting.
constexpr int kForwardTimeoutMs = 5000;
constexpr int kConnectRetryMs = 50;
// A client that connects and sends nothing is dropped after this.
constexpr int kClientIdleMs = 5000;

// Closes a socket descriptor when it goes out of scope.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd = -1;
};

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (r > 0)
            return true;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

QByteArray encode(const InstanceRequest &request)
{
    QJsonArray urls;
    for (const QString &url : request.urls)
        urls.append(url);
    return QJsonDocument(QJsonObject{{QStringLiteral("urls"), urls}}).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<InstanceRequest> decode(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue urls = doc.object().value(QStringLiteral("urls"));
    if (!urls.isArray() || urls.toArray().size() > LocalInstanceChannel::kMaxUrls)
        return std::nullopt;
    InstanceRequest request;
    for (const QJsonValue &url : urls.toArray()) {
        if (!url.isString())
            return std::nullopt;
        request.urls.append(url.toString());
    }
    return request;
}

} // namespace

LocalInstanceChannel::LocalInstanceChannel(const QString &folder, QObject *parent)
    : InstanceChannel(parent)
    , m_folder(folder)
{
}

LocalInstanceChannel::~LocalInstanceChannel()
{
    stopListening();
}

void LocalInstanceChannel::stopListening()
{
    if (m_listener < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_listener);
    m_listener = -1;
    QFile::remove(socketPath());
}

QString LocalInstanceChannel::socketPath() const
{
    return m_folder + QStringLiteral("/instance.sock");
}

std::expected<InstanceChannel::Role, QString> LocalInstanceChannel::claim()
{
    if (m_lock)
        return Role::Primary;
    auto lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/instance.lock"));
    // Never stale by age: a running instance keeps it for days. A lock left by a process that
    // is gone is taken over by QLockFile itself.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return Role::Secondary;
        return std::unexpected(QStringLiteral("Couldn't use Mivel's instance lock in %1.").arg(m_folder));
    }
    m_lock = std::move(lock);
    return Role::Primary;
}

std::expected<void, QString> LocalInstanceChannel::listen()
{
    if (m_listener >= 0)
        return {};
    if (!m_lock)
        return std::unexpected(QStringLiteral("Mivel isn't the running instance."));
    if (!socketPathFits(socketPath()))
        return std::unexpected(QStringLiteral("Mivel's instance socket path is too long: %1").arg(socketPath()));
    // Only the lock holder gets here, so a socket file left behind is stale and safe to remove.
    QFile::remove(socketPath());
    const auto listening = listenUnixSocket(socketPath(), 16);
    if (!listening)
        return std::unexpected(QStringLiteral("Couldn't listen at %1: %2")
                                   .arg(socketPath(), QString::fromLocal8Bit(std::strerror(listening.error()))));
    m_listener = *listening;
    m_notifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalInstanceChannel::accept);
    return {};
}

std::expected<void, QString> LocalInstanceChannel::forward(const InstanceRequest &request)
{
    const QString noAnswer = QStringLiteral("Mivel is already running but didn't answer.");
    if (!socketPathFits(socketPath()))
        return std::unexpected(QStringLiteral("Mivel's instance socket path is too long: %1").arg(socketPath()));

    const QDeadlineTimer deadline(kForwardTimeoutMs);
    Descriptor fd;
    // The running instance may hold the lock but not listen yet. One of another user listening
    // there never hears the links.
    for (;;) {
        const auto connected = connectUnixSocket(socketPath(), std::chrono::milliseconds(0));
        if (connected) {
            fd = Descriptor(*connected);
            break;
        }
        if (connected.error() == EPERM)
            return std::unexpected(QStringLiteral("Another user's program answers at %1; the links weren't sent.").arg(socketPath()));
        if (deadline.hasExpired())
            return std::unexpected(noAnswer);
        QThread::msleep(kConnectRetryMs);
    }
    const QByteArray line = encode(request);
    for (qsizetype sent = 0; sent < line.size();) {
        if (!waitFor(fd.get(), POLLOUT, deadline))
            return std::unexpected(noAnswer);
        const ssize_t n = ::send(fd.get(), line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return std::unexpected(noAnswer);
        sent += std::max<ssize_t>(n, 0);
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!waitFor(fd.get(), POLLIN, deadline))
            return std::unexpected(noAnswer);
        char buffer[64];
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return std::unexpected(noAnswer);
        answer.append(buffer, std::max<ssize_t>(n, 0));
    }
    if (answer.trimmed() != "ok")
        return std::unexpected(QStringLiteral("Mivel is already running and refused the request."));
    return {};
}

void LocalInstanceChannel::accept()
{
    while (m_listener >= 0) {
        const auto accepted = acceptFromUser(m_listener, ::geteuid());
        if (!accepted) {
            if (accepted.error() == EPERM) {
                qCWarning(lcInstance) << "Refused a connection from another user";
                continue;
            }
            if (accepted.error() != EAGAIN)
                qCWarning(lcInstance) << "Couldn't take a connection:" << std::strerror(accepted.error());
            return;
        }
        auto *socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(*accepted, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(*accepted);
            delete socket;
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kClientIdleMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void LocalInstanceChannel::readFrom(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLineBytes) {
            qCWarning(lcInstance) << "Dropped an oversized request from a second start";
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(kMaxLineBytes + 1);
    const std::optional<InstanceRequest> request = decode(line.trimmed());
    if (!request) {
        socket->write("error\n");
        socket->disconnectFromServer();
        return;
    }
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT requested(*request);
}

} // namespace mivel
