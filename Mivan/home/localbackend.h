#pragma once

// The backend of lights and plugs that answer on the home network over their own HTTP
// interfaces: Philips Hue bridges, Shelly relays, WLED strips, Nanoleaf panels and Elgato
// lights. One LocalConnection per paired device or bridge is kept in "home-local.json"; the
// credential a pairing gets (the Hue user name, the Nanoleaf token) is kept in the secret
// store, never in the file. Every device it reports has the id "local:<connection>:<key>".
// Each operation goes to the stateless driver of the connection's brand.

#include "app/jsoncodec.h"
#include "app/privatestore.h"
#include "home/homebackend.h"
#include "home/localerror.h"
#include "home/net/homeaddress.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>
#include <utility>

namespace mivel {

class HomeStore;
class SecretStore;

enum class LocalBrand { Hue, Shelly, Wled, Nanoleaf, Elgato };

namespace json {
template<>
struct EnumNames<LocalBrand> {
    static constexpr std::pair<LocalBrand, const char *> values[] = {{LocalBrand::Hue, "hue"},
                                                                     {LocalBrand::Shelly, "shelly"},
                                                                     {LocalBrand::Wled, "wled"},
                                                                     {LocalBrand::Nanoleaf, "nanoleaf"},
                                                                     {LocalBrand::Elgato, "elgato"}};
};
} // namespace json

struct LocalConnection {
    QString id;   // unique in the store, free of ":"
    LocalBrand brand = LocalBrand::Hue;
    QString host; // name or address, no scheme or port
    std::optional<QString> pin;     // HTTPS devices: the certificate's pin, taken at pairing
    std::optional<int> testPort;    // tests: plain HTTP to 127.0.0.1 at this port (see LocalBackend)
    std::optional<QString> token;   // the credential, read from the secret store; never written to the file
    // The DNS-SD instance name it was found under ("shellyplus1pm-a8032ab1"): it stays when the
    // device gets a new address from the router, so a device connected again there is the same one.
    std::optional<QString> service;

    bool operator==(const LocalConnection &) const = default;

    static auto jsonFields()
    {
        using C = LocalConnection;
        return std::tuple{json::field("id", &C::id), json::field("brand", &C::brand), json::field("host", &C::host),
                          json::field("pin", &C::pin), json::field("testPort", &C::testPort),
                          json::field("service", &C::service)};
    }

    // The URL of `path` (no leading "/") on the device; none when the host isn't on the home
    // network or the text doesn't make a URL.
    [[nodiscard]] std::optional<QUrl> url(const QString &path) const;
};

[[nodiscard]] QString localScheme(LocalBrand brand);
[[nodiscard]] int localDefaultPort(LocalBrand brand);
// Whether the brand's pairing gives a credential (Hue, Nanoleaf).
[[nodiscard]] bool localNeedsToken(LocalBrand brand);

struct LocalAnswer {
    QJsonValue json;
    std::optional<QString> seenPin;
};

// One request to a connection's device: 2.5 s, a JSON body with its content type, 401/403 as
// PairAgain and other statuses outside 2xx as NotAnswering; a body that isn't JSON reads as an
// empty object. `trustFirstUse`: HTTPS without a pin takes the certificate (pairing only).
[[nodiscard]] QCoro::Task<std::expected<LocalAnswer, LocalError>>
localConnectionRequest(LocalConnection connection, QString path, QByteArray method,
                       std::optional<QJsonObject> body = std::nullopt, bool trustFirstUse = false);

struct LocalPairing {
    std::optional<QString> token;
    std::optional<QString> pin;
};

class LocalDriver
{
public:
    virtual ~LocalDriver() = default;
    // The credential to keep (Hue, Nanoleaf); the others ask nothing.
    [[nodiscard]] virtual QCoro::Task<std::expected<LocalPairing, LocalError>> pair(LocalConnection connection) const;
    [[nodiscard]] virtual QCoro::Task<std::expected<QList<HomeDevice>, LocalError>> devices(LocalConnection connection) const = 0;
    [[nodiscard]] virtual QCoro::Task<std::expected<void, LocalError>> set(LocalConnection connection, QString key,
                                                                           HomeChange change) const = 0;
};

[[nodiscard]] const LocalDriver &localDriver(LocalBrand brand);

class LocalBackend final : public HomeBackend
{
public:
    static constexpr auto kFileName = "home-local.json";
    static constexpr auto kSecretService = "Mivel home devices";

    // `file` none: the connections live in memory only. `testPorts`: a connection's test port is
    // used (tests); otherwise one written into the file is not read, so the file can't aim
    // requests at this computer.
    LocalBackend(std::optional<QString> file, HomeStore &home, SecretStore &secrets, bool testPorts = false);

    [[nodiscard]] QString id() const override { return QStringLiteral("local"); }
    QCoro::Task<QList<HomeDevice>> devices() override;
    QCoro::Task<std::expected<HomeDone, ToolError>> send(HomeDevice device, HomeChange change) override;
    QCoro::Task<std::expected<void, QString>> forget(HomeDevice device) override;

    // Pairs a new connection (its brand's pairing: the Hue bridge's button, the Nanoleaf's held
    // button), reads what is behind it, keeps its credential in the secret store and stores it
    // in place of any connection with the same host and brand. The devices found.
    QCoro::Task<std::expected<QList<HomeDevice>, ToolError>> add(LocalConnection connection);

    // The pairing alone, storing nothing: the connection with its credential and what is behind
    // it. A driver's failure comes back as it is, so a waiting button can be told from the rest.
    struct Paired {
        LocalConnection connection;
        QList<HomeDevice> devices;
    };
    QCoro::Task<std::expected<Paired, LocalError>> pair(LocalConnection connection);
    // Keeps a paired connection: its credential in the secret store, the connection in place of
    // any with the same id (the device at a new address) or the same host and brand. Fails in
    // words when either can't be written.
    QCoro::Task<std::expected<void, ToolError>> keep(LocalConnection connection);

    // The stored connections (without their test ports unless they are honoured).
    [[nodiscard]] QList<LocalConnection> connections() const;

    // "local:abc:light:3" -> ("abc", "light:3"); none for other ids.
    [[nodiscard]] static std::optional<std::pair<QString, QString>> splitID(const QString &id);

private:
    QCoro::Task<LocalConnection> withToken(LocalConnection connection);

    PrivateStore<QList<LocalConnection>> m_store;
    HomeStore &m_home;
    SecretStore &m_secrets;
    bool m_testPorts = false;
};

} // namespace mivel
