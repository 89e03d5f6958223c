#include "home/views/connectroads.h"

#include "home/homehub.h"
#include "home/localbackend.h"
#include "home/net/homeaddress.h"
#include "home/tv/androidpairing.h"
#include "home/tv/lgdriver.h"
#include "home/tv/rokudriver.h"
#include "home/tv/samsungdriver.h"
#include "home/tv/tvbackend.h"
#include "home/tv/tvidentity.h"
#include "home/tv/tvtransport.h"
#include "platform/procfs.h"

#include <QFile>
#include <QHostAddress>

namespace mivel {

using tv::TVBrand;
using tv::TVConnection;

std::optional<QString> neighbourAddress(const QByteArray &table, const QString &host)
{
    const std::optional<QHostAddress> address = addressLiteral(host);
    if (!address || address->protocol() != QAbstractSocket::IPv4Protocol)
        return std::nullopt;
    const QString dotted = address->toString();
    for (const Neighbour &row : parseArpTable(table))
        if (row.address == dotted)
            return tv::normalizedMAC(row.mac);
    return std::nullopt;
}

namespace {

// The Android TV pairing while it waits for its code. Cancel closes its stream; a finish that
// has started owns the pairing, so a cancel meanwhile changes nothing under it.
class AndroidCodePairing final : public TVCodePairing
{
public:
    AndroidCodePairing(std::unique_ptr<tv::AndroidTVPairing> pairing, TVConnection tv, QString passphrase)
        : m_pairing(std::move(pairing))
        , m_tv(std::move(tv))
        , m_passphrase(std::move(passphrase))
    {
    }

    QCoro::Task<std::expected<HomeConnectTV, QString>> finish(QString code) override
    {
        std::unique_ptr<tv::AndroidTVPairing> pairing = std::move(m_pairing);
        TVConnection tv = m_tv;
        const QString passphrase = m_passphrase;
        if (!pairing)
            co_return std::unexpected(tv::TVError::notAnswering().message());
        const tv::TVResult<std::optional<QString>> pin = co_await pairing->finish(code);
        if (!pin)
            co_return std::unexpected(pin.error().message());
        tv.pin = *pin;
        co_return HomeConnectTV{tv, passphrase, {}};
    }

    void cancel() override { m_pairing.reset(); }

private:
    std::unique_ptr<tv::AndroidTVPairing> m_pairing;
    TVConnection m_tv;
    QString m_passphrase;
};

QCoro::Task<std::expected<HomeConnectTV, QString>> pairTV(TVConnection connection, tv::TVContext context,
                                                          std::chrono::milliseconds wait, std::shared_ptr<tv::PairingStop> stop)
{
    switch (connection.brand) {
    case TVBrand::lg: {
        const tv::TVResult<tv::LGDriver::Paired> paired = co_await tv::LGDriver::pair(connection, wait, context, stop);
        if (!paired)
            co_return std::unexpected(paired.error().message());
        connection.token = paired->clientKey;
        connection.pin = paired->pin;
        co_return HomeConnectTV{connection, {}, {}};
    }
    case TVBrand::samsung: {
        tv::TVResult<tv::SamsungDriver::Connected> paired = co_await tv::SamsungDriver::connect(connection, wait, context, stop);
        if (!paired)
            co_return std::unexpected(paired.error().message());
        connection.token = paired->token;
        connection.pin = paired->socket->seenPin();
        paired->socket->close();
        co_return HomeConnectTV{connection, {}, {}};
    }
    case TVBrand::roku: {
        const tv::RokuDriver roku;
        const tv::TVResult<tv::TVState> answered = co_await roku.state(connection, context);
        if (!answered)
            co_return std::unexpected(answered.error().message());
        const tv::TVResult<std::optional<QString>> name = co_await tv::RokuDriver::deviceName(connection, context);
        co_return HomeConnectTV{connection, {}, name ? *name : std::nullopt};
    }
    case TVBrand::androidTV:
        break;
    }
    co_return std::unexpected(tv::TVError::notAnswering().message());
}

QCoro::Task<std::expected<TVCodeStarted, QString>> startCode(TVConnection connection, tv::TVContext context)
{
    const tv::TVResult<tv::TVIdentity> identity = co_await tv::makeTVIdentity();
    if (!identity)
        co_return std::unexpected(identity.error().message());
    connection.identity = identity->pkcs12;
    tv::TVResult<tv::AndroidTVPairing::Opened> opened = co_await tv::AndroidTVPairing::open(connection, *identity, context);
    if (!opened)
        co_return std::unexpected(opened.error().message());
    co_return TVCodeStarted{std::make_shared<AndroidCodePairing>(std::move(opened->pairing), connection, identity->passphrase)};
}

QCoro::Task<std::expected<void, QString>> keepTV(QPointer<HomeHub> hub, tv::TVBackend *tvs, tv::TVContext context,
                                                 HomeConnectTV paired)
{
    if (paired.passphrase) {
        const tv::TVResult<void> kept = co_await tv::keepIdentityPassphrase(context.secrets, paired.connection.id, *paired.passphrase);
        if (!kept)
            co_return std::unexpected(kept.error().message());
    }
    if (!hub)
        co_return std::unexpected(QStringLiteral("Home is closing."));
    // The TV answered at this address before: that stale connection and its device go, so no
    // dead tile stays behind.
    QStringList replaced;
    for (const TVConnection &stored : tvs->store().value())
        if (stored.host == paired.connection.host && stored.id != paired.connection.id)
            replaced << stored.id;
    const std::expected<void, QString> added = co_await tvs->keep(paired.connection);
    if (!added)
        co_return added;
    for (const QString &id : replaced)
        hub->store().remove(id);
    co_return {};
}

} // namespace

HomeConnectSheet::Services connectRoads(HomeHub &hub, LocalBackend &local, tv::TVBackend &tvs, ConnectRoadsOptions options)
{
    HomeConnectSheet::Services s;
    QPointer<HomeHub> home(&hub);
    LocalBackend *backend = &local;
    tv::TVBackend *tvBackend = &tvs;
    s.pairLocal = [backend](LocalConnection connection) { return backend->pair(std::move(connection)); };
    s.storedLocalID = [backend](const QString &host, LocalBrand brand,
                                const std::optional<QString> &service) -> std::optional<QString> {
        const QList<LocalConnection> connections = backend->connections();
        for (const LocalConnection &c : connections)
            if (c.host == host && c.brand == brand)
                return c.id;
        for (const LocalConnection &c : connections)
            if (service && c.service == service && c.brand == brand)
                return c.id;
        return std::nullopt;
    };
    s.keepLocal = [backend](LocalConnection connection) { return backend->keep(std::move(connection)); };
    s.probe = [tvBackend, ports = options.probePorts](QString host) {
        return tv::TVBackend::probeBrand(std::move(host), tvBackend->context().policy, ports);
    };
    s.hardwareAddress = [table = options.neighbourTable](const QString &host) -> std::optional<QString> {
        QFile file(table);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return neighbourAddress(file.read(1 << 20), host);
    };
    s.pairTV = [tvBackend, wait = options.allowWait](TVConnection connection, std::shared_ptr<tv::PairingStop> stop) {
        return pairTV(std::move(connection), tvBackend->context(), wait, std::move(stop));
    };
    s.startCode = [tvBackend](TVConnection connection) { return startCode(std::move(connection), tvBackend->context()); };
    s.keepTV = [home, tvBackend](HomeConnectTV paired) {
        return keepTV(home, tvBackend, tvBackend->context(), std::move(paired));
    };
    s.keepDevice = [home](HomeDevice device) -> std::expected<void, QString> {
        if (!home)
            return std::unexpected(QStringLiteral("Home is closing."));
        return home->save(device);
    };
    s.refresh = [home] {
        if (!home)
            return;
        [](QPointer<HomeHub> hub) -> QCoro::Task<void> {
            if (hub)
                co_await hub->refresh();
        }(home);
    };
    return s;
}

} // namespace mivel
