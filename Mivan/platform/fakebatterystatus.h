#pragma once

#include "platform/batterystatus.h"

namespace mivel {

// A battery whose reading each test sets; none is a computer without one.
class FakeBatteryStatus final : public BatteryStatus
{
public:
    QCoro::Task<std::optional<BatteryReading>> read() override
    {
        std::optional<BatteryReading> value = reading;
        co_return value;
    }
    std::optional<BatteryReading> reading;
};

} // namespace mivel
