#pragma once

// A stand-in for the voice model's release host, on loopback: it serves one file at one path
// over HTTP/1.1, honours "Range: bytes=<from>-" with 206 and Content-Range, and can be told to
// cut the connection after part of the file (its Content-Length promising the whole), as a
// dropped connection does. It remembers each request's Range header.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <optional>

namespace mivel::test {

class ReleaseHost final : public QObject
{
public:
    QByteArray file;                 // what the path serves
    QString path = QStringLiteral("/release/");
    QString name;                    // the file's name under `path`
    std::optional<qint64> cutAfter;  // the next answer stops after this many bytes of the file
    QList<QByteArray> ranges;        // each request's Range header ("" when none)

    ReleaseHost()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    [[nodiscard]] QUrl folder() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    [[nodiscard]] int requests() const { return int(ranges.size()); }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
        m_pending.remove(socket);
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        QByteArray range;
        for (const QByteArray &line : lines.mid(1)) {
            if (line.toLower().startsWith("range:"))
                range = line.mid(6).trimmed();
        }
        ranges << range;
        if (first.value(1) != (path + name).toUtf8()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        qint64 from = 0;
        if (range.startsWith("bytes=") && range.endsWith('-'))
            from = range.mid(6, range.size() - 7).toLongLong();
        QByteArray out;
        if (from > 0) {
            if (from >= file.size()) {
                socket->write("HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            out = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + QByteArray::number(from) + '-'
                  + QByteArray::number(file.size() - 1) + '/' + QByteArray::number(file.size()) + "\r\n";
        } else {
            out = "HTTP/1.1 200 OK\r\n";
        }
        const QByteArray body = file.mid(from);
        out += "Content-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(body.size())
               + "\r\nConnection: close\r\n\r\n";
        socket->write(out);
        if (cutAfter) {
            socket->write(body.left(*cutAfter));
            cutAfter.reset();
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(2000)) {
            }
            socket->abort();
            return;
        }
        socket->write(body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

} // namespace mivel::test
