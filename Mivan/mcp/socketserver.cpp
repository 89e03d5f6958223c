#include "mcp/socketserver.h"

#include "app/environment.h"
#include "app/settingsstore.h"
#include "mcp/mcplog.h"
#include "mcp/unixsocket.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <utility>

#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

constexpr int kBacklog = 8;

QString describeLiveSocket(const QString &path)
{
    return QStringLiteral("Mivel is already running: another copy answers on its tool socket at %1.").arg(path);
}

// Holds an exclusive lock on the socket's folder while start() looks at and replaces the socket
// file, so that two copies starting at once can't both take the same file for stale.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int m_fd;
};

} // namespace

const QString &SocketServer::notSharedMessage()
{
    // "Your other AIs" is the section of the settings window's AI tab that holds the switch.
    static const QString text = QStringLiteral(
        "Mivel's memory isn't shared with other apps. Turn it on in Mivel \u2192 Settings \u2192 AI \u2192 Your other AIs.");
    return text;
}

const QString &SocketServer::tooLongMessage()
{
    static const QString text = QStringLiteral("Mivel takes messages of at most %1 MiB; a longer one was dropped.")
                                    .arg(kMaxLineBytes / (1024 * 1024));
    return text;
}

const QString &SocketServer::busyMessage()
{
    static const QString text =
        QStringLiteral("Mivel is already working on %1 requests from this app; send this one again when one of "
                       "them has finished.")
            .arg(kMaxCallsInFlight);
    return text;
}

QByteArray jsonRpcError(const QJsonValue &id, int code, const QString &message)
{
    const QJsonObject reply{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), id},
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}},
    };
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray errorReply(const std::optional<QByteArray> &line, int code, const QString &message)
{
    QJsonValue id(0);
    if (line) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(*line, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject() && doc.object().contains(QLatin1String("id")))
            id = doc.object().value(QLatin1String("id"));
    }
    return jsonRpcError(id, code, message);
}

// The socket's own thread, and the way work gets there. `anchor` lives on `thread`: the listener's
// notifier and the connections are its children. Work for the socket's thread is posted to the
// anchor while it is there; once the server is going, posts are dropped (replies of handlers that
// finish after it).
struct SocketServer::Io {
    struct Gate {
        QMutex lock;
        QObject *anchor = nullptr;

        template<class F>
        void post(F &&work)
        {
            QMutexLocker locker(&lock);
            if (anchor)
                QMetaObject::invokeMethod(anchor, std::forward<F>(work), Qt::QueuedConnection);
        }
    };

    Io()
        : anchor(new QObject)
        , gate(std::make_shared<Gate>())
    {
        thread.setObjectName(QStringLiteral("tool socket"));
        anchor->moveToThread(&thread);
        gate->anchor = anchor;
        thread.start();
        // A client's output pipe is written here: one whose reader has gone is an error value
        // (EPIPE), never a signal that ends the process.
        runThere([] {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        });
    }
    ~Io()
    {
        {
            QMutexLocker locker(&gate->lock);
            gate->anchor = nullptr;
        }
        // Deleted on its own thread as the thread finishes, with the connections still open.
        anchor->deleteLater();
        thread.quit();
        thread.wait();
    }
    Io(const Io &) = delete;
    Io &operator=(const Io &) = delete;

    // Runs `work` on the socket's thread and waits for it.
    template<class F>
    void runThere(F &&work)
    {
        if (QThread::currentThread() == &thread)
            work();
        else
            QMetaObject::invokeMethod(anchor, std::forward<F>(work), Qt::BlockingQueuedConnection);
    }

    QThread thread;
    QObject *anchor;
    std::shared_ptr<Gate> gate;
};

// One accepted connection, on the socket's thread: splits its input into lines, binds it to a
// context with the first line, hands each later line to its handler on the server's thread (or
// handles it here, see McpHandler::handleHere) and writes the replies back whole.
//
// Nothing here blocks: the descriptor is read and written as the kernel has input or room, and
// replies are queued here as whole lines. A peer that sends without reading its replies is slowed
// down instead of filling memory: while more than kMaxWriteBacklog bytes wait to be written, no
// further line is taken and nothing more is read (the kernel's buffer fills, and the peer's
// writes wait). The lines read together are handed to the server's thread together; the next are
// taken once their handlers have started (and the replies they had at once are queued here), as
// if the handlers ran here. A peer that leaves has every line it sent handed over before the
// connection counts as closed: its input is read to its end even when its replies can no longer
// be written.
//
// A bridge may hand over its client's own input and output with its first line (two descriptors
// passed with it): the client's lines are then read from the one and the replies written to the
// other, with no copy through the bridge, and the socket stays open only to tell the two sides
// apart when one goes. The client's input ending is not its leaving: the requests read still get
// their replies, and the connection ends (closing the socket, so the bridge ends) once they have
// been written. The bridge leaving ends it as a peer leaving does.
class SocketServer::Connection : public QObject
{
public:
    Connection(SocketServer *owner, QObject *anchor, std::shared_ptr<Io::Gate> gate, int fd)
        : QObject(anchor)
        , m_owner(owner)
        , m_gate(std::move(gate))
        , m_fd(fd)
        , m_inFd(fd)
        , m_outFd(fd)
        , m_reader(new QSocketNotifier(fd, QSocketNotifier::Read, this))
        , m_writer(new QSocketNotifier(fd, QSocketNotifier::Write, this))
        , m_server(owner->m_server)
    {
        m_writer->setEnabled(false);
        connect(m_reader, &QSocketNotifier::activated, this, &Connection::readAvailable);
        connect(m_writer, &QSocketNotifier::activated, this, &Connection::written);
        toOwner([owner = m_owner] { owner->connectionOpened(); });
    }

    ~Connection() override
    {
        closeDescriptor();
        // After every line this connection handed on: the count drops once they have arrived.
        toOwner([owner = m_owner] { owner->connectionClosed(); });
    }

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Queues one reply line and writes what the peer takes now; dropped once the connection is
    // closed or its peer can't be written to any more. Whole lines are queued in order, so lines
    // of concurrent replies never interleave.
    void send(const QByteArray &reply)
    {
        if (m_closed || m_outFd < 0 || m_writeFailed)
            return;
        m_out.reserve(m_out.size() + reply.size() + 1);
        m_out.append(reply);
        m_out.append('\n');
        writePending();
        if (m_paused && replyBacklog() <= kMaxWriteBacklog / 2)
            QMetaObject::invokeMethod(this, &Connection::resume, Qt::QueuedConnection);
    }

private:
    enum class Close { AfterPendingWrites, Now };

    // What the first line bound the connection to, found on the server's thread.
    struct Binding {
        McpHandlerPtr server;
        McpContextPtr context;
        bool outside = false;
        bool refused = false;
        bool close = false;
    };

    // Runs `work` on the server's thread; nothing once the server is going.
    template<class F>
    void toOwner(F &&work)
    {
        if (!m_owner->m_stopping)
            QMetaObject::invokeMethod(m_owner, std::forward<F>(work), Qt::QueuedConnection);
    }

    // On the server's thread: the handler's reply to one line, handed back to the socket's thread.
    // A reply had before the handler's first wait (`started` not yet set) adds its size to
    // `atOnce`: it is queued before the next line's handler starts.
    static QCoro::Task<> answer(std::shared_ptr<Io::Gate> gate, QPointer<Connection> connection, McpHandlerPtr server,
                                QByteArray line, McpContextPtr context, std::shared_ptr<qsizetype> atOnce,
                                std::shared_ptr<bool> started)
    {
        std::optional<QByteArray> reply;
        try {
            reply = co_await server->handle(std::move(line), std::move(context));
        } catch (const std::exception &e) {
            qCWarning(lcMcp) << "a tool socket message failed:" << e.what();
        } catch (...) {
            qCWarning(lcMcp) << "a tool socket message failed";
        }
        if (!*started && reply)
            *atOnce += reply->size() + 1;
        gate->post([connection, server, reply = std::move(reply)] {
            if (connection)
                connection->answered(server, reply);
        });
    }

    // Here, on the socket's thread: a task McpHandler::handleHere started.
    static QCoro::Task<> answerHere(QPointer<Connection> connection, QCoro::Task<std::optional<QByteArray>> task)
    {
        std::optional<QByteArray> reply;
        try {
            reply = co_await std::move(task);
        } catch (const std::exception &e) {
            qCWarning(lcMcp) << "a tool socket message failed:" << e.what();
        } catch (...) {
            qCWarning(lcMcp) << "a tool socket message failed";
        }
        if (!connection)
            co_return;
        --connection->m_inFlight;
        if (reply)
            connection->send(*reply);
        connection->endOnceAnswered();
    }

    void answered(const McpHandlerPtr &server, const std::optional<QByteArray> &reply)
    {
        --m_inFlight;
        if (m_outside)
            m_server = server; // the handler of the sharing settings last read
        if (reply)
            send(*reply);
        endOnceAnswered();
    }

    // Reply bytes waiting for the peer; none once it has gone or can't be written to.
    [[nodiscard]] qsizetype replyBacklog() const
    {
        return m_peerGone || m_writeFailed ? 0 : m_out.size() - m_outFrom;
    }
    [[nodiscard]] bool backlogged() const { return replyBacklog() > kMaxWriteBacklog; }

    // The socket's input, read straight from its descriptor: what the peer sent before it left is
    // all read (up to the end of the input), whatever happened to its replies meanwhile. While
    // lines are with the server's thread, or too many replies wait, nothing is read and the
    // input waits in the kernel; at most kReadBufferBytes are read ahead of the lines taken.
    void readAvailable()
    {
        if (m_inFd < 0)
            return;
        if (m_closed) {
            discardInput();
            return;
        }
        if (m_handing || backlogged()) {
            // Read again once the lines are handed over or the peer has read its replies.
            m_paused = !m_handing;
            m_reader->setEnabled(false);
            return;
        }
        m_reader->setEnabled(true);
        char block[64 * 1024];
        qsizetype read = 0;
        while (read < kReadBufferBytes) {
            const ssize_t n = readInput(block, sizeof block);
            if (n > 0) {
                m_buffer.append(block, n);
                read += n;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                break;
            } else {
                // The end of the input, or the connection failed.
                if (n < 0 && errno != ECONNRESET)
                    qCDebug(lcMcp) << "tool socket connection:" << std::strerror(errno);
                if (m_handedStdio)
                    inputEnded();
                else
                    peerGone();
                return;
            }
        }
        takeLines();
    }

    // After the connection was closed on our side: input is dropped until the peer leaves.
    void discardInput()
    {
        char block[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_inFd, block, sizeof block);
            if (n > 0 || (n < 0 && errno == EINTR))
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (m_handedStdio && m_closing && !m_out.isEmpty() && !m_writeFailed) {
                // The client's input ended, not its output: the last replies are still written.
                m_reader->setEnabled(false);
                return;
            }
            closeDescriptor();
            deleteLater();
            return;
        }
    }

    // Writes what the peer takes now of the replies queued; the rest when it has room.
    void writePending()
    {
        while (m_outFd >= 0 && m_outFrom < m_out.size()) {
            const ssize_t n = m_handedStdio
                ? ::write(m_outFd, m_out.constData() + m_outFrom, size_t(m_out.size() - m_outFrom))
                : ::send(m_outFd, m_out.constData() + m_outFrom, size_t(m_out.size() - m_outFrom),
                         MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0) {
                m_outFrom += n;
            } else if (errno == EINTR) {
                continue;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            } else {
                // The peer has gone: nothing more reaches it, but what it sent before is still read.
                if (errno != EPIPE && errno != ECONNRESET)
                    qCDebug(lcMcp) << "tool socket connection:" << std::strerror(errno);
                m_writeFailed = true;
                m_out.clear();
                m_outFrom = 0;
            }
        }
        if (m_outFrom == m_out.size()) {
            m_out.clear();
            m_outFrom = 0;
        } else if (m_outFrom > m_out.size() / 2) {
            m_out.remove(0, m_outFrom);
            m_outFrom = 0;
        }
        if (m_outFd >= 0)
            m_writer->setEnabled(!m_out.isEmpty());
    }

    void written()
    {
        writePending();
        if (m_closing && (m_out.isEmpty() || m_writeFailed)) {
            closeDescriptor();
            deleteLater();
            return;
        }
        resume();
    }

    // Reads again once the peer has read most of the replies that waited for it.
    void resume()
    {
        if (m_paused && !m_closed && replyBacklog() <= kMaxWriteBacklog / 2) {
            m_paused = false;
            readAvailable();
        }
    }

    void closeDescriptor()
    {
        if (m_fd < 0)
            return;
        m_reader->setEnabled(false);
        m_writer->setEnabled(false);
        if (m_lifeline)
            m_lifeline->setEnabled(false);
        for (int fd : {m_inFd, m_outFd})
            if (fd >= 0 && fd != m_fd)
                ::close(fd);
        ::close(m_fd);
        m_fd = m_inFd = m_outFd = -1;
        m_out.clear();
        m_outFrom = 0;
        for (int fd : std::exchange(m_passed, {}))
            ::close(fd);
    }

    // Reads the connection's input: the socket, or the client's own input once it was handed
    // over. Before the first line is bound, descriptors passed with it are kept.
    ssize_t readInput(char *block, size_t size)
    {
        if (m_handedStdio)
            return ::read(m_inFd, block, size);
        if (m_context || m_refused)
            return ::recv(m_fd, block, size, MSG_DONTWAIT);
        iovec io{block, size};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostPassed)];
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(m_fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0)
            return n;
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                continue;
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                m_passed.append(fd);
            }
        }
        return n;
    }

    // After binding: a client's input and output passed with the first line (pipes or sockets)
    // become the connection's; anything else passed is closed.
    void takePassedStdio()
    {
        const QList<int> passed = std::exchange(m_passed, {});
        const auto streams = [](int fd) {
            struct stat info {};
            return ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
        };
        if (passed.size() != 2 || !streams(passed[0]) || !streams(passed[1])) {
            for (int fd : passed)
                ::close(fd);
            return;
        }
        for (int fd : passed)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        m_handedStdio = true;
        m_inFd = passed[0];
        m_outFd = passed[1];
        delete m_reader;
        delete m_writer;
        m_reader = new QSocketNotifier(m_inFd, QSocketNotifier::Read, this);
        m_writer = new QSocketNotifier(m_outFd, QSocketNotifier::Write, this);
        m_writer->setEnabled(false);
        connect(m_reader, &QSocketNotifier::activated, this, &Connection::readAvailable);
        connect(m_writer, &QSocketNotifier::activated, this, &Connection::written);
        // The socket now only tells when the bridge has gone.
        m_lifeline = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_lifeline, &QSocketNotifier::activated, this, &Connection::bridgeReadable);
    }

    // The socket of a connection whose client's input and output were handed over: the bridge
    // sends nothing more, so what wakes it is the bridge leaving.
    void bridgeReadable()
    {
        char block[256];
        for (;;) {
            const ssize_t n = ::recv(m_fd, block, sizeof block, MSG_DONTWAIT);
            if (n > 0 || (n < 0 && errno == EINTR))
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (m_closed) {
                closeDescriptor();
                deleteLater();
            } else {
                peerGone();
            }
            return;
        }
    }

    // The client's own input ended: every line it sent goes to its handler, the last one too when
    // it has no line feed, and their replies are still written; then the connection ends.
    void inputEnded()
    {
        m_inputEnded = true;
        m_reader->setEnabled(false);
        if (m_handing || takeTheRest()) {
            m_inputEndedWhileHanding = true;
            return;
        }
        endOnceAnswered();
    }

    // Once the client's input has ended and no request waits for its reply: the replies queued
    // are written, then the connection closes.
    void endOnceAnswered()
    {
        if (m_inputEnded && !m_handing && m_inFlight == 0 && m_buffer.isEmpty() && m_fd >= 0
            && !(m_closed && m_closing))
            finish(Close::AfterPendingWrites);
    }

    // Every line still held goes to its handler, the last one too when it has no line feed;
    // true while one of them is still being handed over.
    bool takeTheRest()
    {
        if (m_closed)
            return false;
        takeLines();
        if (!m_closed && !m_skipping && !m_handing && !m_buffer.isEmpty()) {
            m_scanned = 0;
            takeLine(std::exchange(m_buffer, {}));
            handOver();
        }
        return m_handing;
    }

    void takeLines()
    {
        qsizetype start = 0;
        // Bytes before m_scanned were searched already: a long line arriving in many blocks is
        // scanned once, not once per block.
        qsizetype from = m_scanned;
        bool searchedAll = false;
        while (!m_closed && !m_handing) {
            if (backlogged()) {
                m_paused = true;
                break;
            }
            const qsizetype end = m_buffer.indexOf('\n', from);
            if (end < 0) {
                searchedAll = true;
                break;
            }
            if (m_skipping)
                m_skipping = false; // the end of a line that was too long: dropped with it
            else
                takeLine(m_buffer.mid(start, end - start));
            start = from = end + 1;
        }
        if (m_closed)
            return;
        if (!m_batch.isEmpty()) {
            m_buffer.remove(0, start);
            m_scanned = 0;
            handOver();
            return;
        }
        m_buffer.remove(0, start);
        m_scanned = searchedAll ? m_buffer.size() : 0;
        if (!searchedAll)
            return;
        if (m_skipping) {
            // Still inside a line that was too long: nothing of it is kept.
            m_buffer.clear();
            m_scanned = 0;
        } else if (m_buffer.size() > kMaxLineBytes) {
            tooLong();
        }
    }

    // A line longer than kMaxLineBytes: refused with an error, and the rest of it is dropped as
    // it arrives. A first line that long names nobody: the connection closes.
    void tooLong()
    {
        m_buffer.clear();
        m_scanned = 0;
        if (!m_context) {
            qCWarning(lcMcp) << "closed a tool socket connection whose first line passed" << kMaxLineBytes << "bytes";
            finish(Close::Now);
            return;
        }
        m_skipping = true;
        send(jsonRpcError(QJsonValue(QJsonValue::Null), kInvalidRequestCode, tooLongMessage()));
    }

    // The peer's input has ended (or the connection failed). Every line it sent still goes to
    // its handler, in order, the last one too when it has no line feed; their replies reach
    // nobody. The connection ends once they are all handed over.
    void peerGone()
    {
        m_peerGone = true;
        m_paused = false;
        closeDescriptor();
        if (m_handing || takeTheRest()) {
            m_goneWhileHanding = true; // the rest are taken once the ones before are handed over
            return;
        }
        m_closed = true;
        deleteLater();
    }

    void takeLine(const QByteArray &line)
    {
        if (line.isEmpty())
            return;
        if (line.size() > kMaxLineBytes) {
            tooLong();
            return;
        }
        if (m_refused) {
            // The refusal answers the client's first request, by its id, so that the client
            // takes it for the answer it waits for; notifications before it get none.
            if (hasId(line)) {
                send(errorReply(line, kRefusedCode, notSharedMessage()));
                finish(Close::AfterPendingWrites);
            }
            return;
        }
        if (!m_context) {
            bind(line);
            return;
        }
        if (m_inFlight >= kMaxCallsInFlight) {
            // Refused at once rather than queued: the peer learns why and may send it again.
            if (hasId(line))
                send(errorReply(line, kBusyCode, busyMessage()));
            return;
        }
        // What needs nothing of the server's thread is handled here. An outside client's handler
        // is the one of the settings of this moment (sharing is read again for every message);
        // while sharing is off the line goes to the server's thread, which refuses it.
        McpHandlerPtr here = m_server;
        if (m_outside)
            here = m_owner->m_outsideServerNow ? m_owner->m_outsideServerNow() : nullptr;
        std::optional<QCoro::Task<std::optional<QByteArray>>> task;
        try {
            if (here)
                task = here->handleHere(line, m_context);
        } catch (...) {
            task.reset();
        }
        if (task) {
            ++m_inFlight;
            answerHere(QPointer<Connection>(this), std::move(*task));
            return;
        }
        ++m_inFlight;
        m_batch.append(line);
    }

    // Hands the lines taken to the server's thread in one go. There their handlers start one
    // after the other, as long as the replies waiting for the peer (those already queued here,
    // and those the handlers had at once) stay within kMaxWriteBacklog; the lines left over come
    // back and wait, as they would have here.
    void handOver()
    {
        if (m_batch.isEmpty() || m_closed)
            return;
        m_handing = true;
        toOwner([owner = m_owner, gate = m_gate, connection = QPointer<Connection>(this), server = m_server,
                 context = m_context, outside = m_outside, lines = std::exchange(m_batch, {}),
                 backlog = replyBacklog()] {
            auto atOnce = std::make_shared<qsizetype>(0); // bytes of the replies had at once
            QList<QByteArray> rest;
            qsizetype dropped = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (backlog + *atOnce > kMaxWriteBacklog) {
                    rest = lines.mid(i);
                    break;
                }
                const QByteArray &line = lines[i];
                McpHandlerPtr handler = server;
                if (outside) {
                    // Sharing settings are read again for every message: switching sharing off
                    // ends the client here, and the tool set follows the current settings.
                    const auto client = owner->m_externalFor();
                    if (!client || !client->server) {
                        gate->post([connection, line] {
                            if (connection)
                                connection->refuse(line);
                        });
                        dropped = lines.size() - i - 1;
                        break;
                    }
                    handler = client->server;
                }
                auto started = std::make_shared<bool>(false);
                answer(gate, connection, handler, line, context, atOnce, started);
                *started = true;
            }
            gate->post([connection, rest, dropped] {
                if (connection)
                    connection->handedOver(rest, dropped);
            });
        });
    }

    // The server's thread has the lines handed to it, but for `rest` (which wait again, first in
    // line) and `dropped` (after a refusal); the next ones may follow.
    void handedOver(const QList<QByteArray> &rest, qsizetype dropped)
    {
        m_handing = false;
        m_inFlight -= int(rest.size() + dropped);
        if (!rest.isEmpty() && !m_closed) {
            QByteArray back;
            for (const QByteArray &line : rest)
                back += line + '\n';
            m_buffer.prepend(back);
            m_scanned = 0;
        }
        if (m_goneWhileHanding) {
            m_goneWhileHanding = false;
            peerGone();
            return;
        }
        if (m_inputEndedWhileHanding) {
            m_inputEndedWhileHanding = false;
            inputEnded();
            return;
        }
        takeLines();
        readAvailable();
    }

    // Sharing was off when a message of an outside client got to the server's thread.
    void refuse(const QByteArray &line)
    {
        --m_inFlight;
        if (m_closed) {
            endOnceAnswered();
            return;
        }
        send(errorReply(line, kRefusedCode, notSharedMessage()));
        finish(Close::AfterPendingWrites);
    }

    // Whether a line is a request (has a non-null "id"), so that a refusal has someone to go to.
    static bool hasId(const QByteArray &line)
    {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        const QJsonValue id = doc.isObject() ? doc.object().value(QLatin1String("id")) : QJsonValue();
        return !id.isUndefined() && !id.isNull();
    }

    void bind(const QByteArray &line)
    {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            finish(Close::Now);
            return;
        }
        // The factories run on the server's thread; the next lines wait until they have answered.
        m_handing = true;
        toOwner([owner = m_owner, gate = m_gate, connection = QPointer<Connection>(this), first = doc.object()] {
            Binding binding;
            if (first.contains(QLatin1String("mivan_client"))) {
                auto outside = owner->m_externalFor();
                if (!outside || !outside->server || !outside->context) {
                    binding.refused = true; // told at the first request
                } else {
                    binding.server = outside->server;
                    binding.context = outside->context;
                    binding.outside = true;
                }
            } else if (const QJsonValue token = first.value(QLatin1String("mivan_run")); token.isString()) {
                binding.context = owner->m_contextFor(token.toString());
                // An unknown or ended run: close without a word.
                binding.close = !binding.context;
            } else {
                binding.close = true; // a first line that names nobody
            }
            gate->post([connection, binding] {
                if (connection)
                    connection->bound(binding);
            });
        });
    }

    void bound(const Binding &binding)
    {
        if (binding.close) {
            finish(Close::Now);
            return;
        }
        takePassedStdio();
        m_refused = binding.refused;
        if (binding.server)
            m_server = binding.server;
        m_context = binding.context;
        m_outside = binding.outside;
        handedOver({}, 0);
    }

    void finish(Close how)
    {
        m_closed = true;
        m_buffer.clear();
        m_scanned = 0;
        if (how == Close::Now || m_out.isEmpty() || m_outFd < 0 || m_writeFailed) {
            closeDescriptor();
            deleteLater();
            return;
        }
        m_closing = true; // ends once the replies queued are written (or the peer leaves)
    }

    SocketServer *m_owner; // outlives this: its destructor ends the socket's thread first
    std::shared_ptr<Io::Gate> m_gate;
    static constexpr int kMostPassed = 4;

    int m_fd;    // the socket
    int m_inFd;  // where lines are read: the socket, or the client's input handed over
    int m_outFd; // where replies are written: the socket, or the client's output handed over
    QSocketNotifier *m_reader;
    QSocketNotifier *m_writer;
    QSocketNotifier *m_lifeline = nullptr; // the socket, once the client's input and output are ours
    QList<int> m_passed;                   // descriptors passed with the first line, until it is bound
    bool m_handedStdio = false;
    bool m_inputEnded = false; // the client's own input has ended (not the bridge)
    bool m_inputEndedWhileHanding = false;
    QByteArray m_out; // replies queued, written from m_outFrom on
    qsizetype m_outFrom = 0;
    bool m_writeFailed = false; // the peer can't be written to any more
    bool m_closing = false;     // closed on our side once m_out is written
    QByteArray m_buffer;
    qsizetype m_scanned = 0;
    McpHandlerPtr m_server;
    McpContextPtr m_context;
    int m_inFlight = 0;
    bool m_outside = false;
    bool m_refused = false; // an outside client while sharing is off: its first request is refused
    bool m_closed = false;
    bool m_paused = false;   // too many reply bytes wait for the peer: no line is taken
    bool m_skipping = false; // inside a line that was too long, up to its line feed
    bool m_handing = false;  // lines are with the server's thread: the next ones wait
    QList<QByteArray> m_batch; // lines taken, to hand over together
    bool m_goneWhileHanding = false;
    bool m_peerGone = false; // its input has ended: the lines left are taken, however many replies wait
};

SocketServer::SocketServer(QString path, McpHandlerPtr server, ContextFor contextFor, ExternalFor externalFor,
                           QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_server(std::move(server))
    , m_contextFor(std::move(contextFor))
    , m_externalFor(std::move(externalFor))
    , m_allowedPeer(::geteuid())
{
}

SocketServer::~SocketServer()
{
    close();
    m_stopping = true;
    m_io.reset(); // the connections still open end on their own thread
}

std::expected<void, QString> SocketServer::start()
{
    if (m_listener >= 0)
        return {};
    if (auto fits = checkSocketPath(m_path); !fits)
        return std::unexpected(fits.error());
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!ensurePrivateFolder(folder))
        return std::unexpected(
            QStringLiteral("Couldn't open Mivel's tool socket at %1: its folder isn't private to this user.").arg(m_path));

    const QByteArray native = QFile::encodeName(m_path);
    FolderLock lock(folder);

    struct stat existing {};
    if (::lstat(native.constData(), &existing) == 0) {
        if (S_ISSOCK(existing.st_mode)) {
            // One try, no waiting: this runs on the app's main thread.
            auto live = connectToolSocket(m_path, std::chrono::milliseconds(0));
            if (live) {
                ::close(*live);
                return std::unexpected(describeLiveSocket(m_path));
            }
            // Another user's process, or a copy too busy to accept: alive either way.
            if (live.error() == EPERM || live.error() == ETIMEDOUT)
                return std::unexpected(describeLiveSocket(m_path));
        }
        // A socket nobody answers on (left by a crashed run), or a stray file: ours to replace.
        ::unlink(native.constData());
    }

    const auto listening = listenUnixSocket(m_path, kBacklog);
    if (!listening)
        return std::unexpected(QStringLiteral("Couldn't open Mivel's tool socket at %1: %2")
                                   .arg(m_path, QString::fromLocal8Bit(std::strerror(listening.error()))));
    const int fd = *listening;
    struct stat made {};
    if (::lstat(native.constData(), &made) == 0) {
        m_fileDevice = made.st_dev;
        m_fileInode = made.st_ino;
    }
    m_listener = fd;
    if (!m_io)
        m_io = std::make_unique<Io>();
    m_io->runThere([this, fd] {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, m_io->anchor);
        connect(m_notifier, &QSocketNotifier::activated, m_io->anchor, [this] { acceptPending(); });
    });
    return {};
}

void SocketServer::acceptPending()
{
    while (m_listener >= 0 && m_notifier) {
        uid_t refused = 0;
        const auto accepted = acceptFromUser(m_listener, m_allowedPeer, &refused);
        if (!accepted) {
            const int error = accepted.error();
            if (error == EAGAIN)
                return;
            if (error == EPERM) {
                qCWarning(lcMcp) << "refused a tool socket connection from user" << uint(refused);
                if (!m_stopping)
                    QMetaObject::invokeMethod(this, [this, refused] { Q_EMIT peerRefused(uint(refused)); },
                                              Qt::QueuedConnection);
                continue;
            }
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                // Out of descriptors or memory for now: try again in a moment rather than spin.
                qCWarning(lcMcp) << "tool socket can't accept now:" << std::strerror(error);
                m_notifier->setEnabled(false);
                QTimer::singleShot(1000, m_io->anchor, [this] { resumeAccepting(); });
                return;
            }
            qCWarning(lcMcp) << "tool socket stopped accepting:" << std::strerror(error);
            m_notifier->setEnabled(false);
            return;
        }
        new Connection(this, m_io->anchor, m_io->gate, *accepted);
    }
}

void SocketServer::resumeAccepting()
{
    if (m_notifier && m_listener >= 0) {
        m_notifier->setEnabled(true);
        acceptPending();
    }
}

void SocketServer::connectionOpened()
{
    ++m_openConnections;
    Q_EMIT connectionAccepted();
    Q_EMIT connectionsChanged(m_openConnections);
}

void SocketServer::connectionClosed()
{
    --m_openConnections;
    Q_EMIT connectionsChanged(m_openConnections);
}

void SocketServer::close()
{
    if (m_io)
        m_io->runThere([this] {
            delete m_notifier;
            m_notifier = nullptr;
        });
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
    if (m_fileInode != 0) {
        // Remove the file only while it is the socket we made: never another copy's.
        const QByteArray native = QFile::encodeName(m_path);
        struct stat now {};
        if (::lstat(native.constData(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_dev == m_fileDevice
            && now.st_ino == m_fileInode)
            ::unlink(native.constData());
        m_fileInode = 0;
    }
}

} // namespace mivel
