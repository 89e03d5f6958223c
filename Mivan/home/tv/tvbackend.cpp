#include "home/tv/tvbackend.h"

#include "home/tv/androidremote.h"
#include "home/tv/lgdriver.h"
#include "home/tv/rokudriver.h"
#include "home/tv/samsungdriver.h"
#include "platform/procfs.h"
#include "platform/signalwait.h"

#include <QFile>

#include <memory>
#include <vector>

namespace mivel::tv {

const TVDriver &driverFor(TVBrand brand)
{
    static const LGDriver lg;
    static const SamsungDriver samsung;
    static const AndroidTVDriver android;
    static const RokuDriver roku;
    switch (brand) {
    case TVBrand::lg: return lg;
    case TVBrand::samsung: return samsung;
    case TVBrand::androidTV: return android;
    case TVBrand::roku: return roku;
    }
    return lg;
}

TVBackend::TVBackend(std::optional<QString> file, TVContext context, SavedDevices saved, QString neighbours)
    : m_context(context)
    , m_saved(std::move(saved))
    , m_neighbours(std::move(neighbours))
    , m_store(std::move(file), TVList{})
{
}

namespace {

// Counts finished reads and says so, so that the list can be handed over once all have ended.
class Gathering : public QObject
{
    Q_OBJECT
public:
    QList<TVDevice> done;
    Q_SIGNAL void oneDone();
};

QCoro::Task<void> readInto(TVBackend *backend, TVConnection tv, std::shared_ptr<Gathering> gathering,
                           QCoro::Task<TVDevice> (*read)(TVBackend *, TVConnection))
{
    TVDevice device = co_await read(backend, std::move(tv));
    gathering->done.append(std::move(device));
    emit gathering->oneDone();
}

} // namespace

QCoro::Task<QList<TVDevice>> TVBackend::devices()
{
    const TVList stored = m_store.value();
    if (stored.isEmpty())
        co_return QList<TVDevice>();
    auto gathering = std::make_shared<Gathering>();
    std::vector<QCoro::Task<void>> reads;
    reads.reserve(std::size_t(stored.size()));
    auto read = [](TVBackend *b, TVConnection tv) { return b->device(std::move(tv)); };
    for (const TVConnection &tv : stored)
        reads.push_back(readInto(this, tv, gathering, +read));
    while (gathering->done.size() < stored.size()) {
        SignalWait wait;
        wait.on(gathering.get(), &Gathering::oneDone);
        co_await wait;
    }
    // The last read may still be finishing (it told us from inside its frame): its task is let
    // go, and the coroutine ends by itself.
    QList<TVDevice> devices = gathering->done;
    co_return devices;
}

QCoro::Task<TVDevice> TVBackend::device(TVConnection tv)
{
    const std::optional<SavedDevice> saved = m_saved ? m_saved(tv.id) : std::nullopt;
    const TVContext context = m_context;
    TVResult<TVState> state = co_await driverFor(tv.brand).state(tv, context);
    if (!state) {
        const std::optional<TVConnection> moved = co_await relocate(tv);
        if (moved)
            state = co_await driverFor(moved->brand).state(*moved, context);
    }
    TVDevice device;
    device.id = tv.id;
    device.brand = tv.brand;
    device.name = saved ? saved->name : displayName(tv.brand);
    device.room = saved ? saved->room : QString();
    if (state) {
        device.state = *state;
        device.lastSeen = QDateTime::currentDateTimeUtc();
    } else {
        device.unreachable = true;
        device.lastSeen = saved ? saved->lastSeen : std::nullopt;
    }
    co_return device;
}

std::optional<QString> TVBackend::addressForMAC(const QByteArray &table, const QString &mac)
{
    const std::optional<QString> wanted = normalizedMAC(mac);
    if (!wanted)
        return std::nullopt;
    for (const Neighbour &row : parseArpTable(table))
        if (normalizedMAC(row.mac) == wanted)
            return row.address;
    return std::nullopt;
}

QCoro::Task<std::optional<TVConnection>> TVBackend::relocate(TVConnection tv)
{
    if (!tv.mac)
        co_return std::nullopt;
    QFile file(m_neighbours);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QByteArray table = file.read(1 << 20);
    const std::optional<QString> address = addressForMAC(table, *tv.mac);
    if (!address || *address == tv.host || !isLocalNetworkHost(*address, m_context.policy))
        co_return std::nullopt;
    const bool stillStored = m_store.modify([&](TVList &list) {
        for (TVConnection &c : list)
            if (c.id == tv.id) {
                c.host = *address;
                return true;
            }
        return false;
    });
    if (!stillStored)
        co_return std::nullopt;
    (void)m_store.save();
    tv.host = *address;
    co_return tv;
}

QCoro::Task<TVResult<TVDone>> TVBackend::send(QString id, TVChange change)
{
    const std::optional<TVConnection> tv = m_store.read([&](const TVList &list) -> std::optional<TVConnection> {
        for (const TVConnection &c : list)
            if (c.id == id)
                return c;
        return std::nullopt;
    });
    if (!tv)
        co_return std::unexpected(TVError::pairAgain());
    const TVContext context = m_context;
    co_return co_await driverFor(tv->brand).send(change, *tv, context);
}

std::expected<void, QString> TVBackend::forget(const QString &id)
{
    m_store.modify([&](TVList &list) { list.removeIf([&](const TVConnection &c) { return c.id == id; }); });
    return m_store.save();
}

std::expected<void, QString> TVBackend::add(const TVConnection &tv)
{
    m_store.modify([&](TVList &list) {
        list.removeIf([&](const TVConnection &c) { return c.id == tv.id || c.host == tv.host; });
        list.append(tv);
    });
    return m_store.save();
}

QCoro::Task<std::optional<TVBrand>> TVBackend::probeBrand(QString host, LocalPolicy policy, std::array<quint16, 4> ports)
{
    std::vector<QCoro::Task<bool>> probes;
    for (const quint16 port : ports)
        probes.push_back(portIsOpen(host, port, std::chrono::seconds(1), policy));
    std::array<bool, 4> open{};
    for (std::size_t i = 0; i < probes.size(); ++i)
        open[i] = co_await probes[i];
    for (std::size_t i = 0; i < 4; ++i)
        if (open[i])
            co_return kAllBrands[i];
    co_return std::nullopt;
}

} // namespace mivel::tv

#include "tvbackend.moc"
