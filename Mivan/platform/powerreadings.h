#pragma once

// The battery and the holds that keep the computer awake, as the computer monitor reads them on
// its sampling thread: blocking D-Bus calls with short time-outs (UPower for the battery, logind's
// ListInhibitors for the holds), and the kernel's power_supply folder when UPower isn't there.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace mivel {

struct BatteryFacts {
    int percent = 0;
    bool charging = false;
    bool plugged = false;
    std::optional<int> minutesLeft;
    std::optional<int> cycles;
    std::optional<double> health;      // full capacity ÷ design capacity, at most 1
    std::optional<double> temperature; // °C
    std::optional<double> watts;       // positive while discharging, negative while charging
    bool operator==(const BatteryFacts &) const = default;
};

// One logind inhibitor (ListInhibitors' "a(ssssuu)").
struct Inhibitor {
    QString what; // colon-separated: "sleep:idle:shutdown:handle-lid-switch…"
    QString who;
    QString why;
    QString mode; // "block" or "delay"
    std::uint32_t uid = 0;
    std::uint32_t pid = 0;
    bool operator==(const Inhibitor &) const = default;
};

// The internal battery from UPower on the system bus: the first device of type battery that
// powers the computer. None when UPower doesn't answer within a second or has no such battery.
[[nodiscard]] std::optional<BatteryFacts> upowerBattery();

// The same from "<sys>/class/power_supply": the first "Battery" supply whose scope isn't
// "Device" (a mouse's battery). Watts take their sign from the status, not from current_now,
// whose sign depends on the driver.
[[nodiscard]] std::optional<BatteryFacts> sysfsBattery(const QString &sys);

// logind's inhibitors, or none when logind doesn't answer within a second.
[[nodiscard]] std::optional<QList<Inhibitor>> logindInhibitors();

} // namespace mivel
