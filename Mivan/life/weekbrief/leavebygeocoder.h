#pragma once

// The home address as a point on the map, asked of a geocoding service the user names: the
// setting "life.geocoder" holds its search address (https, or http to this computer only; empty,
// as it ships: nothing is ever asked). The leave-by times ask it only while "life.maps" is on and
// only for a home address that isn't "lat,lon" already.
//
// The request: GET <search address>?q=<the address, every byte but A–Z a–z 0–9 - . _ ~
// percent-encoded>&format=json&limit=1, no redirects followed, a 10-second time-out. The answer:
// Nominatim's list ([{"lat": "41.9", "lon": "12.5", …}, …]) or Photon's GeoJSON ({"features":
// [{"geometry": {"coordinates": [12.5, 41.9]}}, …]}); the first place counts.

#include "platform/routeplanner.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace mivel {

class SettingsStore;

namespace lifekeys {
inline constexpr auto kGeocoder = "life.geocoder";
}

// The setting's text as a search address: empty for an empty text, else a URL with https and a
// host, or http to localhost, 127.0.0.0/8 or ::1, without user name, password or fragment; or,
// in words for under the field, what is wrong.
[[nodiscard]] std::expected<QUrl, QString> geocoderEndpoint(const QString &text);
// The request for `address` at `endpoint` (a query the endpoint has is kept, ours follows).
[[nodiscard]] QUrl geocoderRequest(const QUrl &endpoint, const QString &address);
// The first place of an answer; none for anything else (not JSON, no place, a latitude or
// longitude missing, not finite or out of range).
[[nodiscard]] std::optional<GeoPoint> readGeocoderAnswer(const QByteArray &body);

class LeaveByGeocoder
{
public:
    static constexpr std::chrono::milliseconds kTimeOut{10'000};

    // `endpoint` gives the setting's text at each request.
    explicit LeaveByGeocoder(std::function<QString()> endpoint, std::chrono::milliseconds timeOut = kTimeOut);
    ~LeaveByGeocoder();

    // Where the address is, or in the user's words why that isn't known. Call from one thread
    // with an event loop (the network is made on it at the first request).
    [[nodiscard]] QCoro::Task<std::expected<GeoPoint, QString>> locate(QString address);

private:
    std::function<QString()> m_endpoint;
    std::chrono::milliseconds m_timeOut;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace mivel
