#include "paperwork/carriertracking.h"

#include "app/outsideaddresses.h"
#include "app/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

// A cookie jar that keeps nothing.
class ForgetfulJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

} // namespace

namespace LiveTracking {

Endpoints Endpoints::fromSettings(const SettingsStore &settings)
{
    return fromSettings(settings, outsideAddresses());
}

Endpoints Endpoints::fromSettings(const SettingsStore &settings, const OutsideAddresses &outside)
{
    auto host = [&settings](const char *key, const QString &given) {
        if (!given.isEmpty())
            return given;
        const std::optional<QVariant> v = settings.object(QLatin1String(key));
        return v && v->typeId() == QMetaType::QString ? v->toString().trimmed() : QString();
    };
    return Endpoints{host(kPosteHostKey, outside.trackingPosteHost), host(kColissimoHostKey, outside.trackingColissimoHost),
                     host(kInPostHostKey, outside.trackingInPostHost), host(kPostNLHostKey, outside.trackingPostNLHost)};
}

QCoro::Task<std::optional<Update>> fetch(CarrierTransport &transport, std::optional<QString> carrier,
                                         std::optional<QString> tracking, std::optional<QString> postcode,
                                         Endpoints endpoints)
{
    if (!carrier || !tracking || !supports(carrier, postcode))
        co_return std::nullopt;
    std::optional<HttpRequest> asked = request(*carrier, *tracking, postcode, endpoints);
    if (!asked)
        co_return std::nullopt;
    const std::expected<HttpAnswer, HttpError> answer = co_await transport.send(std::move(*asked));
    if (!answer || !answer->isSuccess())
        co_return std::nullopt;
    co_return readAnswer(*carrier, answer->body);
}

} // namespace LiveTracking

NetworkCarrierTransport::NetworkCarrierTransport()
    : NetworkCarrierTransport(Limits{})
{
}

NetworkCarrierTransport::NetworkCarrierTransport(Limits limits, QList<QSslCertificate> extraAuthorities)
    : m_limits(limits)
    , m_authorities(std::move(extraAuthorities))
{
}

NetworkCarrierTransport::~NetworkCarrierTransport() = default;

QCoro::Task<std::expected<HttpAnswer, HttpError>> NetworkCarrierTransport::send(HttpRequest request)
{
    if (request.url.scheme() != QLatin1String("https")) {
        HttpError refused;
        refused.kind = HttpError::Kind::Transport;
        refused.host = request.url.host();
        refused.detail = QStringLiteral("not https");
        co_return std::unexpected(refused);
    }
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setCookieJar(new ForgetfulJar(m_network.get()));
        m_network->setCache(nullptr);
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    request.inactivity = m_limits.inactivity;
    request.deadline = m_limits.deadline;
    request.maxBody = m_limits.maxBody;
    request.redirects = HttpRequest::Redirects::None;
    request.sslConfiguration = QSslConfiguration::defaultConfiguration();
    if (!m_authorities.isEmpty())
        request.sslConfiguration->addCaCertificates(m_authorities);
    std::expected<HttpAnswer, HttpError> answer = co_await httpFetch(m_network.get(), std::move(request));
    co_return answer;
}

} // namespace mivel
