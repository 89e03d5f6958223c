#pragma once

// Asking carriers about a parcel: five carrier ids have a public tracking endpoint Mivel reads
// ("poste" and "sda" share Poste Italiane's shipment search, "colissimo", "inpost", and
// "postnl", which needs the postcode of the user's home). Each endpoint's host is a setting
// that ships empty: a carrier whose host isn't set is never asked. Requests go through one
// injectable transport (`CarrierTransport`); the app's own speaks HTTPS only, with the system's
// certificate checks, no cookies or cache, a 20-second transfer time-out and a hard stop after
// 60 seconds, and a cap on the answer's size. Every failure gives no update and nothing is
// logged about the parcel.

#include "app/httpexchange.h"
#include "paperwork/order.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace mivel {

class SettingsStore;
struct OutsideAddresses;

namespace LiveTracking {

// What one carrier answer says about one parcel.
struct Update {
    std::optional<Order::Status> status;
    std::optional<QString> event;
    std::optional<QDateTime> at;
    std::optional<QDateTime> eta;
    bool operator==(const Update &) const = default;
};

// The endpoint hosts ("host" or "host:port"); empty: that carrier isn't asked.
struct Endpoints {
    QString poste; // also SDA's
    QString colissimo;
    QString inpost;
    QString postnl;

    // The settings "life.tracking.poste", "life.tracking.colissimo", "life.tracking.inpost",
    // "life.tracking.postnl" (texts; unset: empty), each overruled by the environment's address
    // for that carrier when it has one (`outside`: end-to-end runs give loopback carriers so).
    [[nodiscard]] static Endpoints fromSettings(const SettingsStore &settings);
    [[nodiscard]] static Endpoints fromSettings(const SettingsStore &settings, const OutsideAddresses &outside);
    [[nodiscard]] QString hostFor(const QString &carrier) const;
};

inline constexpr auto kPosteHostKey = "life.tracking.poste";
inline constexpr auto kColissimoHostKey = "life.tracking.colissimo";
inline constexpr auto kInPostHostKey = "life.tracking.inpost";
inline constexpr auto kPostNLHostKey = "life.tracking.postnl";

// "poste", "sda", "colissimo", "inpost"; "postnl" only with a postcode. Ids compared exactly.
[[nodiscard]] bool supports(const std::optional<QString> &carrier, const std::optional<QString> &postcode);
// The Dutch postcode in an address ("1015 cj" gives "1015CJ"); none without one.
[[nodiscard]] std::optional<QString> postcodeIn(const QString &address);

// The carrier's request for one tracking number; none for an unsupported carrier, an unset
// host, an empty number, or an address that doesn't form.
[[nodiscard]] std::optional<HttpRequest> request(const QString &carrier, const QString &tracking,
                                                 const std::optional<QString> &postcode, const Endpoints &endpoints);

// The readers of the carriers' decoded answers.
[[nodiscard]] std::optional<Update> readPoste(const QJsonValue &answer);
[[nodiscard]] std::optional<Update> readColissimo(const QJsonValue &answer);
[[nodiscard]] std::optional<Update> readInPost(const QJsonValue &answer);
[[nodiscard]] std::optional<Update> readPostNL(const QJsonValue &answer);
// The body decoded (an object or an array at the top) and read with the carrier's reader.
[[nodiscard]] std::optional<Update> readAnswer(const QString &carrier, const QByteArray &body);

// A date from a number (seconds or milliseconds since 1970) or a text (ISO 8601, a bare date
// as midnight UTC, a few fixed forms in the local zone).
[[nodiscard]] std::optional<QDateTime> dateFrom(const QJsonValue &value);
// a's date under `name` is strictly earlier than b's (missing counts as the distant past).
[[nodiscard]] bool isEarlier(const QJsonObject &a, const QJsonObject &b, const QString &name);
// The events of an answer of no fixed shape: (text, date) pairs.
void collectEvents(const QJsonValue &value, QList<std::pair<QString, std::optional<QDateTime>>> &events);

} // namespace LiveTracking

// The one way requests to carriers go out.
class CarrierTransport
{
public:
    virtual ~CarrierTransport() = default;
    [[nodiscard]] virtual QCoro::Task<std::expected<HttpAnswer, HttpError>> send(HttpRequest request) = 0;
};

// How long a carrier may take, and how much it may send.
struct CarrierLimits {
    std::chrono::milliseconds inactivity{20'000}; // nothing arriving for this long: given up
    std::chrono::milliseconds deadline{60'000};   // the whole exchange
    qsizetype maxBody = 2 * 1024 * 1024;
};

// The app's transport: HTTPS only, certificate checks on, an ephemeral network session.
class NetworkCarrierTransport final : public CarrierTransport
{
public:
    using Limits = CarrierLimits;

    NetworkCarrierTransport();
    // `extraAuthorities`: certificates trusted besides the system's (tests' own loopback
    // server); made and used on one thread.
    explicit NetworkCarrierTransport(Limits limits, QList<QSslCertificate> extraAuthorities = {});
    ~NetworkCarrierTransport() override;

    [[nodiscard]] QCoro::Task<std::expected<HttpAnswer, HttpError>> send(HttpRequest request) override;

private:
    Limits m_limits;
    QList<QSslCertificate> m_authorities;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

namespace LiveTracking {

// Asks the carrier and reads its answer; none for any failure.
[[nodiscard]] QCoro::Task<std::optional<Update>> fetch(CarrierTransport &transport, std::optional<QString> carrier,
                                                       std::optional<QString> tracking, std::optional<QString> postcode,
                                                       Endpoints endpoints);

} // namespace LiveTracking

} // namespace mivel
