#include "mcp/remotehttp.h"

#include "agent/engines/runhandle.h"
#include "platform/signalwait.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <atomic>

namespace mivel {

using MCPSignIn::Failure;

std::optional<QByteArray> RemoteHttpAnswer::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (!reply)
            return;
        reply->disconnect();
        // A reply that already has its error is only deleted: aborting it again is an error.
        if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
            reply->abort();
        reply->deleteLater();
    }
};

void collectHead(QNetworkReply &reply, RemoteHttpAnswer &answer)
{
    const QVariant code = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.status = code.isValid() ? code.toInt() : 0;
    answer.headers = reply.rawHeaderPairs();
}

} // namespace

QCoro::Task<std::expected<RemoteHttpAnswer, Failure>> remoteExchange(QNetworkAccessManager *network,
                                                                     RemoteHttpRequest request,
                                                                     std::shared_ptr<RunHandle> stop,
                                                                     RemoteBodyReader reader)
{
    const QString host = MCPSignIn::hostOf(request.url, QStringLiteral("the service"));
    if (!network)
        co_return std::unexpected(Failure::network(QStringLiteral("Mivel's network connection is closed.")));
    if (stop && stop->isCancelled())
        co_return std::unexpected(Failure::network(QStringLiteral("The request to %1 was stopped.").arg(host)));

    QNetworkRequest http(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        http.setRawHeader(name, value);
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      request.redirects == RemoteHttpRequest::Redirects::SameOrigin
                          ? QNetworkRequest::SameOriginRedirectPolicy
                          : QNetworkRequest::ManualRedirectPolicy);
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        request.verb == "GET"    ? network->get(http)
        : request.verb == "POST" ? network->post(http, request.body)
                                 : network->sendCustomRequest(http, request.verb, request.body));

    auto stopped = std::make_shared<std::atomic_bool>(false);
    if (stop) {
        QPointer<QNetworkReply> target(reply.get());
        stop->addCancelAction([target, stopped] {
            stopped->store(true);
            if (!target)
                return;
            QMetaObject::invokeMethod(
                target.data(),
                [target] {
                    if (target && !target->isFinished())
                        target->abort();
                },
                Qt::QueuedConnection);
        });
    }

    const auto deadline = std::chrono::steady_clock::now() + request.deadline;
    RemoteHttpAnswer answer;
    qsizetype received = 0;
    for (;;) {
        if (stopped->load())
            co_return std::unexpected(Failure::network(QStringLiteral("The request to %1 was stopped.").arg(host)));
        if (reply->bytesAvailable() > 0) {
            const QByteArray piece = reply->read(qMax<qint64>(1, qMin<qint64>(reply->bytesAvailable(), 1 << 20)));
            received += piece.size();
            if (received > request.maxBody)
                co_return std::unexpected(
                    Failure::network(QStringLiteral("The answer from %1 was too large.").arg(host)));
            answer.body += piece;
            if (reader) {
                collectHead(*reply, answer);
                if (reader(piece, answer)) {
                    answer.endedEarly = true;
                    co_return answer;
                }
            }
            continue;
        }
        if (reply->isFinished())
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            co_return std::unexpected(Failure::network(QStringLiteral("%1 didn't answer in time.").arg(host)));
        SignalWait wait(left);
        wait.on(reply.get(), &QNetworkReply::readyRead).on(reply.get(), &QNetworkReply::finished);
        if (co_await wait == SignalWait::Result::TimedOut)
            co_return std::unexpected(Failure::network(QStringLiteral("%1 didn't answer in time.").arg(host)));
    }
    if (stopped->load())
        co_return std::unexpected(Failure::network(QStringLiteral("The request to %1 was stopped.").arg(host)));

    collectHead(*reply, answer);
    // An error status is still an answer; only a failure without an HTTP answer is a failure.
    if (answer.status == 0 && reply->error() != QNetworkReply::NoError)
        co_return std::unexpected(
            Failure::network(QStringLiteral("Couldn't reach %1: %2").arg(host, reply->errorString())));
    co_return answer;
}

bool isSafeEndpoint(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host().toLower();
    if (host == u"localhost")
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace mivel
