#pragma once

// BatteryStatus from UPower (org.freedesktop.UPower on the system bus): the first device of
// type battery that powers the computer. Without UPower, the kernel's power-supply class
// (/sys/class/power_supply) is read instead.

#include "platform/batterystatus.h"

#include <QDBusConnection>
#include <QString>

namespace mivel {

class UPowerBatteryStatus final : public BatteryStatus
{
public:
    // `bus` is where UPower is asked (the system bus; tests hand in a private one).
    explicit UPowerBatteryStatus(QDBusConnection bus = QDBusConnection::systemBus(),
                                 QString powerSupplyFolder = QStringLiteral("/sys/class/power_supply"));

    QCoro::Task<std::optional<BatteryReading>> read() override;

    // The kernel's view: the first supply of type "Battery" whose scope isn't "Device" (a
    // mouse's or headset's battery), its "capacity", "status" and "cycle_count".
    [[nodiscard]] static std::optional<BatteryReading> readPowerSupply(const QString &folder);

private:
    QDBusConnection m_bus;
    QString m_folder;
};

} // namespace mivel
