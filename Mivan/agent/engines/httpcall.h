#pragma once

#include "agent/engines/engine.h"

#include "platform/signalwait.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <chrono>
#include <memory>

namespace mivel {

// One HTTP request in flight, owned by the coroutine that sent it. The reply is aborted when
// the call is destroyed unfinished (its reader dropped the stream) and when the turn's
// RunHandle is cancelled; waiting for activity has an inactivity time-out.
//
// Use it from the thread of the QNetworkAccessManager.
class HttpCall
{
public:
    HttpCall(QNetworkAccessManager &session, const QNetworkRequest &request, const QByteArray &verb,
             const QByteArray &body, std::chrono::milliseconds inactivityTimeout);
    ~HttpCall();
    HttpCall(const HttpCall &) = delete;
    HttpCall &operator=(const HttpCall &) = delete;

    // Cancelling `handle` aborts the request (posted to the reply's thread).
    void abortOnCancel(RunHandle &handle);

    // An awaitable that resumes at the next sign of life of the reply (headers, data, end) or
    // after the inactivity time-out.
    [[nodiscard]] SignalWait activity() const;

    [[nodiscard]] QNetworkReply *reply() const { return m_reply; }
    // The body bytes that arrived so far and were not read yet (none once the reply was aborted).
    [[nodiscard]] QByteArray readAvailable() const;
    // The HTTP status once the headers are in; none before (or without an HTTP answer).
    [[nodiscard]] std::optional<int> status() const;
    [[nodiscard]] bool headersIn() const { return status().has_value() || m_reply->isFinished(); }
    [[nodiscard]] bool isFinished() const { return m_reply->isFinished(); }
    // The transport failure of a finished reply, none when it ended well.
    [[nodiscard]] std::optional<EngineFailure> transportError() const;

    // Ends the request now because nothing came for too long.
    void timeOut();
    [[nodiscard]] bool timedOut() const { return m_timedOut; }

private:
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<QObject> m_anchor; // lives in the reply's thread; cancel posts to it
    std::chrono::milliseconds m_inactivity;
    bool m_timedOut = false;
};

// A whole answer: its status (none without an HTTP answer) and the start of its body.
struct HttpAnswer {
    std::optional<int> status;
    QByteArray body;
};

// Sends one request and reads its whole answer, keeping at most `maxBody` bytes of the body
// (the rest is read and dropped). Gives exactly one item: the answer, or the failure of the
// transport (no connection, `inactivityTimeout` without activity, cancelled through `handle`).
// A generator so that a stream awaiting it can be dropped at any time.
[[nodiscard]] QCoro::AsyncGenerator<std::expected<HttpAnswer, EngineFailure>>
fetchOnce(QNetworkAccessManager *session, QNetworkRequest request, QByteArray verb, QByteArray body,
          std::chrono::milliseconds inactivityTimeout, std::shared_ptr<RunHandle> handle, qsizetype maxBody);

// Takes the one item of fetchOnce.
[[nodiscard]] QCoro::Task<std::expected<HttpAnswer, EngineFailure>>
fetchAnswer(QNetworkAccessManager *session, QNetworkRequest request, QByteArray verb, QByteArray body,
            std::chrono::milliseconds inactivityTimeout, qsizetype maxBody);

// A request for a JSON API: the content type set, redirects not followed (an API key must
// never be sent on to another address).
[[nodiscard]] QNetworkRequest jsonRequest(const QUrl &url);

} // namespace mivel
