#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <optional>

#include <sys/types.h>

// Unix-domain stream sockets as every local socket of the app uses them (the tool socket
// "mcp.sock" and its bridges, the instance channel): a path that doesn't fit a socket address
// whole is refused, never cut short (a cut path would name another file), and the process at
// the other end must run as this same user (SO_PEERCRED), whichever side we are.
namespace mivel {

// The longest path a Unix socket address holds here: sun_path less its closing zero byte.
[[nodiscard]] qsizetype maxSocketPathBytes();

// Whether `path` fits a Unix socket address whole (and holds no NUL byte).
[[nodiscard]] bool socketPathFits(const QString &path);

// Who is at the other end of a connected Unix socket, as the kernel recorded it.
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

[[nodiscard]] std::optional<PeerCredentials> peerCredentials(int fd);
[[nodiscard]] std::optional<uid_t> peerUid(int fd);

// The one rule for local peers: only a peer whose credentials could be read and whose user is
// `user` is let in.
[[nodiscard]] bool peerAllowed(const std::optional<PeerCredentials> &peer, uid_t user);

// A connected, blocking stream socket (close-on-exec) to the socket at `path`, when the process
// listening there runs as this same user. A listener too busy to take it within `patience`
// counts as unreachable. Error: the errno of the failed step; EPERM when another user listens
// there, ENAMETOOLONG when the path doesn't fit, ETIMEDOUT when the listener stayed busy.
[[nodiscard]] std::expected<int, int> connectUnixSocket(const QString &path, std::chrono::milliseconds patience);

// A listening, non-blocking socket (close-on-exec) bound at `path`, the file made 0600. The
// caller removes a stale file first. Error: the errno of the failed step (ENAMETOOLONG when the
// path doesn't fit); nothing is left at `path` then.
[[nodiscard]] std::expected<int, int> listenUnixSocket(const QString &path, int backlog);

// The next waiting connection on `listener` (non-blocking, close-on-exec), from a peer running
// as `user` (this process's user, ::geteuid(), everywhere but in tests). Error: EAGAIN when none is waiting, EPERM when one came from another user (that one
// is closed; `refused` gets its user id, or -1 when unknown), or the errno of accept.
[[nodiscard]] std::expected<int, int> acceptFromUser(int listener, uid_t user, uid_t *refused = nullptr);

} // namespace mivel
