#include "platform/networkmanagerwifiinfo.h"

#include "platform/dbuscall.h"

#include <QDBusArgument>
#include <QDBusObjectPath>

#include <QStringDecoder>

using namespace std::chrono_literals;

namespace mivel {

namespace {

const QString kNetworkManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNetworkPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
constexpr auto kCallTimeout = 2s;
constexpr uint kWifiDevice = 2; // NM_DEVICE_TYPE_WIFI

QList<QDBusObjectPath> objectPaths(const QVariant &value)
{
    if (value.canConvert<QList<QDBusObjectPath>>())
        return value.value<QList<QDBusObjectPath>>();
    QList<QDBusObjectPath> paths;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType)
        return paths;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        argument >> path;
        paths << path;
    }
    argument.endArray();
    return paths;
}

QString objectPath(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return {};
}

} // namespace

std::optional<QString> ssidText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QCoro::Task<std::optional<QString>> NetworkManagerWifiInfo::currentSsid()
{
    const QDBusConnection bus = m_bus;
    const auto devices = co_await dbus::property(bus, kNetworkManager, kNetworkPath, kNetworkManager,
                                                 QStringLiteral("Devices"), kCallTimeout);
    if (!devices)
        co_return std::nullopt;
    for (const QDBusObjectPath &device : objectPaths(*devices)) {
        const auto type = co_await dbus::property(bus, kNetworkManager, device.path(), kDevice,
                                                  QStringLiteral("DeviceType"), kCallTimeout);
        if (!type || type->toUInt() != kWifiDevice)
            continue;
        const auto point = co_await dbus::property(bus, kNetworkManager, device.path(), kWireless,
                                                   QStringLiteral("ActiveAccessPoint"), kCallTimeout);
        const QString path = point ? objectPath(*point) : QString();
        if (path.isEmpty() || path == QLatin1String("/"))
            continue;
        const auto ssid = co_await dbus::property(bus, kNetworkManager, path, kAccessPoint, QStringLiteral("Ssid"),
                                                  kCallTimeout);
        if (!ssid)
            continue;
        // A name that isn't text names no network we can show or compare: unknown.
        co_return ssidText(ssid->toByteArray());
    }
    co_return std::nullopt;
}

} // namespace mivel
