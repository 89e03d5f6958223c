#pragma once

// The computer's internal battery as a status report reads it.

#include <QCoro/QCoroTask>

#include <optional>

namespace mivel {

struct BatteryReading {
    int percent = 0;      // 0 to 100, the charge of the battery
    bool charging = false;
    bool onBattery = false; // the computer runs on the battery (no mains supply online)
    std::optional<int> cycles; // charge cycles, when the battery reports them
    bool operator==(const BatteryReading &) const = default;
};

class BatteryStatus
{
public:
    virtual ~BatteryStatus() = default;
    // The internal battery's state; none when there is no internal battery or it can't be read.
    [[nodiscard]] virtual QCoro::Task<std::optional<BatteryReading>> read() = 0;
};

} // namespace mivel
