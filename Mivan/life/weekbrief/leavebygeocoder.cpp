#include "life/weekbrief/leavebygeocoder.h"

#include "app/httpexchange.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>

#include <cmath>

namespace mivel {

namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A coordinate as a JSON number or a number's text (Nominatim writes them as texts).
std::optional<double> coordinate(const QJsonValue &value, double limit)
{
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(number) || std::fabs(number) > limit)
        return std::nullopt;
    return number;
}

std::optional<GeoPoint> point(const QJsonValue &lat, const QJsonValue &lon)
{
    const std::optional<double> a = coordinate(lat, 90);
    const std::optional<double> o = coordinate(lon, 180);
    if (!a || !o)
        return std::nullopt;
    return GeoPoint{*a, *o};
}

} // namespace

std::expected<QUrl, QString> geocoderEndpoint(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QUrl();
    const QUrl url(t, QUrl::StrictMode);
    const QString usual = QStringLiteral("A search address such as https://nominatim.example.org/search.");
    if (!url.isValid() || url.host().isEmpty())
        return std::unexpected(usual);
    if (!url.userInfo().isEmpty() || url.hasFragment())
        return std::unexpected(QStringLiteral("The search address can't hold a user name, a password or a # part."));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return url;
    if (scheme == QLatin1String("http")) {
        if (isLoopbackHost(url.host()))
            return url;
        return std::unexpected(QStringLiteral("Only https: your home address is sent there (http only to a geocoder on this computer)."));
    }
    return std::unexpected(usual);
}

QUrl geocoderRequest(const QUrl &endpoint, const QString &address)
{
    QUrl url = endpoint;
    QString query = endpoint.query(QUrl::FullyEncoded);
    if (!query.isEmpty())
        query += u'&';
    query += QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(address))
             + QStringLiteral("&format=json&limit=1");
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

std::optional<GeoPoint> readGeocoderAnswer(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (document.isArray()) {
        const QJsonArray places = document.array();
        if (places.isEmpty() || !places.first().isObject())
            return std::nullopt;
        const QJsonObject first = places.first().toObject();
        return point(first.value(QLatin1String("lat")), first.value(QLatin1String("lon")));
    }
    if (!document.isObject())
        return std::nullopt;
    const QJsonArray features = document.object().value(QLatin1String("features")).toArray();
    if (features.isEmpty())
        return std::nullopt;
    const QJsonArray coordinates =
        features.first().toObject().value(QLatin1String("geometry")).toObject().value(QLatin1String("coordinates")).toArray();
    if (coordinates.size() < 2)
        return std::nullopt;
    return point(coordinates.at(1), coordinates.at(0));
}

LeaveByGeocoder::LeaveByGeocoder(std::function<QString()> endpoint, std::chrono::milliseconds timeOut)
    : m_endpoint(std::move(endpoint))
    , m_timeOut(timeOut)
{
}

LeaveByGeocoder::~LeaveByGeocoder() = default;

QCoro::Task<std::expected<GeoPoint, QString>> LeaveByGeocoder::locate(QString address)
{
    const std::expected<QUrl, QString> endpoint = geocoderEndpoint(m_endpoint ? m_endpoint() : QString());
    if (!endpoint)
        co_return std::unexpected(QStringLiteral("The geocoder's address isn't usable: ") + endpoint.error());
    if (endpoint->isEmpty())
        co_return std::unexpected(QStringLiteral("No geocoder is set, so only a home address written as \"lat,lon\" "
                                                 "(for example 41.90, 12.50) can be routed from."));
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setCache(nullptr);
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    HttpRequest request;
    request.url = geocoderRequest(*endpoint, address);
    request.deadline = m_timeOut;
    request.maxBody = 256 * 1024;
    request.redirects = HttpRequest::Redirects::None;
    request.headers = {{"Accept", "application/json"}, {"User-Agent", "Mivel leave-by times"}};
    const std::expected<HttpAnswer, HttpError> answer = co_await httpFetch(m_network.get(), std::move(request));
    if (!answer)
        co_return std::unexpected(answer.error().message());
    const QString host = endpoint->host();
    if (answer->status != 200)
        co_return std::unexpected(QStringLiteral("The geocoder at %1 answered with status %2.").arg(host).arg(answer->status));
    if (const std::optional<GeoPoint> found = readGeocoderAnswer(answer->body))
        co_return *found;
    co_return std::unexpected(QStringLiteral("The geocoder at %1 didn't find the home address.").arg(host));
}

} // namespace mivel
