#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QString>

#include <optional>

namespace mivel::test {

// A peer of the tool socket for tests: newline-delimited lines over a QLocalSocket, with waits
// that run the event loop so the server in the same thread can answer.
class LineClient
{
public:
    explicit LineClient(const QString &path);

    [[nodiscard]] bool isConnected() const { return m_socket.state() == QLocalSocket::ConnectedState; }
    void send(const QByteArray &bytes);
    void sendLine(const QByteArray &line) { send(line + '\n'); }
    // Ends the sending half; replies can still arrive until the server closes.
    void closeWrite();

    // The next received line without its line feed; none when the connection closed first or
    // the time ran out.
    std::optional<QByteArray> nextLine(int timeoutMs = 5000);
    std::optional<QJsonObject> nextJson(int timeoutMs = 5000);
    // True once the server has closed the connection (within the time).
    bool waitClosed(int timeoutMs = 5000);
    // Everything received and not yet taken as a line.
    [[nodiscard]] QByteArray pending() const { return m_buffer; }

private:
    void pump();

    QLocalSocket m_socket;
    QByteArray m_buffer;
};

// A bare listening Unix socket at `path` (nothing accepts on it); its descriptor. `backlog` 0
// keeps its queue as short as the system allows.
int listenRaw(const QString &path, int backlog = 8);

} // namespace mivel::test
