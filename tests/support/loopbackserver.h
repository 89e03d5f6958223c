#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpSocket;

namespace mivel::test {

// A loopback HTTP/1.1 server for faking network peers. It listens on 127.0.0.1 on a free port,
// parses each request (method, target, headers, Content-Length or chunked body), records it and
// answers it with a script of raw bytes written in steps: with delays, a close in the middle of
// a stream, or no end at all (the connection stays open and idle).
//
//   LoopbackServer server;
//   server.setHandler([](const LoopbackServer::Request &r) {
//       return LoopbackServer::Script::chunked(200, "text/event-stream")
//           .chunk("data: {}\n\n", 5).endChunks();
//   });
//   QUrl base = server.url();
//
// The server runs on the thread that made it; tests drive the event loop while they wait.
class LoopbackServer : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent ("/v1/messages?x=1")
        QList<std::pair<QByteArray, QByteArray>> headers; // names lower-cased, in order
        QByteArray body;

        [[nodiscard]] QByteArray path() const; // target without the query
        [[nodiscard]] QByteArray header(const QByteArray &name) const; // first match, case-insensitive
        [[nodiscard]] bool hasHeader(const QByteArray &name) const;
        [[nodiscard]] QJsonObject json() const; // the body as a JSON object (empty when it is not one)
    };

    // What to send back, as steps of raw bytes.
    class Script
    {
    public:
        enum class End { Close, StayOpen };
        struct Step {
            int delayMs = 0; // wait before writing
            QByteArray bytes;
        };

        // A whole answer with Content-Length, then the connection closes.
        static Script complete(int status, const QByteArray &body,
                               const QByteArray &contentType = "application/json",
                               const QList<std::pair<QByteArray, QByteArray>> &headers = {});
        // The status line and headers of a chunked answer; add chunks, then endChunks() for a
        // proper end, or close() to cut the stream, or stayOpen() to go idle.
        static Script chunked(int status, const QByteArray &contentType,
                              const QList<std::pair<QByteArray, QByteArray>> &headers = {});
        // Nothing written yet: build the answer from raw bytes.
        static Script raw();

        Script &write(const QByteArray &bytes, int delayMs = 0); // raw bytes
        Script &chunk(const QByteArray &bytes, int delayMs = 0); // one chunk of a chunked body
        Script &chunks(const QList<QByteArray> &pieces, int delayMs = 0);
        Script &endChunks(int delayMs = 0); // the zero chunk; then the connection closes
        Script &close(int delayMs = 0);     // close the connection after the steps so far
        Script &stayOpen();                 // never close; the connection idles

        [[nodiscard]] const QList<Step> &steps() const { return m_steps; }
        [[nodiscard]] End end() const { return m_end; }
        [[nodiscard]] int closeDelayMs() const { return m_closeDelayMs; }

    private:
        QList<Step> m_steps;
        End m_end = End::Close;
        int m_closeDelayMs = 0;
    };

    using Handler = std::function<Script(const Request &)>;

    explicit LoopbackServer(QObject *parent = nullptr);
    // The same over TLS with this certificate and key (url() is then https).
    explicit LoopbackServer(const QSslConfiguration &tls, QObject *parent = nullptr);
    ~LoopbackServer() override;

    // Answers every request; the default handler answers 404.
    void setHandler(Handler handler);
    // Answers requests to one exact path (without query) with `handler`; others go to the
    // general handler.
    void route(const QByteArray &path, Handler handler);

    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QUrl url() const; // http://127.0.0.1:<port>

    // Every request received so far, in order.
    [[nodiscard]] const QList<Request> &requests() const { return m_requests; }
    // Runs the event loop until at least `count` requests arrived or `timeoutMs` passed.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // Connections currently open.
    [[nodiscard]] int openConnections() const;
    // Runs the event loop until no connection is open or `timeoutMs` passed.
    bool waitForNoConnections(int timeoutMs = 5000);

Q_SIGNALS:
    void requestReceived();

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(Connection *c);
    void runScript(Connection *c, Script script);
    void runStep(Connection *c, qsizetype index);
    void finish(Connection *c);
    void drop(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    Handler m_handler;
    QHash<QByteArray, Handler> m_routes;
    QList<Request> m_requests;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace mivel::test
