#pragma once

// One HTTP exchange, the one road to the network for every area. Each exchange has a deadline
// for the whole answer and an optional inactivity time-out, a cap on the body bytes it reads,
// a redirect policy, and a stop that works from any thread; its failures are typed.
//
// Two ways to use it, both safe to abandon (a stream that awaits them may be dropped at any
// time):
//   - `httpExchange` / `httpFetch` read a whole answer, optionally looking at the body as it
//     arrives and ending early;
//   - an `HttpExchange` object is read piece by piece by a stream (server-sent events).
//
// Use it from the thread of the QNetworkAccessManager.

#include "platform/signalwait.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace mivel {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Something that can stop work from any thread (a turn's RunHandle, a sign-in's): actions
// added run once when it stops, at once when it already has. Actions may run on any thread.
class StopSource
{
public:
    virtual ~StopSource() = default;
    virtual void addStopAction(std::function<void()> action) = 0;
    // Whether a stop made on the thread of the work ends that work before the stop returns.
    // False (a user's Stop): the work ends at the next turn of its thread's event loop, so nothing
    // resumes inside the caller. True: for an owner that stops its work as it goes; an exchange
    // then aborts its reply at once and its reader resumes inside the stop, before the network
    // manager can go with the reply unfinished (which would leave the reader waiting for good).
    [[nodiscard]] virtual bool stopsInPlace() const { return false; }
};

struct HttpRequest {
    enum class Redirects {
        None,       // a redirect is the answer (its 3xx status and Location); API requests, tokens
        SameOrigin, // followed to the same scheme, host and port (metadata reads)
        HttpsOnly,  // followed from https to https, any host (downloads)
    };

    QUrl url;
    QByteArray verb = "GET";
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds deadline{std::chrono::minutes(1)}; // the whole exchange; 0: none
    std::chrono::milliseconds inactivity{0}; // nothing arriving for this long fails it; 0: none
    qsizetype maxBody = 1024 * 1024;         // more body bytes than this fail the exchange
    Redirects redirects = Redirects::None;
    int maxRedirects = 5;
    // TLS settings of this request (extra trusted authorities); none: the defaults.
    std::optional<QSslConfiguration> sslConfiguration;
};

struct HttpError {
    enum class Kind {
        Closed,      // there is no network session
        Unreachable, // no connection: refused, unknown host, dropped before an answer
        TimedOut,    // the deadline or the inactivity time-out passed
        TooLarge,    // the body went over the cap
        Redirect,    // a redirect the policy refuses (another origin, https to http, too many)
        Stopped,     // stopped through its StopSource or stop()
        Transport,   // any other failure without an HTTP answer (TLS, protocol)
    };

    Kind kind = Kind::Transport;
    QString host; // the host the request went to, for messages
    QString detail; // Qt's text for transport failures
    QNetworkReply::NetworkError code = QNetworkReply::NoError;

    // One sentence in the app's words naming the host.
    [[nodiscard]] QString message() const;
};

struct HttpAnswer {
    int status = 0; // 0: no HTTP answer
    HttpHeaders headers;
    QByteArray body;
    bool endedEarly = false; // the reader had what it needed; the rest was not read

    // The first header of that name, compared without regard to case; none when absent.
    [[nodiscard]] std::optional<QByteArray> header(QByteArrayView name) const;
    [[nodiscard]] bool isSuccess() const { return status >= 200 && status <= 299; }
};

// Looks at the body as it arrives: called with each new piece and the answer so far (status,
// headers and the body read until now, the piece included). Returning true ends the exchange
// there, successfully.
using HttpBodyReader = std::function<bool(QByteArrayView piece, const HttpAnswer &soFar)>;

// One request in flight, owned by the coroutine that reads it. The request is aborted when the
// exchange is destroyed unfinished.
class HttpExchange
{
public:
    // A null `network` makes an exchange that has already failed (Closed).
    HttpExchange(QNetworkAccessManager *network, HttpRequest request, StopSource *stop = nullptr);
    ~HttpExchange();
    HttpExchange(const HttpExchange &) = delete;
    HttpExchange &operator=(const HttpExchange &) = delete;

    // Stops the exchange; it fails with Stopped. Call it on the network's thread (the
    // StopSource's actions may run on any).
    void stop();

    // The body bytes that arrived and were not read yet (at most `most`), an empty piece when
    // none did, or the exchange's failure. Checks the deadline and the inactivity time-out.
    [[nodiscard]] std::expected<QByteArray, HttpError> read(qsizetype most = 1 << 20);
    // The answer ended well and every byte of it was read.
    [[nodiscard]] bool atEnd() const;
    // The status and headers are in (or the exchange ended without them).
    [[nodiscard]] bool headersIn() const;
    [[nodiscard]] int status() const; // 0 until the headers are in
    [[nodiscard]] HttpHeaders headers() const;

    // An awaitable that resumes at the next sign of life (headers, data, end) or when the
    // deadline or inactivity time-out may have passed; read() then says which.
    [[nodiscard]] SignalWait activity() const;

private:
    [[nodiscard]] HttpError failure(HttpError::Kind kind) const;
    [[nodiscard]] std::optional<HttpError> endedBadly() const;

    HttpRequest m_request;
    QString m_host;
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<std::atomic_bool> m_stopped = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<std::chrono::steady_clock::time_point> m_lastActivity;
    std::chrono::steady_clock::time_point m_deadline;
    qsizetype m_received = 0;
    std::optional<HttpError> m_failed;
    std::shared_ptr<bool> m_redirectRefused = std::make_shared<bool>(false); // set by the redirect check
};

// Sends `request` and reads its whole answer. Gives exactly one item: the answer (an HTTP answer
// of any status is an answer) or the failure. A generator, so that a stream awaiting it can be
// dropped at any time.
[[nodiscard]] QCoro::AsyncGenerator<std::expected<HttpAnswer, HttpError>>
httpExchange(QNetworkAccessManager *network, HttpRequest request, std::shared_ptr<StopSource> stop = nullptr,
             HttpBodyReader reader = {});

// Takes the one item of httpExchange; for callers that are tasks themselves.
[[nodiscard]] QCoro::Task<std::expected<HttpAnswer, HttpError>>
httpFetch(QNetworkAccessManager *network, HttpRequest request, std::shared_ptr<StopSource> stop = nullptr,
          HttpBodyReader reader = {});

} // namespace mivel
