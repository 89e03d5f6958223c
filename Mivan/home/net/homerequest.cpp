#include "home/net/homerequest.h"

#include "app/hashing.h"
#include "platform/signalwait.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>

#include <memory>

namespace mivel {

namespace {

// The answer of one host look-up, held by the coroutine that waits for it.
struct Lookup : QObject {
    std::optional<QHostInfo> info;
    void done(const QHostInfo &i) { info = i; emit finished(); }
    Q_SIGNAL void finished();
    Q_OBJECT
};

constexpr qint64 kMostBody = 1 << 20;

} // namespace

QCoro::Task<std::expected<QHostAddress, HomeNetError>> lookUpHomeHost(QString host, LocalPolicy policy,
                                                                      std::chrono::milliseconds timeout)
{
    if (!isLocalNetworkHost(host, policy))
        co_return std::unexpected(HomeNetError::notLocal);
    if (const auto literal = addressLiteral(host))
        co_return *literal;
    // Objects that resume us from inside their own signals are deleted once control is back
    // in the event loop.
    std::unique_ptr<Lookup, void (*)(Lookup *)> lookup(new Lookup, [](Lookup *l) { l->deleteLater(); });
    Lookup *raw = lookup.get();
    SignalWait wait(timeout);
    wait.on(raw, &Lookup::finished);
    int id = -1;
    wait.startWith([&] { id = QHostInfo::lookupHost(host, raw, &Lookup::done); });
    const auto result = co_await wait;
    if (result == SignalWait::Result::TimedOut || !raw->info) {
        QHostInfo::abortHostLookup(id);
        co_return std::unexpected(HomeNetError::timedOut);
    }
    const QList<QHostAddress> addresses = raw->info->addresses();
    if (addresses.isEmpty())
        co_return std::unexpected(HomeNetError::unreachable);
    std::optional<QHostAddress> chosen;
    for (const QHostAddress &address : addresses) {
        if (!isLocalAddress(address, policy))
            co_return std::unexpected(HomeNetError::notLocal);
        if (!chosen || (address.protocol() == QAbstractSocket::IPv4Protocol
                        && chosen->protocol() != QAbstractSocket::IPv4Protocol))
            chosen = address;
    }
    co_return *chosen;
}

QString certificatePin(const QSslCertificate &certificate)
{
    return hexString(sha256(certificate.toDer()));
}

QSslCertificate leafCertificate(const QList<QSslError> &errors, const QSslConfiguration &configuration)
{
    if (!configuration.peerCertificate().isNull())
        return configuration.peerCertificate();
    for (const QSslError &e : errors)
        if (!e.certificate().isNull())
            return e.certificate();
    return QSslCertificate();
}

bool PinCheck::accept(const QSslCertificate &leaf)
{
    if (leaf.isNull())
        return false;
    const QString seen = certificatePin(leaf);
    QMutexLocker locker(&m_lock);
    m_seenPin = seen;
    if (!isLocalNetworkHost(m_host, m_policy))
        return false;
    if (m_pin && *m_pin != seen) {
        m_other = true;
        return false;
    }
    return true;
}

std::optional<QString> PinCheck::seenPin() const
{
    QMutexLocker locker(&m_lock);
    return m_seenPin;
}

bool PinCheck::sawOtherCertificate() const
{
    QMutexLocker locker(&m_lock);
    return m_other;
}

QSslConfiguration PinCheck::configuration()
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setCaCertificates({}); // nothing is trusted by authority: every certificate comes to accept()
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return c;
}

QCoro::Task<std::expected<HomeReply, HomeNetError>> homeRequest(HomeCall call)
{
    const bool https = call.url.scheme() == QLatin1String("https");
    if (!call.url.isValid() || call.url.host().isEmpty() || (call.url.scheme() != QLatin1String("http") && !https)
        || !isLocalNetworkHost(call.url.host(), call.policy))
        co_return std::unexpected(HomeNetError::notLocal);
    if (https && !call.pin && !call.trustFirstUse)
        co_return std::unexpected(HomeNetError::untrusted);
    const QString checkedHost = call.url.host();
    const auto address = co_await lookUpHomeHost(checkedHost, call.policy, call.lookUpTime);
    if (!address)
        co_return std::unexpected(address.error());
    QUrl url = call.url;
    url.setHost(address->toString());

    QNetworkRequest request(url);
    request.setTransferTimeout(int(call.timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The body as it was sent (no decompression), so that its length can be held to the
    // Content-Length the device gave.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto &[name, value] : call.headers)
        request.setRawHeader(name, value);
    if (https)
        request.setSslConfiguration(PinCheck::configuration());

    // Qt's network thread may still post to the manager and its reply after the answer is in:
    // both are deleted through the event loop (the reply is the manager's child).
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager *)> network(
        new QNetworkAccessManager, [](QNetworkAccessManager *n) { n->deleteLater(); });
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network->setCookieJar(nullptr);
    QNetworkReply *reply = call.body.isNull() && call.method == "GET"
                               ? network->get(request)
                               : network->sendCustomRequest(request, call.method, call.body);
    auto check = std::make_shared<PinCheck>(call.pin, checkedHost, call.policy);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, check](const QList<QSslError> &errors) {
        if (check->accept(leafCertificate(errors, reply->sslConfiguration())))
            reply->ignoreSslErrors(errors);
    });
    // The handshake is complete and nothing of the request has been written yet: a certificate
    // that came through without errors is held to the pin too.
    const std::optional<QString> pin = call.pin;
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [reply, pin] {
        if (pin && certificatePin(reply->sslConfiguration().peerCertificate()) != *pin)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, tooLarge] {
        if (reply->bytesAvailable() > kMostBody) {
            *tooLarge = true;
            reply->abort();
        }
    });

    if (!reply->isFinished()) {
        SignalWait wait(call.timeout + std::chrono::milliseconds(250));
        wait.on(reply, &QNetworkReply::finished);
        co_await wait;
    }
    if (!reply->isFinished()) {
        reply->abort();
        co_return std::unexpected(HomeNetError::timedOut);
    }
    const std::optional<QString> seen = https ? reply->sslConfiguration().peerCertificate().isNull()
                                                    ? check->seenPin()
                                                    : std::optional(certificatePin(reply->sslConfiguration().peerCertificate()))
                                              : std::nullopt;
    if (check->sawOtherCertificate() || (pin && seen && *seen != *pin))
        co_return std::unexpected(HomeNetError::wrongCertificate);
    if (*tooLarge)
        co_return std::unexpected(HomeNetError::tooLarge);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    HomeReply answer;
    answer.status = status.isValid() ? status.toInt() : 0;
    // Connection, TLS, time-out and cancel errors (below 100) mean no whole answer, whatever
    // status line came first; HTTP errors (a 404) are answers.
    const QNetworkReply::NetworkError error = reply->error();
    if ((error != QNetworkReply::NoError && int(error) < 100) || answer.status == 0) {
        if (error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError)
            co_return std::unexpected(HomeNetError::timedOut);
        co_return std::unexpected(HomeNetError::unreachable);
    }
    answer.body = reply->readAll();
    answer.seenPin = seen;
    if (answer.body.size() > kMostBody)
        co_return std::unexpected(HomeNetError::tooLarge);
    // Qt may finish without an error when the connection drops inside the body: a body shorter
    // than its Content-Length is cut short, not an answer.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool bodiless = call.method == "HEAD" || answer.status == 204 || answer.status == 304;
    if (!bodiless && length.isValid() && length.toLongLong() != answer.body.size())
        co_return std::unexpected(HomeNetError::unreachable);
    co_return answer;
}

} // namespace mivel

#include "homerequest.moc"
