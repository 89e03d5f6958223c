#include "home/localnet.h"

#include "platform/signalwait.h"

#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslError>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace mivel {

bool isHomeNetworkAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) {
        const quint32 a = v4 >> 24, b = (v4 >> 16) & 0xff;
        return a == 10 || a == 127 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168)
               || (a == 169 && b == 254);
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    return address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast();
}

bool isHomeNetworkHost(const QString &host)
{
    const QString lower = host.toLower();
    if (lower == QLatin1String("localhost") || (lower.endsWith(QLatin1String(".local")) && lower.size() > 6))
        return true;
    // IPv4 only as four dotted numbers ("192.168.1" would read as 192.168.0.1).
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
    if (!lower.contains(QLatin1Char(':')) && !dotted.match(lower).hasMatch())
        return false;
    QHostAddress address;
    return address.setAddress(lower) && isHomeNetworkAddress(address);
}

QString certificatePin(const QSslCertificate &certificate)
{
    return QString::fromLatin1(QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

namespace {

constexpr qsizetype kMostBody = 1024 * 1024;

// The address a host stands for, once it is known to be on the home network.
QCoro::Task<std::expected<QHostAddress, LocalError>> homeAddressOf(QString host, std::chrono::milliseconds timeout)
{
    if (!isHomeNetworkHost(host))
        co_return std::unexpected(LocalError::of(LocalError::Kind::NotLocal));
    QHostAddress literal;
    if (literal.setAddress(host))
        co_return literal;
    QFutureWatcher<QHostInfo> watcher;
    watcher.setFuture(QtConcurrent::run([host] { return QHostInfo::fromName(host); }));
    if (!watcher.isFinished()) {
        SignalWait wait(timeout);
        wait.on(&watcher, &QFutureWatcherBase::finished);
        co_await wait;
    }
    if (!watcher.isFinished())
        co_return std::unexpected(LocalError::of(LocalError::Kind::TimedOut));
    const QList<QHostAddress> addresses = watcher.result().addresses();
    if (addresses.isEmpty())
        co_return std::unexpected(LocalError::of(LocalError::Kind::Unreachable));
    // Every address the name gives must be at home; IPv4 first (a link-local IPv6 address
    // without its interface can't be reached).
    std::optional<QHostAddress> chosen;
    for (const QHostAddress &address : addresses) {
        if (!isHomeNetworkAddress(address))
            co_return std::unexpected(LocalError::of(LocalError::Kind::NotLocal));
        if (!chosen || (address.protocol() == QAbstractSocket::IPv4Protocol
                        && chosen->protocol() != QAbstractSocket::IPv4Protocol))
            chosen = address;
    }
    co_return *chosen;
}

struct TlsState {
    std::optional<QString> seenPin;
    bool wrongCertificate = false;
    bool tooLarge = false;
};

} // namespace

QCoro::Task<std::expected<LocalReply, LocalError>> localRequest(LocalCall call)
{
    const bool https = call.url.scheme() == QLatin1String("https");
    if (!call.url.isValid() || call.url.host().isEmpty()
        || (call.url.scheme() != QLatin1String("http") && !https))
        co_return std::unexpected(LocalError::of(LocalError::Kind::NotLocal));
    if (https && !call.pin && !call.trustFirstUse)
        co_return std::unexpected(LocalError::of(LocalError::Kind::PairAgain));

    const auto address = co_await homeAddressOf(call.url.host(), call.timeout);
    if (!address)
        co_return std::unexpected(address.error());
    QUrl url = call.url;
    url.setHost(address->toString());

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(int(call.timeout.count()));
    if (call.jsonBody)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    // Qt's network thread may still post to the manager and its reply after the answer is in:
    // both go through the event loop (the reply is the manager's child).
    const auto later = [](QObject *object) { object->deleteLater(); };
    std::unique_ptr<QNetworkAccessManager, decltype(later)> network(new QNetworkAccessManager, later);
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    auto tls = std::make_shared<TlsState>();
    QNetworkReply *reply = network->sendCustomRequest(request, call.method, call.jsonBody.value_or(QByteArray()));
    const std::optional<QString> pin = call.pin;
    const bool trustFirstUse = call.trustFirstUse;

    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply, tls, pin, trustFirstUse](const QList<QSslError> &errors) {
        QSslCertificate leaf = reply->sslConfiguration().peerCertificate();
        if (leaf.isNull() && !errors.isEmpty())
            leaf = errors.first().certificate();
        if (leaf.isNull())
            return;
        const QString seen = certificatePin(leaf);
        tls->seenPin = seen;
        if (pin ? seen == *pin : trustFirstUse)
            reply->ignoreSslErrors(errors);
        else if (pin)
            tls->wrongCertificate = true;
    });
    // The handshake is complete and nothing of the request has been sent yet.
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [reply, tls, pin] {
        const QString seen = certificatePin(reply->sslConfiguration().peerCertificate());
        tls->seenPin = seen;
        if (pin && seen != *pin) {
            tls->wrongCertificate = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, tls] {
        if (reply->bytesAvailable() > kMostBody) {
            tls->tooLarge = true;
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
        co_return std::unexpected(LocalError::of(LocalError::Kind::TimedOut));
    }
    if (tls->wrongCertificate)
        co_return std::unexpected(LocalError::of(LocalError::Kind::WrongCertificate));
    if (tls->tooLarge)
        co_return std::unexpected(LocalError::of(LocalError::Kind::NotAnswering));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        switch (reply->error()) {
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            co_return std::unexpected(LocalError::of(LocalError::Kind::TimedOut));
        default:
            co_return std::unexpected(LocalError::of(LocalError::Kind::Unreachable));
        }
    }
    LocalReply answer;
    answer.status = status;
    answer.body = reply->readAll();
    answer.seenPin = tls->seenPin;
    if (answer.body.size() > kMostBody)
        co_return std::unexpected(LocalError::of(LocalError::Kind::NotAnswering));
    co_return answer;
}

} // namespace mivel
