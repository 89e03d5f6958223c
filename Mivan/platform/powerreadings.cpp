#include "platform/powerreadings.h"

#include "platform/procfs.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace mivel {
namespace {

constexpr int kTimeoutMs = 1000;

std::optional<QVariantMap> allProperties(QDBusConnection &bus, const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"), path,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("GetAll"));
    call << QStringLiteral("org.freedesktop.UPower.Device");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariantMap map;
    reply.arguments().first().value<QDBusArgument>() >> map;
    return map;
}

std::optional<std::int64_t> number(const QString &path)
{
    const auto text = readSmallFile(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text->trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<BatteryFacts> upowerBattery()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusMessage list = bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower"),
                                       QStringLiteral("org.freedesktop.UPower"), QStringLiteral("EnumerateDevices")),
        QDBus::Block, kTimeoutMs);
    if (list.type() != QDBusMessage::ReplyMessage || list.arguments().isEmpty())
        return std::nullopt;
    QList<QDBusObjectPath> paths;
    list.arguments().first().value<QDBusArgument>() >> paths;
    bool lineOnline = false;
    std::optional<QVariantMap> battery;
    for (const QDBusObjectPath &path : paths) {
        const auto props = allProperties(bus, path.path());
        if (!props)
            continue;
        const uint type = props->value(QStringLiteral("Type")).toUInt();
        if (type == 1 && props->value(QStringLiteral("Online")).toBool())
            lineOnline = true; // a line-power supply
        if (type == 2 && props->value(QStringLiteral("PowerSupply")).toBool() && !battery &&
            props->value(QStringLiteral("IsPresent"), true).toBool())
            battery = props;
    }
    if (!battery)
        return std::nullopt;
    const QVariantMap &b = *battery;
    BatteryFacts facts;
    facts.percent = int(std::lround(std::clamp(b.value(QStringLiteral("Percentage")).toDouble(), 0.0, 100.0)));
    // State: 1 charging, 2 discharging, 3 empty, 4 fully charged, 5 pending charge, 6 pending discharge.
    const uint state = b.value(QStringLiteral("State")).toUInt();
    facts.charging = state == 1;
    facts.plugged = lineOnline || state == 1 || state == 4 || state == 5;
    const qint64 toEmpty = b.value(QStringLiteral("TimeToEmpty")).toLongLong();
    if (!facts.plugged && toEmpty >= 60)
        facts.minutesLeft = int(toEmpty / 60);
    if (b.contains(QStringLiteral("ChargeCycles"))) {
        const int cycles = b.value(QStringLiteral("ChargeCycles")).toInt();
        if (cycles >= 0)
            facts.cycles = cycles;
    }
    const double full = b.value(QStringLiteral("EnergyFull")).toDouble();
    const double design = b.value(QStringLiteral("EnergyFullDesign")).toDouble();
    if (full > 0 && design > 0)
        facts.health = std::min(full / design, 1.0);
    const double temperature = b.value(QStringLiteral("Temperature")).toDouble();
    if (temperature != 0 && std::isfinite(temperature))
        facts.temperature = temperature;
    if (b.contains(QStringLiteral("EnergyRate"))) {
        const double rate = std::fabs(b.value(QStringLiteral("EnergyRate")).toDouble());
        if (std::isfinite(rate) && (state == 1 || state == 2))
            facts.watts = state == 1 ? -rate : rate;
    }
    return facts;
}

std::optional<BatteryFacts> sysfsBattery(const QString &sys)
{
    const QDir folder(sys + QStringLiteral("/class/power_supply"));
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    bool lineOnline = false;
    for (const QString &name : names) {
        const QString base = folder.filePath(name) + QLatin1Char('/');
        const auto type = readSmallFile(base + QStringLiteral("type"));
        if (type && type->trimmed() == "Mains" && number(base + QStringLiteral("online")).value_or(0) == 1)
            lineOnline = true;
    }
    for (const QString &name : names) {
        const QString base = folder.filePath(name) + QLatin1Char('/');
        const auto type = readSmallFile(base + QStringLiteral("type"));
        if (!type || type->trimmed() != "Battery")
            continue;
        const auto scope = readSmallFile(base + QStringLiteral("scope"));
        if (scope && scope->trimmed() == "Device")
            continue;
        if (number(base + QStringLiteral("present")).value_or(1) != 1)
            continue;
        BatteryFacts facts;
        const QByteArray status = readSmallFile(base + QStringLiteral("status")).value_or(QByteArray()).trimmed();
        facts.percent = int(std::clamp<std::int64_t>(number(base + QStringLiteral("capacity")).value_or(0), 0, 100));
        facts.charging = status == "Charging";
        facts.plugged = lineOnline || status == "Charging" || status == "Full" || status == "Not charging";
        if (const auto cycles = number(base + QStringLiteral("cycle_count")); cycles && *cycles > 0)
            facts.cycles = int(*cycles);
        // energy_* in µWh with power_now in µW, or charge_* in µAh with current_now in µA.
        auto full = number(base + QStringLiteral("energy_full"));
        auto design = number(base + QStringLiteral("energy_full_design"));
        auto now = number(base + QStringLiteral("energy_now"));
        std::optional<double> watts;
        const auto voltage = number(base + QStringLiteral("voltage_now"));
        if (const auto power = number(base + QStringLiteral("power_now")))
            watts = std::fabs(double(*power)) / 1e6;
        if (!full) {
            full = number(base + QStringLiteral("charge_full"));
            design = number(base + QStringLiteral("charge_full_design"));
            now = number(base + QStringLiteral("charge_now"));
        }
        if (!watts && voltage) {
            if (const auto current = number(base + QStringLiteral("current_now")))
                watts = std::fabs(double(*current)) / 1e6 * double(*voltage) / 1e6;
        }
        if (full && design && *full > 0 && *design > 0)
            facts.health = std::min(double(*full) / double(*design), 1.0);
        if (const auto temp = number(base + QStringLiteral("temp")))
            facts.temperature = double(*temp) / 10.0;
        if (watts && (status == "Charging" || status == "Discharging"))
            facts.watts = status == "Charging" ? -*watts : *watts;
        if (!facts.plugged && status == "Discharging" && now && watts && *watts > 0) {
            // µWh ÷ µW, or µAh ÷ µA: both are hours.
            const bool energy = number(base + QStringLiteral("energy_now")).has_value();
            const double rate = energy ? *watts * 1e6 : *watts * 1e6 * 1e6 / double(voltage.value_or(1));
            const int minutes = int(double(*now) / rate * 60.0);
            if (minutes >= 1)
                facts.minutesLeft = minutes;
        }
        return facts;
    }
    return std::nullopt;
}

std::optional<QList<Inhibitor>> logindInhibitors()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusMessage reply = bus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors")),
        QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(ssssuu)"))
        return std::nullopt;
    QList<Inhibitor> out;
    argument.beginArray();
    while (!argument.atEnd()) {
        Inhibitor entry;
        argument.beginStructure();
        argument >> entry.what >> entry.who >> entry.why >> entry.mode >> entry.uid >> entry.pid;
        argument.endStructure();
        out.append(entry);
    }
    argument.endArray();
    return out;
}

} // namespace mivel
