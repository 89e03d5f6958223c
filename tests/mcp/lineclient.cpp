#include "mcp/lineclient.h"

#include <QJsonDocument>
#include <QTest>

#include <QFile>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace mivel::test {

LineClient::LineClient(const QString &path)
{
    m_socket.connectToServer(path);
    m_socket.waitForConnected(2000);
}

void LineClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void LineClient::closeWrite()
{
    m_socket.flush();
    ::shutdown(int(m_socket.socketDescriptor()), SHUT_WR);
}

void LineClient::pump()
{
    m_buffer.append(m_socket.readAll());
}

std::optional<QByteArray> LineClient::nextLine(int timeoutMs)
{
    [[maybe_unused]] const bool arrived = QTest::qWaitFor(
        [this] {
            pump();
            return m_buffer.contains('\n') || m_socket.state() == QLocalSocket::UnconnectedState;
        },
        timeoutMs);
    pump();
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return line;
}

std::optional<QJsonObject> LineClient::nextJson(int timeoutMs)
{
    const auto line = nextLine(timeoutMs);
    if (!line)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*line);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

bool LineClient::waitClosed(int timeoutMs)
{
    return QTest::qWaitFor(
        [this] {
            pump();
            return m_socket.state() == QLocalSocket::UnconnectedState;
        },
        timeoutMs);
}

int listenRaw(const QString &path, int backlog)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace mivel::test
