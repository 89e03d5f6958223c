#include "home/homehub.h"

#include "platform/wifiinfo.h"

#include "app/childprocess.h"
#include "app/settingsstore.h"
#include "home/homestore.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {

HomeHub::HomeHub(HomeStore &store, SettingsStore &settings, std::vector<HomeBackend *> backends, Shortcuts shortcuts,
                 QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_settings(settings)
    , m_backends(std::move(backends))
    , m_shortcuts(std::move(shortcuts))
    , m_devices(store.devices())
{
}

bool HomeHub::enabled() const
{
    return m_settings.boolValue(QString::fromLatin1(kEnabledKey));
}

QVariantList HomeHub::deviceList() const
{
    QVariantList list;
    for (const HomeDevice &device : m_devices) {
        QVariantMap map = json::toValue(device).value_or(QJsonValue()).toObject().toVariantMap();
        map.insert(QStringLiteral("title"), homeKindTitle(device.homeKind()));
        map.insert(QStringLiteral("symbol"), homeKindSymbol(device.homeKind()));
        list << map;
    }
    return list;
}

void HomeHub::publish(QList<HomeDevice> devices)
{
    if (devices == m_devices)
        return;
    m_devices = std::move(devices);
    Q_EMIT devicesChanged();
}

HomeBackend *HomeHub::backendFor(const QString &id) const
{
    for (HomeBackend *backend : m_backends)
        if (backend->id() == id)
            return backend;
    return nullptr;
}

bool HomeHub::awayFrom(const QString &home, const std::optional<QString> &current)
{
    return !home.isEmpty() && current && *current != home;
}

QCoro::Task<bool> HomeHub::away()
{
    if (!m_wifi)
        co_return false;
    QPointer<HomeHub> self(this);
    const std::optional<QString> current = co_await m_wifi->currentSsid();
    if (!self)
        co_return true;
    QString home = m_settings.stringValue(QString::fromLatin1(kWifiKey));
    if (home.isEmpty())
        home = m_settings.stringValue(QString::fromLatin1(kConnectedOnKey));
    co_return awayFrom(home, current);
}

QCoro::Task<void> HomeHub::refresh()
{
    if (!enabled())
        co_return;
    QPointer<HomeHub> self(this);
    // Away, the stored addresses are someone else's network: nothing is sent to them.
    if (co_await away())
        co_return;
    if (!self)
        co_return;
    const std::vector<HomeBackend *> backends = m_backends;
    HomeStore *store = &m_store;
    QList<HomeDevice> reported;
    for (HomeBackend *backend : backends) {
        reported << co_await backend->devices();
        if (!self)
            co_return;
    }
    store->merge(reported);
    publish(store->devices());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (now != m_updated) {
        m_updated = now;
        Q_EMIT updatedChanged();
    }
}

HomeState HomeHub::applying(const HomeChange &change, std::optional<HomeState> state)
{
    HomeState next = state.value_or(HomeState{});
    switch (change.kind) {
    case HomeChange::Kind::Power: next.on = change.on; break;
    case HomeChange::Kind::Level: next.level = change.number; break;
    case HomeChange::Kind::TargetTemp: next.targetTemp = change.number; break;
    case HomeChange::Kind::Mode: next.mode = change.text; break;
    case HomeChange::Kind::Volume: next.volume = change.number; break;
    case HomeChange::Kind::VolumeStep: break;
    case HomeChange::Kind::Input: next.input = change.text; break;
    case HomeChange::Kind::Lock: next.locked = true; break;
    }
    return next;
}

QCoro::Task<std::expected<HomeDone, ToolError>> HomeHub::set(HomeDevice device, HomeChange change)
{
    if (!enabled())
        co_return std::unexpected(ToolError{QStringLiteral("Home is off — turn it on in Settings › Home.")});
    HomeBackend *backend = backendFor(device.backend);
    if (!backend)
        co_return std::unexpected(ToolError{QStringLiteral("Mivel can't reach %1 right now.").arg(device.name)});
    QPointer<HomeHub> guard(this);
    const bool out = co_await away();
    if (!guard)
        co_return std::unexpected(ToolError{QStringLiteral("Home is closing.")});
    if (out)
        co_return std::unexpected(ToolError{QStringLiteral("This computer isn't on your home Wi-Fi, so Mivel can't reach %1.").arg(device.name)});

    // Show the expected state at once.
    std::optional<std::optional<HomeState>> before; // the device's state before, when it is listed
    std::optional<HomeState> expected;
    {
        QList<HomeDevice> shown = m_devices;
        auto it = std::find_if(shown.begin(), shown.end(), [&](const HomeDevice &d) { return d.id == device.id; });
        if (it != shown.end()) {
            before = it->state;
            expected = applying(change, it->state);
            it->state = expected;
            publish(std::move(shown));
        }
    }

    QPointer<HomeHub> self(this);
    const QString id = device.id;
    std::expected<HomeDone, ToolError> sent = co_await backend->send(std::move(device), change);
    if (!self)
        co_return sent;
    if (!sent) {
        // Take back only this device's expected state, and only while it is still what was
        // shown: a refresh that ran meanwhile knows better, and the other devices are its.
        if (before) {
            QList<HomeDevice> shown = m_devices;
            auto it = std::find_if(shown.begin(), shown.end(), [&](const HomeDevice &d) { return d.id == id; });
            if (it != shown.end() && it->state == expected) {
                it->state = *before;
                publish(std::move(shown));
            }
        }
        co_return sent;
    }
    co_await refresh();
    co_return sent;
}

QCoro::Task<QStringList> HomeHub::setPower(QList<HomeDevice> devices, bool on)
{
    QPointer<HomeHub> self(this);
    QStringList failed;
    for (const HomeDevice &device : devices) {
        if (!self)
            co_return failed;
        const std::expected<HomeDone, ToolError> done = co_await set(device, HomeChange::power(on));
        if (!done)
            failed << device.name;
    }
    co_return failed;
}

namespace {

QCoro::Task<void> recordNetwork(QPointer<HomeHub> hub, WifiInfo *wifi, SettingsStore *settings)
{
    const std::optional<QString> current = co_await wifi->currentSsid();
    if (!hub || !current || !settings->stringValue(QString::fromLatin1(HomeHub::kWifiKey)).isEmpty()
        || !settings->stringValue(QString::fromLatin1(HomeHub::kConnectedOnKey)).isEmpty())
        co_return;
    settings->setValue(QString::fromLatin1(HomeHub::kConnectedOnKey), *current);
}

} // namespace

std::expected<void, QString> HomeHub::save(const HomeDevice &device)
{
    if (m_wifi && m_settings.stringValue(QString::fromLatin1(kWifiKey)).isEmpty()
        && m_settings.stringValue(QString::fromLatin1(kConnectedOnKey)).isEmpty())
        recordNetwork(QPointer<HomeHub>(this), m_wifi, &m_settings);
    auto saved = m_store.keep(device);
    publish(m_store.devices());
    return saved;
}

std::expected<void, QString> HomeHub::apply(const QList<HomeStore::Edit> &edits)
{
    auto saved = m_store.apply(edits);
    publish(m_store.devices());
    return saved;
}

QCoro::Task<std::expected<void, QString>> HomeHub::forget(HomeDevice device)
{
    QPointer<HomeHub> self(this);
    HomeStore *store = &m_store;
    if (HomeBackend *backend = backendFor(device.backend)) {
        const auto dropped = co_await backend->forget(device);
        if (!dropped)
            co_return std::unexpected(QStringLiteral("Couldn't forget %1: %2").arg(device.name, dropped.error()));
    }
    const auto removed = store->remove(device.id);
    if (self)
        publish(store->devices());
    if (!removed)
        co_return std::unexpected(QStringLiteral("Couldn't forget %1: %2").arg(device.name, removed.error()));
    co_return {};
}

std::optional<HomeDevice> HomeHub::find(const QString &name, const QList<HomeDevice> &devices)
{
    for (const HomeDevice &device : devices)
        if (device.name.compare(name, Qt::CaseInsensitive) == 0)
            return device;
    for (const HomeDevice &device : devices) {
        if (device.name.contains(name, Qt::CaseInsensitive)
            || (device.room + QLatin1Char(' ') + device.name).contains(name, Qt::CaseInsensitive))
            return device;
    }
    return std::nullopt;
}

bool HomeHub::isShortcutName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1String(".."))
           && !name.startsWith(QLatin1Char('.')) && !name.startsWith(QLatin1Char('-')) && !name.contains(QChar(0));
}

QCoro::Task<QStringList> HomeHub::shortcutNames() const
{
    const QString folder = m_shortcuts.folder;
    // The future is made before it is awaited: g++ 12 destroys a lambda made inside a co_await
    // expression twice.
    QFuture<QStringList> listing = QtConcurrent::run([folder] {
        QStringList found;
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Executable | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &entry : entries)
            if (isShortcutName(entry.fileName()))
                found << entry.fileName();
        std::sort(found.begin(), found.end()); // plain text order: capitals first
        return found;
    });
    QStringList names = co_await listing;
    co_return names;
}

QCoro::Task<std::optional<QString>> HomeHub::runShortcut(QString name) const
{
    const QString didntRun = QStringLiteral("“%1” didn't run.").arg(name);
    if (!isShortcutName(name))
        co_return QStringLiteral("“%1” isn't the name of one of your shortcuts.").arg(name);
    const QString program = QDir(m_shortcuts.folder).filePath(name);
    const QFileInfo file(program);
    if (!file.isFile() || !file.isExecutable())
        co_return didntRun;
    const QStringList noArguments;
    const std::chrono::milliseconds limit = m_shortcuts.runLimit;
    const ChildProcess::TextResult result = co_await ChildProcess::runText(program, noArguments, limit);
    if (result.status == 0)
        co_return std::nullopt;
    co_return didntRun;
}

} // namespace mivel
