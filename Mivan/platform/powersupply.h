#pragma once

#include <QString>

namespace mivel {

// Whether the computer runs on its battery, from the kernel's power-supply class: true when no
// mains (or USB-C) supply is online and a battery is discharging. A desktop without a battery,
// or a folder that can't be read, is on mains power.
[[nodiscard]] bool onBatteryPower(const QString &powerSupplyFolder = QStringLiteral("/sys/class/power_supply"));

} // namespace mivel
