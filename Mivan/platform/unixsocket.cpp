#include "platform/unixsocket.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace mivel {
namespace {

std::optional<sockaddr_un> addressOf(const QString &path)
{
    if (!socketPathFits(path))
        return std::nullopt;
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return address;
}

} // namespace

qsizetype maxSocketPathBytes()
{
    return qsizetype(sizeof(sockaddr_un::sun_path)) - 1;
}

bool socketPathFits(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    return !native.isEmpty() && native.size() <= maxSocketPathBytes() && !native.contains('\0');
}

std::optional<PeerCredentials> peerCredentials(int fd)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

std::optional<uid_t> peerUid(int fd)
{
    const auto peer = peerCredentials(fd);
    if (!peer)
        return std::nullopt;
    return peer->uid;
}

bool peerAllowed(const std::optional<PeerCredentials> &peer, uid_t user)
{
    return peer && peer->uid == user;
}

std::expected<int, int> connectUnixSocket(const QString &path, std::chrono::milliseconds patience)
{
    const auto address = addressOf(path);
    if (!address)
        return std::unexpected(ENAMETOOLONG);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return std::unexpected(errno);
    // A listener whose queue is full refuses with EAGAIN instead of making us wait; one that has
    // stopped accepting gets a short while to catch up, not forever.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::connect(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        ::close(fd);
        return std::unexpected(error == EAGAIN ? ETIMEDOUT : error);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Only our own user's process may hear what we send.
    if (!peerAllowed(peerCredentials(fd), ::geteuid())) {
        ::close(fd);
        return std::unexpected(EPERM);
    }
    return fd;
}

std::expected<int, int> listenUnixSocket(const QString &path, int backlog)
{
    const auto address = addressOf(path);
    if (!address)
        return std::unexpected(ENAMETOOLONG);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return std::unexpected(errno);
    // No umask games (it is process-wide and other threads make files): the socket lives in a
    // 0700 folder, and a peer of another user is refused at accept anyway.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&*address), sizeof *address) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(error);
    }
    ::chmod(address->sun_path, 0600);
    if (::listen(fd, backlog) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(address->sun_path);
        return std::unexpected(error);
    }
    return fd;
}

std::expected<int, int> acceptFromUser(int listener, uid_t user, uid_t *refused)
{
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED)
                continue;
            return std::unexpected(error == EWOULDBLOCK ? EAGAIN : error);
        }
        const auto peer = peerCredentials(fd);
        if (peerAllowed(peer, user))
            return fd;
        if (refused)
            *refused = peer ? peer->uid : uid_t(-1);
        ::close(fd);
        return std::unexpected(EPERM);
    }
}

} // namespace mivel
