#include "home/views/connectsheet.h"

#include <QUuid>

namespace mivel {

using HomeScan::What;

namespace {

const QString kAsking = QStringLiteral("asking");
const QString kFirstStep = QStringLiteral("firstStep");
const QString kFailed = QStringLiteral("failed");
const QString kCode = QStringLiteral("code");
const QString kNaming = QStringLiteral("naming");

QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

HomeConnectSheet::HomeConnectSheet(HomeScan::Found found, QStringList rooms, Services services, QObject *parent)
    : QObject(parent)
    , m_found(std::move(found))
    , m_rooms(std::move(rooms))
    , m_services(std::move(services))
{
}

HomeConnectSheet::~HomeConnectSheet()
{
    if (m_pairing)
        m_pairing->cancel();
}

std::optional<LocalBrand> HomeConnectSheet::localBrand(What what)
{
    switch (what) {
    case What::hue: return LocalBrand::Hue;
    case What::shelly: return LocalBrand::Shelly;
    case What::wled: return LocalBrand::Wled;
    case What::nanoleaf: return LocalBrand::Nanoleaf;
    case What::elgato: return LocalBrand::Elgato;
    default: return std::nullopt;
    }
}

QString HomeConnectSheet::instruction(LocalBrand brand)
{
    switch (brand) {
    case LocalBrand::Hue:
        return QStringLiteral("Press the round button on the Hue bridge, then choose Connect within 30 seconds.");
    case LocalBrand::Nanoleaf:
        return QStringLiteral("Hold the power button on the Nanoleaf for about 6 seconds until its light flashes, then choose Connect.");
    default:
        return {};
    }
}

void HomeConnectSheet::go(const QString &step, const QString &message)
{
    m_step = step;
    m_message = message;
    Q_EMIT changed();
}

void HomeConnectSheet::setCode(const QString &code)
{
    if (code != m_code) {
        m_code = code;
        Q_EMIT changed();
    }
}

void HomeConnectSheet::setName(const QString &name)
{
    if (name != m_name) {
        m_name = name;
        Q_EMIT changed();
    }
}

void HomeConnectSheet::setRoom(const QString &room)
{
    if (room != m_room) {
        m_room = room;
        Q_EMIT changed();
    }
}

QString HomeConnectSheet::actionTitle() const
{
    if (m_step == kFirstStep || m_step == kCode)
        return QStringLiteral("Connect");
    if (m_step == kFailed)
        return QStringLiteral("Try again");
    if (m_step == kNaming)
        return QStringLiteral("Done");
    return {};
}

bool HomeConnectSheet::canAct() const
{
    if (m_step == kFirstStep)
        return !m_working;
    if (m_step == kCode)
        return !m_working && m_code.size() == 6;
    if (m_step == kFailed)
        return true;
    if (m_step == kNaming)
        return !m_working && !(m_devices.size() == 1 && m_name.trimmed().isEmpty());
    return false;
}

QString HomeConnectSheet::closeTitle() const
{
    return m_step == kNaming ? QStringLiteral("Not now") : QStringLiteral("Cancel");
}

void HomeConnectSheet::look()
{
    const int run = ++m_run;
    m_code.clear();
    if (m_pairing) {
        m_pairing->cancel();
        m_pairing.reset();
    }
    if (localBrand(m_found.what)) {
        lookAtDevice();
        return;
    }
    lookAtTV(run);
}

void HomeConnectSheet::act()
{
    if (!canAct())
        return;
    if (m_step == kFirstStep)
        connectLocal();
    else if (m_step == kCode)
        submitCode();
    else if (m_step == kFailed)
        look();
    else if (m_step == kNaming)
        save();
}

QCoro::Task<void> HomeConnectSheet::lookAtTV(int run)
{
    QPointer<HomeConnectSheet> self(this);
    const Services services = m_services;
    const HomeScan::Found found = m_found;
    const auto current = [&] { return self && self->m_run == run; };
    go(kAsking, QStringLiteral("Looking at the TV…"));
    if (!found.host) {
        go(kFailed, QStringLiteral("Mivel can't find this TV's address on the network."));
        co_return;
    }
    std::optional<tv::TVBrand> brand = found.brand;
    if (!brand && services.probe) {
        const std::optional<tv::TVBrand> probed = co_await services.probe(*found.host);
        brand = probed;
        if (!current())
            co_return;
    }
    if (!brand) {
        go(kFailed, QStringLiteral("Mivel can't control this one yet. No way in from this computer answered."));
        co_return;
    }
    tv::TVConnection connection;
    connection.id = QStringLiteral("tv:") + newID();
    connection.brand = *brand;
    connection.host = *found.host;
    if (services.hardwareAddress)
        connection.mac = services.hardwareAddress(*found.host);

    if (*brand == tv::TVBrand::androidTV) {
        go(kAsking, QStringLiteral("Asking the TV for a code…"));
        if (!services.startCode) {
            go(kFailed, tv::TVError::notAnswering().message());
            co_return;
        }
        const auto started = co_await services.startCode(connection);
        if (!current()) {
            if (started)
                started->pairing->cancel();
            co_return;
        }
        if (!started) {
            go(kFailed, started.error());
            co_return;
        }
        m_pairing = started->pairing;
        m_tv = HomeConnectTV{connection, {}, {}};
        go(kCode);
        co_return;
    }
    if (*brand == tv::TVBrand::lg || *brand == tv::TVBrand::samsung)
        go(kAsking, QStringLiteral("Look at your TV and choose Allow."));
    if (!services.pairTV) {
        go(kFailed, tv::TVError::notAnswering().message());
        co_return;
    }
    auto stop = std::make_shared<tv::PairingStop>();
    m_stop = stop;
    const std::expected<HomeConnectTV, QString> paired = co_await services.pairTV(connection, stop);
    if (self && self->m_stop == stop)
        self->m_stop.reset();
    if (!current())
        co_return;
    if (!paired) {
        go(kFailed, paired.error());
        co_return;
    }
    if (paired->name && !paired->name->isEmpty())
        m_name = *paired->name;
    showNaming(*paired);
}

void HomeConnectSheet::submitCode()
{
    if (!m_pairing || !m_tv || m_working || m_step != kCode)
        return;
    m_working = true;
    Q_EMIT changed();
    [](QPointer<HomeConnectSheet> self, std::shared_ptr<TVCodePairing> pairing, QString code, int run) -> QCoro::Task<void> {
        const std::expected<HomeConnectTV, QString> finished = co_await pairing->finish(code);
        if (!self)
            co_return;
        self->m_working = false;
        if (self->m_run != run) {
            Q_EMIT self->changed();
            co_return;
        }
        self->m_pairing.reset();
        if (!finished) {
            self->go(kFailed, finished.error());
            co_return;
        }
        self->showNaming(*finished);
    }(QPointer<HomeConnectSheet>(this), m_pairing, m_code, m_run);
}

void HomeConnectSheet::showNaming(const HomeConnectTV &tv)
{
    m_tv = tv;
    m_local.reset();
    if (m_name.isEmpty())
        m_name = m_found.shortName();
    m_devices = {HomeDevice{tv.connection.id, m_name, m_room, QStringLiteral("tv"), QStringLiteral("tv")}};
    go(kNaming);
}

void HomeConnectSheet::lookAtDevice()
{
    const LocalBrand brand = *localBrand(m_found.what);
    go(kAsking, QStringLiteral("Looking at the device…"));
    if (!m_found.host) {
        go(kFailed, QStringLiteral("Mivel can't find this device's address on the network."));
        return;
    }
    LocalConnection connection;
    // An SSDP label carries the address, so only a DNS-SD instance name names the device itself.
    if (m_found.via != QLatin1String("SSDP") && !m_found.name.isEmpty())
        connection.service = m_found.name;
    const std::optional<QString> stored =
        m_services.storedLocalID ? m_services.storedLocalID(*m_found.host, brand, connection.service) : std::nullopt;
    connection.id = stored ? *stored : newID();
    connection.brand = brand;
    connection.host = *m_found.host;
    m_local = connection;
    m_tv.reset();
    if (localNeedsToken(brand)) {
        go(kFirstStep, instruction(brand));
        return;
    }
    connectLocal();
}

void HomeConnectSheet::connectLocal()
{
    if (!m_local || m_working || !m_services.pairLocal)
        return;
    m_working = true;
    Q_EMIT changed();
    [](QPointer<HomeConnectSheet> self, Services services, LocalConnection connection, int run) -> QCoro::Task<void> {
        std::expected<LocalBackend::Paired, LocalError> paired = co_await services.pairLocal(connection);
        if (!self)
            co_return;
        self->m_working = false;
        if (self->m_run != run) {
            Q_EMIT self->changed();
            co_return;
        }
        if (paired && paired->devices.isEmpty())
            paired = std::unexpected(LocalError::cant(QStringLiteral("Nothing to control was found behind it.")));
        if (!paired) {
            const QString waiting = instruction(connection.brand);
            if (!waiting.isEmpty() && paired.error().kind == LocalError::Kind::Cant && !paired.error().text.isEmpty())
                self->go(kFirstStep, paired.error().text + QLatin1Char(' ') + waiting);
            else
                self->go(kFailed, paired.error().message());
            co_return;
        }
        self->m_local = paired->connection;
        self->m_devices = paired->devices;
        if (self->m_devices.size() == 1) {
            self->m_name = self->m_devices[0].name;
            self->m_room = self->m_devices[0].room;
        }
        self->go(kNaming);
    }(QPointer<HomeConnectSheet>(this), m_services, *m_local, m_run);
}

void HomeConnectSheet::save()
{
    if (m_working || (!m_tv && !m_local))
        return;
    m_working = true;
    m_message.clear();
    Q_EMIT changed();
    keep();
}

QCoro::Task<void> HomeConnectSheet::keep()
{
    // Everything the keeping needs is copied first: the sheet may close while it waits.
    QPointer<HomeConnectSheet> self(this);
    const Services services = m_services;
    const std::optional<HomeConnectTV> tv = m_tv;
    const std::optional<LocalConnection> local = m_local;
    const QList<HomeDevice> devices = m_devices;
    const QString name = m_name.trimmed();
    const QString room = m_room.trimmed();
    const auto fail = [&](const QString &why) {
        if (!self)
            return;
        self->m_working = false;
        self->go(kNaming, why);
    };

    QList<HomeDevice> keeping;
    if (tv) {
        std::expected<void, QString> kept;
        if (services.keepTV) {
            HomeConnectTV paired = *tv;
            kept = co_await services.keepTV(std::move(paired));
        }
        if (!kept) {
            fail(QStringLiteral("The TV wasn't kept: ") + kept.error());
            co_return;
        }
        keeping << HomeDevice{tv->connection.id, name, room, QStringLiteral("tv"), QStringLiteral("tv"), HomeState{},
                              QDateTime::currentDateTimeUtc()};
    } else {
        LocalConnection connection = *local;
        const std::expected<void, ToolError> kept = co_await services.keepLocal(std::move(connection));
        if (!kept) {
            fail(QStringLiteral("The device wasn't kept: ") + kept.error().message);
            co_return;
        }
        for (HomeDevice device : devices) {
            if (devices.size() == 1) {
                device.name = name;
                device.room = room;
            }
            keeping << device;
        }
    }
    for (const HomeDevice &device : keeping) {
        const auto stored = services.keepDevice ? services.keepDevice(device) : std::expected<void, QString>();
        if (!stored) {
            fail(QStringLiteral("The connection is kept, but its devices weren't: ") + stored.error());
            co_return;
        }
    }
    if (services.refresh)
        services.refresh();
    if (!self)
        co_return;
    self->m_working = false;
    Q_EMIT self->closed();
}

void HomeConnectSheet::cancel()
{
    ++m_run;
    if (m_stop) {
        m_stop->stop();
        m_stop.reset();
    }
    if (m_pairing) {
        m_pairing->cancel();
        m_pairing.reset();
    }
    Q_EMIT closed();
}

} // namespace mivel
