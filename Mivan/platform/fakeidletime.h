#pragma once

#include "platform/idletime.h"

namespace mivel {

// Test double: answers whatever `seconds` holds, and counts the questions.
class FakeIdleTime : public IdleTime
{
public:
    std::optional<double> seconds;
    int asked = 0;

    QCoro::Task<std::optional<double>> secondsSinceInput() override
    {
        ++asked;
        co_return seconds;
    }
};

} // namespace mivel
