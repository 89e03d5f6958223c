#include "home/tv/tvbackend.h"

#include "home/tv/androidremote.h"
#include "home/tv/lgdriver.h"
#include "home/tv/rokudriver.h"
#include "home/tv/samsungdriver.h"
#include "home/tv/tvidentity.h"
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
    // Kept in memory without keys: whatever saves the list can't write one.
    m_store.modify([this](TVList &list) {
        for (TVConnection &tv : list)
            if (tv.token) {
                m_unsettled.insert(tv.id, *tv.token);
                tv.token.reset();
            }
    });
}

std::expected<void, QString> TVBackend::save()
{
    if (m_unsettled.isEmpty())
        return m_store.save();
    const TVList plain = m_store.value();
    TVList withKeys = plain;
    for (TVConnection &tv : withKeys)
        if (const auto key = m_unsettled.constFind(tv.id); key != m_unsettled.cend())
            tv.token = *key;
    m_store.setValue(withKeys);
    const auto saved = m_store.save();
    m_store.setValue(plain);
    return saved;
}

QCoro::Task<void> TVBackend::settleKeys()
{
    if (m_unsettled.isEmpty() || !m_context.secrets)
        co_return;
    const QHash<QString, QString> unsettled = m_unsettled;
    bool moved = false;
    for (auto it = unsettled.cbegin(); it != unsettled.cend(); ++it) {
        const TVResult<void> kept = co_await keepTVKey(m_context.secrets, it.key(), it.value());
        if (kept && m_unsettled.value(it.key()) == it.value()) {
            m_unsettled.remove(it.key());
            moved = true;
        }
    }
    if (moved)
        (void)save();
}

QCoro::Task<TVConnection> TVBackend::withKey(TVConnection tv)
{
    if (tv.brand != TVBrand::lg && tv.brand != TVBrand::samsung)
        co_return tv;
    if (const auto key = m_unsettled.constFind(tv.id); key != m_unsettled.cend()) {
        tv.token = *key;
        co_return tv;
    }
    tv.token = co_await tvKey(m_context.secrets, tv.id);
    co_return tv;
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
    co_await settleKeys();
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
    tv = co_await withKey(std::move(tv));
    TVResult<TVState> state = co_await driverFor(tv.brand).state(tv, context);
    if (!state) {
        // Kept at the new address only once the TV answers there, through its pinned
        // certificate for the brands that have one: another device that took the old
        // hardware address's lease gets nothing sent its way again.
        const std::optional<TVConnection> moved = co_await relocate(tv);
        if (moved) {
            state = co_await driverFor(moved->brand).state(*moved, context);
            if (state)
                moveTo(moved->id, moved->host);
        }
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
    tv.host = *address;
    co_return tv;
}

void TVBackend::moveTo(const QString &id, const QString &host)
{
    const bool stillStored = m_store.modify([&](TVList &list) {
        for (TVConnection &c : list)
            if (c.id == id) {
                c.host = host;
                return true;
            }
        return false;
    });
    if (stillStored)
        (void)save();
}

QCoro::Task<TVResult<TVDone>> TVBackend::send(QString id, TVChange change)
{
    co_await settleKeys();
    std::optional<TVConnection> tv = m_store.read([&](const TVList &list) -> std::optional<TVConnection> {
        for (const TVConnection &c : list)
            if (c.id == id)
                return c;
        return std::nullopt;
    });
    if (!tv)
        co_return std::unexpected(TVError::pairAgain());
    const TVContext context = m_context;
    tv = co_await withKey(std::move(*tv));
    co_return co_await driverFor(tv->brand).send(change, *tv, context);
}

QCoro::Task<std::expected<void, QString>> TVBackend::forget(QString id)
{
    const TVList before = m_store.value();
    m_store.modify([&](TVList &list) { list.removeIf([&](const TVConnection &c) { return c.id == id; }); });
    const QString unsettled = m_unsettled.take(id);
    if (const auto saved = save(); !saved) {
        // Still in the file: it stays here too, and so do its secrets.
        m_store.setValue(before);
        if (!unsettled.isEmpty())
            m_unsettled.insert(id, unsettled);
        co_return std::unexpected(saved.error());
    }
    co_return co_await forgetTVSecrets(m_context.secrets, id);
}

std::expected<void, QString> TVBackend::add(const TVConnection &tv)
{
    TVConnection plain = tv;
    plain.token.reset();
    m_store.modify([&](TVList &list) {
        list.removeIf([&](const TVConnection &c) { return c.id == tv.id || c.host == tv.host; });
        list.append(plain);
    });
    m_unsettled.remove(tv.id);
    return save();
}

QCoro::Task<std::expected<void, QString>> TVBackend::keep(TVConnection tv)
{
    if (tv.token) {
        const TVResult<void> kept = co_await keepTVKey(m_context.secrets, tv.id, *tv.token);
        if (!kept)
            co_return std::unexpected(kept.error().message());
    }
    QStringList replaced;
    for (const TVConnection &c : m_store.value())
        if (c.host == tv.host && c.id != tv.id)
            replaced << c.id;
    if (const auto added = add(tv); !added)
        co_return added;
    for (const QString &id : replaced) {
        m_unsettled.remove(id);
        (void)co_await forgetTVSecrets(m_context.secrets, id);
    }
    co_return {};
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
