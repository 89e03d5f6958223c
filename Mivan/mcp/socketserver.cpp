#include "mcp/socketserver.h"

#include "app/environment.h"
#include "app/settingsstore.h"
#include "mcp/mcplog.h"
#include "mcp/unixsocket.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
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
    // The settings window's switch is the way for a person; the setting and the real place of
    // the settings file this run reads (a test run keeps its own) are the way for a script.
    // Sharing is read again for every message, so either takes effect at once.
    static const QString text = QStringLiteral(
        "Mivel's memory isn't shared with other apps. To share it, open Mivel Settings \u2192 AI and turn on "
        "\u201cLet my other AI apps use Mivel's memory\u201d, or set \"ext.enabled\": true in %1.")
        .arg(settingsFolder() + QLatin1Char('/') + QLatin1String(isTestRun() ? kTestRunSettingsDomain : kSettingsDomain)
             + QStringLiteral(".json"));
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

// One accepted connection: splits its input into lines, binds it to a context with the first
// line, starts one handler task per later line and writes the replies back whole.
//
// Nothing here blocks: replies are queued on the socket and written as the peer reads them. A
// peer that sends without reading its replies is slowed down instead of filling memory: while
// more than kMaxWriteBacklog bytes wait to be written, no further line is taken (the socket's
// read buffer fills, then the kernel's, and the peer's writes wait).
class SocketServer::Connection : public QObject
{
public:
    Connection(SocketServer *owner, QLocalSocket *socket)
        : QObject(owner)
        , m_owner(owner)
        , m_socket(socket)
        , m_server(owner->m_server)
    {
        ++owner->m_openConnections;
        socket->setParent(this);
        socket->setReadBufferSize(kReadBufferBytes);
        connect(socket, &QLocalSocket::readyRead, this, &Connection::readAvailable);
        connect(socket, &QLocalSocket::bytesWritten, this, &Connection::written);
        connect(socket, &QLocalSocket::disconnected, this, &Connection::peerGone);
        connect(socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
            if (error != QLocalSocket::PeerClosedError)
                qCDebug(lcMcp) << "tool socket connection:" << m_socket->errorString();
        });
    }

    ~Connection() override
    {
        if (m_owner) {
            --m_owner->m_openConnections;
            Q_EMIT m_owner->connectionsChanged(m_owner->m_openConnections);
        }
    }

    // Writes one reply line; dropped once the connection is closed.
    void send(const QByteArray &reply)
    {
        if (m_closed || m_socket->state() != QLocalSocket::ConnectedState)
            return;
        QByteArray line;
        line.reserve(reply.size() + 1);
        line.append(reply);
        line.append('\n');
        // QLocalSocket queues the whole line and writes it out in order, so lines of concurrent
        // replies never interleave.
        m_socket->write(line);
    }

    static QCoro::Task<> answer(QPointer<Connection> connection, McpHandlerPtr server, QByteArray line,
                                McpContextPtr context)
    {
        std::optional<QByteArray> reply;
        try {
            reply = co_await server->handle(std::move(line), std::move(context));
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
    }

private:
    enum class Close { AfterPendingWrites, Now };

    [[nodiscard]] bool backlogged() const { return m_socket->bytesToWrite() > kMaxWriteBacklog; }

    void readAvailable()
    {
        if (m_closed)
            return;
        if (backlogged()) {
            m_paused = true;
            return;
        }
        m_buffer.append(m_socket->readAll());
        takeLines();
    }

    void written()
    {
        // Resumes once the peer has read most of what waited for it.
        if (m_paused && !m_closed && m_socket->bytesToWrite() <= kMaxWriteBacklog / 2) {
            m_paused = false;
            readAvailable();
        }
    }

    void takeLines()
    {
        qsizetype start = 0;
        // Bytes before m_scanned were searched already: a long line arriving in many blocks is
        // scanned once, not once per block.
        qsizetype from = m_scanned;
        bool searchedAll = false;
        while (!m_closed) {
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

    void peerGone()
    {
        if (!m_closed) {
            readAvailable();
            // Input that ends without a line feed still delivers its last line.
            if (!m_closed && !m_paused && !m_skipping && !m_buffer.isEmpty()) {
                m_scanned = 0;
                takeLine(std::exchange(m_buffer, {}));
            }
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
        if (m_outside) {
            // Sharing settings are read again for every message: switching sharing off ends the
            // client here, and the tool set follows the current settings.
            auto outside = m_owner ? m_owner->m_externalFor() : std::nullopt;
            if (!outside || !outside->server) {
                send(errorReply(line, kRefusedCode, notSharedMessage()));
                finish(Close::AfterPendingWrites);
                return;
            }
            m_server = outside->server;
        }
        if (m_inFlight >= kMaxCallsInFlight) {
            // Refused at once rather than queued: the peer learns why and may send it again.
            if (hasId(line))
                send(errorReply(line, kBusyCode, busyMessage()));
            return;
        }
        ++m_inFlight;
        answer(QPointer<Connection>(this), m_server, line, m_context);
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
        if (error.error != QJsonParseError::NoError || !doc.isObject() || !m_owner) {
            finish(Close::Now);
            return;
        }
        const QJsonObject first = doc.object();
        if (first.contains(QLatin1String("mivan_client"))) {
            auto outside = m_owner->m_externalFor();
            if (!outside || !outside->server || !outside->context) {
                m_refused = true; // told at the first request
                return;
            }
            m_server = outside->server;
            m_context = outside->context;
            m_outside = true;
            return;
        }
        const QJsonValue token = first.value(QLatin1String("mivan_run"));
        if (token.isString()) {
            if (McpContextPtr context = m_owner->m_contextFor(token.toString())) {
                m_context = std::move(context);
                return;
            }
        }
        // An unknown or ended run, or a first line that names nobody: close without a word.
        finish(Close::Now);
    }

    void finish(Close how)
    {
        m_closed = true;
        m_buffer.clear();
        m_scanned = 0;
        if (how == Close::Now)
            m_socket->abort();
        else
            m_socket->disconnectFromServer();
        if (m_socket->state() == QLocalSocket::UnconnectedState)
            deleteLater();
        // Otherwise the disconnected signal follows once pending writes are out.
    }

    QPointer<SocketServer> m_owner;
    QLocalSocket *m_socket;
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
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SocketServer::acceptPending);
    return {};
}

void SocketServer::acceptPending()
{
    while (m_listener >= 0) {
        uid_t refused = 0;
        const auto accepted = acceptFromUser(m_listener, m_allowedPeer, &refused);
        if (!accepted) {
            const int error = accepted.error();
            if (error == EAGAIN)
                return;
            if (error == EPERM) {
                qCWarning(lcMcp) << "refused a tool socket connection from user" << uint(refused);
                Q_EMIT peerRefused(uint(refused));
                continue;
            }
            if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
                // Out of descriptors or memory for now: try again in a moment rather than spin.
                qCWarning(lcMcp) << "tool socket can't accept now:" << std::strerror(error);
                m_notifier->setEnabled(false);
                QTimer::singleShot(1000, this, &SocketServer::resumeAccepting);
                return;
            }
            qCWarning(lcMcp) << "tool socket stopped accepting:" << std::strerror(error);
            m_notifier->setEnabled(false);
            return;
        }
        const int fd = *accepted;
        auto *socket = new QLocalSocket;
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(fd);
            delete socket;
            continue;
        }
        new Connection(this, socket);
        Q_EMIT connectionAccepted();
        Q_EMIT connectionsChanged(m_openConnections);
    }
}

void SocketServer::resumeAccepting()
{
    if (m_notifier && m_listener >= 0) {
        m_notifier->setEnabled(true);
        acceptPending();
    }
}

void SocketServer::close()
{
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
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
