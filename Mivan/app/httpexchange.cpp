#include "app/httpexchange.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>

namespace mivel {

namespace {

using Clock = std::chrono::steady_clock;

QString hostName(const QUrl &url)
{
    const QString host = url.host();
    return host.isEmpty() ? QStringLiteral("the server") : host;
}

HttpError::Kind kindOf(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpError::Kind::Unreachable;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpError::Kind::TimedOut;
    case QNetworkReply::OperationCanceledError:
        return HttpError::Kind::Stopped;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return HttpError::Kind::Redirect;
    default:
        return HttpError::Kind::Transport;
    }
}

QNetworkRequest::RedirectPolicy policyOf(HttpRequest::Redirects redirects)
{
    switch (redirects) {
    case HttpRequest::Redirects::None:
        return QNetworkRequest::ManualRedirectPolicy;
    case HttpRequest::Redirects::SameOrigin:
        return QNetworkRequest::SameOriginRedirectPolicy;
    case HttpRequest::Redirects::HttpsOnly:
        return QNetworkRequest::UserVerifiedRedirectPolicy;
    }
    return QNetworkRequest::ManualRedirectPolicy;
}

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
}

} // namespace

QString HttpError::message() const
{
    switch (kind) {
    case Kind::Closed:
        return QStringLiteral("Mivel's network connection is closed.");
    case Kind::Unreachable:
    case Kind::Transport:
        return QStringLiteral("Couldn't reach %1: %2").arg(host, detail);
    case Kind::TimedOut:
        return QStringLiteral("%1 didn't answer in time.").arg(host);
    case Kind::TooLarge:
        return QStringLiteral("The answer from %1 was too large.").arg(host);
    case Kind::Redirect:
        return QStringLiteral("%1 sent Mivel on to another address, which Mivel doesn't follow.").arg(host);
    case Kind::Stopped:
        return QStringLiteral("The request to %1 was stopped.").arg(host);
    }
    return detail;
}

std::optional<QByteArray> HttpAnswer::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers)
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

HttpExchange::HttpExchange(QNetworkAccessManager *network, HttpRequest request, StopSource *stop)
    : m_request(std::move(request))
    , m_host(hostName(m_request.url))
    , m_lastActivity(std::make_shared<Clock::time_point>(Clock::now()))
    , m_deadline(m_request.deadline > std::chrono::milliseconds::zero() ? Clock::now() + m_request.deadline
                                                                         : Clock::time_point::max())
{
    if (!network) {
        m_failed = failure(HttpError::Kind::Closed);
        return;
    }
    QNetworkRequest http(m_request.url);
    for (const auto &[name, value] : std::as_const(m_request.headers))
        http.setRawHeader(name, value);
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, policyOf(m_request.redirects));
    http.setMaximumRedirectsAllowed(m_request.maxRedirects);
    // No cookies kept or sent: every exchange stands on its own.
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    if (m_request.sslConfiguration)
        http.setSslConfiguration(*m_request.sslConfiguration);

    if (m_request.verb == "GET")
        m_reply = network->get(http);
    else if (m_request.verb == "POST")
        m_reply = network->post(http, m_request.body);
    else
        m_reply = network->sendCustomRequest(http, m_request.verb, m_request.body);

    QNetworkReply *reply = m_reply.data();
    auto touch = [last = m_lastActivity] { *last = Clock::now(); };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, touch);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, touch);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, touch);
    if (m_request.redirects == HttpRequest::Redirects::HttpsOnly) {
        auto refused = m_redirectRefused;
        const bool fromHttps = isHttps(m_request.url);
        QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, refused, fromHttps](const QUrl &to) {
            if (fromHttps && isHttps(to)) {
                Q_EMIT reply->redirectAllowed();
                return;
            }
            *refused = true;
            reply->abort();
        });
    }

    if (stop) {
        // The action may run on any thread: it posts to an object of the reply's thread.
        auto anchor = std::shared_ptr<QObject>(new QObject, [](QObject *o) { o->deleteLater(); });
        stop->addStopAction([anchor, stopped = m_stopped, target = QPointer<QNetworkReply>(reply),
                             inPlace = stop->stopsInPlace(), home = reply->thread()] {
            stopped->store(true);
            if (inPlace && QThread::currentThread() == home) {
                if (target && !target->isFinished())
                    target->abort(); // finished, and the reader resumes, before this returns
                return;
            }
            QMetaObject::invokeMethod(
                anchor.get(),
                [target] {
                    if (target && !target->isFinished())
                        target->abort();
                },
                Qt::QueuedConnection);
        });
    }
}

HttpExchange::~HttpExchange()
{
    if (!m_reply)
        return;
    // Only our own connections could be cut here: the reply's signals to Qt's HTTP thread carry
    // the abort. Ours hold nothing that dies with the exchange.
    // A reply that already has its error is only deleted: aborting it again is an error.
    if (!m_reply->isFinished() && m_reply->error() == QNetworkReply::NoError)
        m_reply->abort();
    m_reply->deleteLater();
}

HttpError HttpExchange::failure(HttpError::Kind kind) const
{
    HttpError error;
    error.kind = kind;
    error.host = m_host;
    if (m_reply) {
        error.code = m_reply->error();
        error.detail = m_reply->errorString();
    }
    return error;
}

void HttpExchange::stop()
{
    m_stopped->store(true);
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}

std::optional<HttpError> HttpExchange::endedBadly() const
{
    if (*m_redirectRefused)
        return failure(HttpError::Kind::Redirect);
    const QNetworkReply::NetworkError code = m_reply->error();
    if (code == QNetworkReply::NoError)
        return std::nullopt;
    // An HTTP answer with an error status is an answer: Qt's codes from ContentAccessDenied on
    // only restate the status. Below it they are the transport's own.
    if (status() != 0 && code >= QNetworkReply::ContentAccessDenied)
        return std::nullopt;
    return failure(kindOf(code));
}

std::expected<QByteArray, HttpError> HttpExchange::read(qsizetype most)
{
    if (m_failed)
        return std::unexpected(*m_failed);
    const auto fail = [this](HttpError::Kind kind) -> std::expected<QByteArray, HttpError> {
        HttpError error = failure(kind);
        m_failed = error;
        if (m_reply && !m_reply->isFinished())
            m_reply->abort();
        return std::unexpected(std::move(error));
    };
    if (m_stopped->load() || !m_reply)
        return fail(HttpError::Kind::Stopped);
    if (m_reply->bytesAvailable() > 0) {
        QByteArray piece = m_reply->read(qMax<qint64>(1, qMin<qint64>(m_reply->bytesAvailable(), most)));
        m_received += piece.size();
        if (m_received > m_request.maxBody)
            return fail(HttpError::Kind::TooLarge);
        return piece;
    }
    if (m_reply->isFinished()) {
        if (auto error = endedBadly()) {
            m_failed = *error;
            return std::unexpected(*error);
        }
        return QByteArray();
    }
    const auto now = Clock::now();
    if (now >= m_deadline
        || (m_request.inactivity > std::chrono::milliseconds::zero() && now - *m_lastActivity >= m_request.inactivity))
        return fail(HttpError::Kind::TimedOut);
    return QByteArray();
}

bool HttpExchange::atEnd() const
{
    return !m_failed && m_reply && m_reply->isFinished() && m_reply->bytesAvailable() == 0 && !endedBadly();
}

bool HttpExchange::headersIn() const
{
    return m_failed || !m_reply || status() != 0 || m_reply->isFinished();
}

int HttpExchange::status() const
{
    if (!m_reply)
        return 0;
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return code.isValid() ? code.toInt() : 0;
}

HttpHeaders HttpExchange::headers() const
{
    return m_reply ? m_reply->rawHeaderPairs() : HttpHeaders{};
}

SignalWait HttpExchange::activity() const
{
    using std::chrono::milliseconds;
    const auto now = Clock::now();
    std::optional<milliseconds> left; // none: no limit
    if (m_deadline != Clock::time_point::max())
        left = std::chrono::duration_cast<milliseconds>(m_deadline - now);
    if (m_request.inactivity > milliseconds::zero()) {
        const auto idle = std::chrono::duration_cast<milliseconds>(*m_lastActivity + m_request.inactivity - now);
        left = left ? std::min(*left, idle) : idle;
    }
    // A moment past the limit, so that read() sees it passed; never zero, which means no limit.
    SignalWait wait(left ? std::max(*left + milliseconds(1), milliseconds(1)) : milliseconds::zero());
    if (m_reply && !m_failed) {
        QNetworkReply *r = m_reply.data();
        wait.on(r, &QNetworkReply::metaDataChanged).on(r, &QNetworkReply::readyRead).on(r, &QNetworkReply::finished);
    }
    return wait;
}

QCoro::AsyncGenerator<std::expected<HttpAnswer, HttpError>> httpExchange(QNetworkAccessManager *network, HttpRequest request,
                                                                          std::shared_ptr<StopSource> stop,
                                                                          HttpBodyReader reader)
{
    std::expected<HttpAnswer, HttpError> item; // built before each co_yield (g++ 12 coroutine rules)
    HttpExchange exchange(network, std::move(request), stop.get());
    HttpAnswer answer;
    for (;;) {
        auto piece = exchange.read();
        if (!piece) {
            item = std::unexpected(piece.error());
            co_yield item;
            co_return;
        }
        if (!piece->isEmpty()) {
            answer.body += *piece;
            if (reader) {
                answer.status = exchange.status();
                answer.headers = exchange.headers();
                if (reader(*piece, answer)) {
                    answer.endedEarly = true;
                    break;
                }
            }
            continue;
        }
        if (exchange.atEnd())
            break;
        SignalWait wait = exchange.activity();
        co_await wait;
    }
    answer.status = exchange.status();
    answer.headers = exchange.headers();
    item = std::move(answer);
    co_yield item;
}

QCoro::Task<std::expected<HttpAnswer, HttpError>> httpFetch(QNetworkAccessManager *network, HttpRequest request,
                                                           std::shared_ptr<StopSource> stop, HttpBodyReader reader)
{
    auto exchange = httpExchange(network, std::move(request), std::move(stop), std::move(reader));
    auto it = co_await exchange.begin();
    if (it == exchange.end()) {
        HttpError error;
        error.detail = QStringLiteral("the request ended without an answer");
        co_return std::unexpected(error);
    }
    co_return std::move(*it);
}

} // namespace mivel
