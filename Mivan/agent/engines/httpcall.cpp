#include "agent/engines/httpcall.h"

#include "agent/engines/apierrors.h"

#include <QBuffer>

namespace mivel {

HttpCall::HttpCall(QNetworkAccessManager &session, const QNetworkRequest &request, const QByteArray &verb,
                   const QByteArray &body, std::chrono::milliseconds inactivityTimeout)
    : m_inactivity(inactivityTimeout)
{
    if (verb == "GET")
        m_reply = session.get(request);
    else if (verb == "POST")
        m_reply = session.post(request, body);
    else
        m_reply = session.sendCustomRequest(request, verb, body);
    m_anchor = std::shared_ptr<QObject>(new QObject, [](QObject *o) { o->deleteLater(); });
}

HttpCall::~HttpCall()
{
    if (m_reply) {
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpCall::abortOnCancel(RunHandle &handle)
{
    handle.addCancelAction([anchor = m_anchor, reply = m_reply] {
        QMetaObject::invokeMethod(
            anchor.get(),
            [reply] {
                if (reply && !reply->isFinished())
                    reply->abort();
            },
            Qt::QueuedConnection);
    });
}

SignalWait HttpCall::activity() const
{
    SignalWait wait(m_inactivity);
    QNetworkReply *r = m_reply.data();
    wait.on(r, &QNetworkReply::metaDataChanged).on(r, &QNetworkReply::readyRead).on(r, &QNetworkReply::finished);
    return wait;
}

QByteArray HttpCall::readAvailable() const
{
    return m_reply->isOpen() ? m_reply->readAll() : QByteArray();
}

std::optional<int> HttpCall::status() const
{
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid())
        return std::nullopt;
    return code.toInt();
}

std::optional<EngineFailure> HttpCall::transportError() const
{
    if (m_timedOut)
        return timedOutFailure();
    if (m_reply->error() == QNetworkReply::NoError)
        return std::nullopt;
    return transportFailure(m_reply->error(), m_reply->errorString());
}

void HttpCall::timeOut()
{
    m_timedOut = true;
    if (!m_reply->isFinished())
        m_reply->abort();
}

QCoro::AsyncGenerator<std::expected<HttpAnswer, EngineFailure>>
fetchOnce(QNetworkAccessManager *session, QNetworkRequest request, QByteArray verb, QByteArray body,
          std::chrono::milliseconds inactivityTimeout, std::shared_ptr<RunHandle> handle, qsizetype maxBody)
{
    std::expected<HttpAnswer, EngineFailure> item; // built before each co_yield, see streamLines
    if (!session) {
        item = std::unexpected(EngineFailure::offline(QStringLiteral("Mivel's network connection is closed.")));
        co_yield item;
        co_return;
    }
    HttpCall call(*session, request, verb, body, inactivityTimeout);
    if (handle)
        call.abortOnCancel(*handle);
    QNetworkReply *reply = call.reply();
    HttpAnswer answer;
    for (;;) {
        const QByteArray chunk = call.readAvailable();
        if (answer.body.size() < maxBody)
            answer.body += chunk.left(maxBody - answer.body.size());
        if (reply->isFinished() && reply->bytesAvailable() == 0)
            break;
        if (reply->bytesAvailable() > 0)
            continue;
        if (co_await call.activity() == SignalWait::Result::TimedOut)
            call.timeOut();
    }
    answer.status = call.status();
    // An HTTP answer with an error status is an answer; only the transport's own errors fail.
    if (call.timedOut() || (reply->error() != QNetworkReply::NoError
                            && (!answer.status || reply->error() < QNetworkReply::ContentAccessDenied))) {
        item = std::unexpected(*call.transportError());
        co_yield item;
        co_return;
    }
    item = std::move(answer);
    co_yield item;
}

QCoro::Task<std::expected<HttpAnswer, EngineFailure>> fetchAnswer(QNetworkAccessManager *session, QNetworkRequest request,
                                                                 QByteArray verb, QByteArray body,
                                                                 std::chrono::milliseconds inactivityTimeout,
                                                                 qsizetype maxBody)
{
    auto fetch = fetchOnce(session, std::move(request), std::move(verb), std::move(body), inactivityTimeout, nullptr, maxBody);
    auto it = co_await fetch.begin();
    if (it == fetch.end())
        co_return std::unexpected(EngineFailure::failed(QStringLiteral("The request ended without an answer.")));
    co_return std::move(*it);
}

QNetworkRequest jsonRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

} // namespace mivel
