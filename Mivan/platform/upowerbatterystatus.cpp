#include "platform/upowerbatterystatus.h"

#include "platform/dbuscall.h"
#include "platform/powersupply.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>

namespace mivel {
namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDevice = QStringLiteral("org.freedesktop.UPower.Device");
constexpr std::chrono::milliseconds kTimeout{2000};

QString readLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(256)).trimmed();
}

QList<QDBusObjectPath> objectPaths(const QVariant &value)
{
    if (value.canConvert<QList<QDBusObjectPath>>())
        return value.value<QList<QDBusObjectPath>>();
    QList<QDBusObjectPath> paths;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument >> paths;
    }
    return paths;
}

} // namespace

UPowerBatteryStatus::UPowerBatteryStatus(QDBusConnection bus, QString powerSupplyFolder)
    : m_bus(std::move(bus))
    , m_folder(std::move(powerSupplyFolder))
{
}

std::optional<BatteryReading> UPowerBatteryStatus::readPowerSupply(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString base = dir.filePath(name) + QLatin1Char('/');
        if (readLine(base + QStringLiteral("type")) != QLatin1String("Battery"))
            continue;
        if (readLine(base + QStringLiteral("scope")) == QLatin1String("Device"))
            continue;
        bool ok = false;
        const int capacity = readLine(base + QStringLiteral("capacity")).toInt(&ok);
        if (!ok)
            continue;
        BatteryReading reading;
        reading.percent = std::clamp(capacity, 0, 100);
        const QString status = readLine(base + QStringLiteral("status"));
        reading.charging = status == QLatin1String("Charging");
        reading.onBattery = onBatteryPower(folder);
        const int cycles = readLine(base + QStringLiteral("cycle_count")).toInt(&ok);
        if (ok && cycles > 0)
            reading.cycles = cycles;
        return reading;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<BatteryReading>> UPowerBatteryStatus::read()
{
    QDBusMessage list = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("EnumerateDevices"));
    const std::expected<QDBusMessage, QString> devices = co_await dbus::call(m_bus, list, kTimeout);
    if (!devices || devices->arguments().isEmpty()) {
        std::optional<BatteryReading> fromKernel = readPowerSupply(m_folder);
        co_return fromKernel;
    }
    const QList<QDBusObjectPath> paths = objectPaths(devices->arguments().constFirst());
    for (const QDBusObjectPath &path : paths) {
        const std::expected<QVariantMap, QString> properties = co_await dbus::allProperties(m_bus, kService, path.path(), kDevice, kTimeout);
        if (!properties)
            continue;
        // Type 2 is a battery; PowerSupply tells the computer's own from a peripheral's.
        if (properties->value(QStringLiteral("Type")).toUInt() != 2 || !properties->value(QStringLiteral("PowerSupply")).toBool())
            continue;
        if (properties->contains(QStringLiteral("IsPresent")) && !properties->value(QStringLiteral("IsPresent")).toBool())
            continue;
        BatteryReading reading;
        reading.percent = std::clamp(int(properties->value(QStringLiteral("Percentage")).toDouble()), 0, 100);
        const uint state = properties->value(QStringLiteral("State")).toUInt();
        reading.charging = state == 1 || state == 5; // charging, pending charge
        const int cycles = properties->value(QStringLiteral("ChargeCycles"), -1).toInt();
        if (cycles > 0)
            reading.cycles = cycles;
        const std::expected<QVariant, QString> onBattery = co_await dbus::property(m_bus, kService, kPath, kService, QStringLiteral("OnBattery"), kTimeout);
        reading.onBattery = onBattery ? onBattery->toBool() : state == 2;
        co_return reading;
    }
    co_return std::nullopt;
}

} // namespace mivel
