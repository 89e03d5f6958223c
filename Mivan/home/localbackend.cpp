#include "home/localbackend.h"

#include "app/log.h"

#include "home/homestore.h"
#include "home/localanswers.h"
#include "home/net/homerequest.h"
#include "platform/secretstore.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

namespace mivel {

namespace la = localanswers;

QString localScheme(LocalBrand brand)
{
    return brand == LocalBrand::Hue ? QStringLiteral("https") : QStringLiteral("http");
}

int localDefaultPort(LocalBrand brand)
{
    switch (brand) {
    case LocalBrand::Hue: return 443;
    case LocalBrand::Shelly:
    case LocalBrand::Wled: return 80;
    case LocalBrand::Nanoleaf: return 16021;
    case LocalBrand::Elgato: return 9123;
    }
    return 80;
}

bool localNeedsToken(LocalBrand brand)
{
    return brand == LocalBrand::Hue || brand == LocalBrand::Nanoleaf;
}

std::optional<QUrl> LocalConnection::url(const QString &path) const
{
    // The stored host is checked in test mode too; only the test port reaches this computer.
    if (!isLocalNetworkHost(host, LocalPolicy::HomeOnly) || host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('@')))
        return std::nullopt;
    QString text;
    if (testPort)
        text = QStringLiteral("http://127.0.0.1:%1/%2").arg(*testPort).arg(path);
    else
        text = QStringLiteral("%1://%2:%3/%4")
                   .arg(localScheme(brand), urlHost(host))
                   .arg(localDefaultPort(brand))
                   .arg(path);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

namespace {

// A request's failure in the words of the local devices.
LocalError localError(HomeNetError error)
{
    switch (error) {
    case HomeNetError::notLocal: return LocalError::of(LocalError::Kind::NotLocal);
    case HomeNetError::timedOut: return LocalError::of(LocalError::Kind::TimedOut);
    case HomeNetError::unreachable: return LocalError::of(LocalError::Kind::Unreachable);
    case HomeNetError::wrongCertificate: return LocalError::of(LocalError::Kind::WrongCertificate);
    case HomeNetError::untrusted: return LocalError::of(LocalError::Kind::PairAgain);
    case HomeNetError::tooLarge: return LocalError::of(LocalError::Kind::NotAnswering);
    }
    return LocalError::of(LocalError::Kind::Unreachable);
}

} // namespace

QCoro::Task<std::expected<LocalAnswer, LocalError>> localConnectionRequest(LocalConnection connection, QString path,
                                                                          QByteArray method,
                                                                          std::optional<QJsonObject> body,
                                                                          bool trustFirstUse)
{
    const std::optional<QUrl> url = connection.url(path);
    if (!url)
        co_return std::unexpected(LocalError::of(LocalError::Kind::NotLocal));
    HomeCall call;
    call.url = *url;
    call.method = method;
    if (body) {
        call.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        call.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    }
    call.timeout = std::chrono::milliseconds(2500);
    call.lookUpTime = call.timeout;
    call.policy = connection.testPort ? LocalPolicy::HomeAndLoopback : LocalPolicy::HomeOnly;
    call.pin = connection.pin;
    call.trustFirstUse = trustFirstUse && !connection.pin;
    const std::expected<HomeReply, HomeNetError> reply = co_await homeRequest(std::move(call));
    if (!reply)
        co_return std::unexpected(localError(reply.error()));
    if (reply->status == 401 || reply->status == 403)
        co_return std::unexpected(LocalError::of(LocalError::Kind::PairAgain));
    if (reply->status < 200 || reply->status > 299)
        co_return std::unexpected(LocalError::of(LocalError::Kind::NotAnswering));
    co_return LocalAnswer{la::decode(reply->body), reply->seenPin};
}

QCoro::Task<std::expected<LocalPairing, LocalError>> LocalDriver::pair(LocalConnection) const
{
    co_return LocalPairing{};
}

namespace {

using Devices = std::expected<QList<HomeDevice>, LocalError>;
using Done = std::expected<void, LocalError>;

QCoro::Task<std::expected<QJsonValue, LocalError>> ask(LocalConnection connection, QString path, QByteArray method,
                                                       std::optional<QJsonObject> body = std::nullopt)
{
    auto answer = co_await localConnectionRequest(std::move(connection), std::move(path), std::move(method), std::move(body));
    if (!answer)
        co_return std::unexpected(answer.error());
    co_return answer->json;
}

class HueDriver final : public LocalDriver
{
public:
    QCoro::Task<std::expected<LocalPairing, LocalError>> pair(LocalConnection connection) const override
    {
        QJsonObject body;
        body.insert(QStringLiteral("devicetype"), QStringLiteral("mivel#mac"));
        auto answer = co_await localConnectionRequest(connection, QStringLiteral("api"), QByteArrayLiteral("POST"), body, true);
        if (!answer)
            co_return std::unexpected(answer.error());
        const std::optional<QString> user = la::hueUserName(answer->json);
        if (!user)
            co_return std::unexpected(LocalError::cant(QStringLiteral("The bridge is waiting for its button to be pressed.")));
        co_return LocalPairing{user, connection.pin ? connection.pin : answer->seenPin};
    }

    QCoro::Task<Devices> devices(LocalConnection connection) const override
    {
        if (!connection.token)
            co_return std::unexpected(LocalError::of(LocalError::Kind::PairAgain));
        const QString base = QStringLiteral("api/") + *connection.token;
        auto lights = co_await ask(connection, base + QStringLiteral("/lights"), QByteArrayLiteral("GET"));
        if (!lights)
            co_return std::unexpected(lights.error());
        auto groups = co_await ask(connection, base + QStringLiteral("/groups"), QByteArrayLiteral("GET"));
        co_return la::hueLights(connection.id, *lights, groups.value_or(QJsonObject()), QDateTime::currentDateTimeUtc());
    }

    QCoro::Task<Done> set(LocalConnection connection, QString key, HomeChange change) const override
    {
        if (!connection.token)
            co_return std::unexpected(LocalError::of(LocalError::Kind::PairAgain));
        QJsonObject body;
        if (change.kind == HomeChange::Kind::Power)
            body = {{QStringLiteral("on"), change.on}};
        else if (change.kind == HomeChange::Kind::Level)
            // The bridge takes brightness 1 to 254 (0 is refused): the dimmest a light that is on can be.
            body = {{QStringLiteral("on"), true}, {QStringLiteral("bri"), std::max(1, la::scaled(change.number, 254))}};
        else
            co_return std::unexpected(LocalError::cant(QStringLiteral("A Hue light can't do that.")));
        const QString path = QStringLiteral("api/") + *connection.token + QStringLiteral("/lights/")
                             + QString::fromLatin1(QUrl::toPercentEncoding(key)) + QStringLiteral("/state");
        auto answer = co_await ask(connection, path, QByteArrayLiteral("PUT"), body);
        if (!answer)
            co_return std::unexpected(answer.error());
        co_return la::hueChangeAnswer(*answer);
    }
};

class ShellyDriver final : public LocalDriver
{
public:
    static QCoro::Task<std::expected<la::ShellyInfo, LocalError>> info(LocalConnection connection)
    {
        auto answer = co_await ask(connection, QStringLiteral("shelly"), QByteArrayLiteral("GET"));
        if (!answer)
            co_return std::unexpected(answer.error());
        co_return la::shellyInfo(*answer);
    }

    QCoro::Task<Devices> devices(LocalConnection connection) const override
    {
        auto identity = co_await info(connection);
        if (!identity)
            co_return std::unexpected(identity.error());
        const bool gen2 = identity->generation >= 2;
        auto status = co_await ask(connection, gen2 ? QStringLiteral("rpc/Switch.GetStatus?id=0") : QStringLiteral("relay/0"), QByteArrayLiteral("GET"));
        if (!status)
            co_return std::unexpected(status.error());
        HomeDevice device;
        device.id = QStringLiteral("local:") + connection.id + QStringLiteral(":0");
        device.name = identity->name;
        device.kind = QStringLiteral("plug");
        device.backend = QStringLiteral("local");
        device.state = la::shellyState(identity->generation, *status);
        device.lastSeen = QDateTime::currentDateTimeUtc();
        co_return QList<HomeDevice>{device};
    }

    QCoro::Task<Done> set(LocalConnection connection, QString, HomeChange change) const override
    {
        if (change.kind != HomeChange::Kind::Power)
            co_return std::unexpected(LocalError::cant(QStringLiteral("A Shelly switch only goes on and off.")));
        auto identity = co_await info(connection);
        if (!identity)
            co_return std::unexpected(identity.error());
        const QString path = identity->generation >= 2
                                 ? QStringLiteral("rpc/Switch.Set?id=0&on=") + (change.on ? QStringLiteral("true") : QStringLiteral("false"))
                                 : QStringLiteral("relay/0?turn=") + (change.on ? QStringLiteral("on") : QStringLiteral("off"));
        auto answer = co_await ask(connection, path, QByteArrayLiteral("GET"));
        if (!answer)
            co_return std::unexpected(answer.error());
        co_return la::shellyChangeAnswer(identity->generation, change.on, *answer);
    }
};

class WledDriver final : public LocalDriver
{
public:
    QCoro::Task<Devices> devices(LocalConnection connection) const override
    {
        auto answer = co_await ask(connection, QStringLiteral("json"), QByteArrayLiteral("GET"));
        if (!answer)
            co_return std::unexpected(answer.error());
        co_return QList<HomeDevice>{la::wledDevice(connection.id, *answer, QDateTime::currentDateTimeUtc())};
    }

    QCoro::Task<Done> set(LocalConnection connection, QString, HomeChange change) const override
    {
        QJsonObject body;
        if (change.kind == HomeChange::Kind::Power)
            body = {{QStringLiteral("on"), change.on}};
        else if (change.kind == HomeChange::Kind::Level)
            body = {{QStringLiteral("on"), true}, {QStringLiteral("bri"), la::scaled(change.number, 255)}};
        else
            co_return std::unexpected(LocalError::cant(QStringLiteral("A light strip can't do that.")));
        auto answer = co_await ask(connection, QStringLiteral("json/state"), QByteArrayLiteral("POST"), body);
        if (!answer)
            co_return std::unexpected(answer.error());
        co_return la::wledChangeAnswer(*answer);
    }
};

class NanoleafDriver final : public LocalDriver
{
public:
    QCoro::Task<std::expected<LocalPairing, LocalError>> pair(LocalConnection connection) const override
    {
        const LocalError waiting = LocalError::cant(QStringLiteral("The Nanoleaf is waiting for its button to be held."));
        auto answer = co_await ask(connection, QStringLiteral("api/v1/new"), QByteArrayLiteral("POST"));
        if (!answer)
            co_return std::unexpected(waiting);
        const std::optional<QString> token = la::nanoleafToken(*answer);
        if (!token)
            co_return std::unexpected(waiting);
        co_return LocalPairing{token, std::nullopt};
    }

    QCoro::Task<Devices> devices(LocalConnection connection) const override
    {
        if (!connection.token)
            co_return std::unexpected(LocalError::of(LocalError::Kind::PairAgain));
        auto answer = co_await ask(connection, QStringLiteral("api/v1/") + *connection.token + QLatin1Char('/'), QByteArrayLiteral("GET"));
        if (!answer)
            co_return std::unexpected(answer.error());
        co_return QList<HomeDevice>{la::nanoleafDevice(connection.id, *answer, QDateTime::currentDateTimeUtc())};
    }

    QCoro::Task<Done> set(LocalConnection connection, QString, HomeChange change) const override
    {
        if (!connection.token)
            co_return std::unexpected(LocalError::of(LocalError::Kind::PairAgain));
        QJsonObject body;
        if (change.kind == HomeChange::Kind::Power)
            body = {{QStringLiteral("on"), QJsonObject{{QStringLiteral("value"), change.on}}}};
        else if (change.kind == HomeChange::Kind::Level)
            body = {{QStringLiteral("brightness"), QJsonObject{{QStringLiteral("value"), la::scaled(change.number, 100)}}}};
        else
            co_return std::unexpected(LocalError::cant(QStringLiteral("A Nanoleaf can't do that.")));
        auto answer = co_await ask(connection, QStringLiteral("api/v1/") + *connection.token + QStringLiteral("/state"), QByteArrayLiteral("PUT"), body);
        if (!answer)
            co_return std::unexpected(answer.error());
        co_return la::nanoleafChangeAnswer(*answer);
    }
};

class ElgatoDriver final : public LocalDriver
{
public:
    QCoro::Task<Devices> devices(LocalConnection connection) const override
    {
        auto lights = co_await ask(connection, QStringLiteral("elgato/lights"), QByteArrayLiteral("GET"));
        if (!lights)
            co_return std::unexpected(lights.error());
        auto info = co_await ask(connection, QStringLiteral("elgato/accessory-info"), QByteArrayLiteral("GET"));
        const std::optional<QJsonValue> infoAnswer = info ? std::optional<QJsonValue>(*info) : std::nullopt;
        co_return QList<HomeDevice>{la::elgatoDevice(connection.id, *lights, infoAnswer, QDateTime::currentDateTimeUtc())};
    }

    QCoro::Task<Done> set(LocalConnection connection, QString, HomeChange change) const override
    {
        QJsonObject light;
        int on = 0;
        std::optional<int> brightness;
        if (change.kind == HomeChange::Kind::Power) {
            on = change.on ? 1 : 0;
            light = {{QStringLiteral("on"), on}};
        } else if (change.kind == HomeChange::Kind::Level) {
            on = 1;
            brightness = la::scaled(change.number, 100);
            light = {{QStringLiteral("on"), 1}, {QStringLiteral("brightness"), *brightness}};
        } else {
            co_return std::unexpected(LocalError::cant(QStringLiteral("This light can't do that.")));
        }
        const QJsonObject body{{QStringLiteral("numberOfLights"), 1}, {QStringLiteral("lights"), QJsonArray{light}}};
        auto answer = co_await ask(connection, QStringLiteral("elgato/lights"), QByteArrayLiteral("PUT"), body);
        if (!answer)
            co_return std::unexpected(answer.error());
        co_return la::elgatoChangeAnswer(*answer, on, brightness);
    }
};

} // namespace

const LocalDriver &localDriver(LocalBrand brand)
{
    static const HueDriver hue;
    static const ShellyDriver shelly;
    static const WledDriver wled;
    static const NanoleafDriver nanoleaf;
    static const ElgatoDriver elgato;
    switch (brand) {
    case LocalBrand::Hue: return hue;
    case LocalBrand::Shelly: return shelly;
    case LocalBrand::Wled: return wled;
    case LocalBrand::Nanoleaf: return nanoleaf;
    case LocalBrand::Elgato: return elgato;
    }
    return shelly;
}

LocalBackend::LocalBackend(std::optional<QString> file, HomeStore &home, SecretStore &secrets, bool testPorts)
    : m_store(std::move(file), QList<LocalConnection>{})
    , m_home(home)
    , m_secrets(secrets)
    , m_testPorts(testPorts)
{
}

QList<LocalConnection> LocalBackend::connections() const
{
    QList<LocalConnection> connections = m_store.value();
    if (!m_testPorts)
        for (LocalConnection &connection : connections)
            connection.testPort.reset();
    return connections;
}

std::optional<std::pair<QString, QString>> LocalBackend::splitID(const QString &id)
{
    QStringList pieces;
    qsizetype start = 0;
    while (pieces.size() < 2) {
        const qsizetype colon = id.indexOf(QLatin1Char(':'), start);
        if (colon < 0)
            break;
        if (colon > start)
            pieces << id.mid(start, colon - start);
        start = colon + 1;
    }
    // The rest is the third piece, further ":" and all.
    const QString rest = id.mid(start);
    if (!rest.isEmpty())
        pieces << rest;
    if (pieces.size() != 3 || pieces.first() != QLatin1String("local"))
        return std::nullopt;
    return std::pair{pieces[1], pieces[2]};
}

QCoro::Task<LocalConnection> LocalBackend::withToken(LocalConnection connection)
{
    connection.token.reset();
    if (!localNeedsToken(connection.brand))
        co_return connection;
    auto secret = co_await m_secrets.read(QString::fromLatin1(kSecretService), connection.id);
    if (secret && !secret->isEmpty())
        connection.token = *secret;
    co_return connection;
}

QCoro::Task<QList<HomeDevice>> LocalBackend::devices()
{
    const QList<LocalConnection> connections = this->connections();
    HomeStore *home = &m_home;
    // Every connection is asked at once: a device that is off costs its own time-out only.
    std::vector<QCoro::Task<Devices>> readings;
    readings.reserve(std::size_t(connections.size()));
    for (const LocalConnection &stored : connections)
        readings.push_back([](LocalBackend *self, LocalConnection connection) -> QCoro::Task<Devices> {
            const LocalConnection ready = co_await self->withToken(std::move(connection));
            co_return co_await localDriver(ready.brand).devices(ready);
        }(this, stored));
    QList<HomeDevice> all;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Devices read = co_await std::move(readings[i]);
        if (read) {
            all << *read;
            continue;
        }
        for (HomeDevice saved : home->devices()) {
            const auto split = splitID(saved.id);
            if (!split || split->first != connections[qsizetype(i)].id)
                continue;
            saved.unreachable = true;
            all << saved;
        }
    }
    co_return all;
}

QCoro::Task<std::expected<HomeDone, ToolError>> LocalBackend::send(HomeDevice device, HomeChange change)
{
    const auto split = splitID(device.id);
    const auto failed = [](const LocalError &error) { return std::unexpected(ToolError{error.message()}); };
    if (!split)
        co_return failed(LocalError::of(LocalError::Kind::PairAgain));
    std::optional<LocalConnection> found;
    for (const LocalConnection &connection : connections())
        if (connection.id == split->first) {
            found = connection;
            break;
        }
    if (!found)
        co_return failed(LocalError::of(LocalError::Kind::PairAgain));
    const LocalConnection ready = co_await withToken(*found);
    const Done done = co_await localDriver(ready.brand).set(ready, split->second, change);
    if (!done)
        co_return failed(done.error());
    co_return std::expected<HomeDone, ToolError>{};
}

QCoro::Task<std::expected<void, QString>> LocalBackend::forget(HomeDevice device)
{
    const auto split = splitID(device.id);
    if (!split)
        co_return {};
    for (const HomeDevice &saved : m_home.devices()) {
        const auto other = splitID(saved.id);
        if (saved.id != device.id && other && other->first == split->first)
            co_return {}; // the connection still serves another device (the home store keeps it forgotten)
    }
    const QList<LocalConnection> before = m_store.value();
    m_store.modify([&](QList<LocalConnection> &list) {
        list.removeIf([&](const LocalConnection &c) { return c.id == split->first; });
    });
    if (const auto saved = m_store.save(); !saved) {
        // Still in the file, so its credential stays in the keyring with it.
        m_store.setValue(before);
        co_return std::unexpected(saved.error());
    }
    // The connection is gone from the file: the device is forgotten whatever the keyring does.
    const auto removed = co_await m_secrets.remove(QString::fromLatin1(kSecretService), split->first);
    if (!removed)
        logLine(QStringLiteral("Home: %1 is forgotten, but the keyring kept its key (%2)").arg(device.name, removed.error().message));
    co_return {};
}

QCoro::Task<std::expected<QList<HomeDevice>, ToolError>> LocalBackend::add(LocalConnection connection)
{
    const std::expected<Paired, LocalError> paired = co_await pair(std::move(connection));
    if (!paired)
        co_return std::unexpected(ToolError{paired.error().message()});
    const std::expected<void, ToolError> kept = co_await keep(paired->connection);
    if (!kept)
        co_return std::unexpected(kept.error());
    co_return paired->devices;
}

QCoro::Task<std::expected<LocalBackend::Paired, LocalError>> LocalBackend::pair(LocalConnection connection)
{
    if (connection.id.isEmpty() || connection.id.contains(QLatin1Char(':')))
        co_return std::unexpected(LocalError::cant(QStringLiteral("That connection needs a name without \":\".")));
    if (!connection.url(QString()))
        co_return std::unexpected(LocalError::of(LocalError::Kind::NotLocal));
    connection.token.reset();
    if (!m_testPorts)
        connection.testPort.reset();
    const LocalDriver &driver = localDriver(connection.brand);
    const std::expected<LocalPairing, LocalError> paired = co_await driver.pair(connection);
    if (!paired)
        co_return std::unexpected(paired.error());
    connection.token = paired->token;
    if (paired->pin)
        connection.pin = paired->pin;
    const Devices found = co_await driver.devices(connection);
    if (!found)
        co_return std::unexpected(found.error());
    co_return Paired{connection, *found};
}

QCoro::Task<std::expected<void, ToolError>> LocalBackend::keep(LocalConnection connection)
{
    if (!m_testPorts)
        connection.testPort.reset();
    if (connection.token) {
        auto kept = co_await m_secrets.write(QString::fromLatin1(kSecretService), connection.id, *connection.token);
        if (!kept)
            co_return std::unexpected(ToolError{QStringLiteral("Mivel couldn't keep the device's key: the keyring isn't answering. "
                                                               "Unlock it and connect the device again.")});
    }
    LocalConnection stored = connection;
    stored.token.reset();
    m_store.modify([&](QList<LocalConnection> &list) {
        list.removeIf([&](const LocalConnection &c) {
            return c.id == stored.id || (c.host == stored.host && c.brand == stored.brand);
        });
        list << stored;
    });
    const auto saved = m_store.save();
    if (!saved)
        co_return std::unexpected(ToolError{saved.error()});
    co_return {};
}

} // namespace mivel
