#pragma once

#include "platform/idletime.h"

#include <vector>

namespace mivel {

// Asks each source in turn and answers the first answer.
class FirstIdleTime final : public IdleTime
{
public:
    explicit FirstIdleTime(std::vector<IdleTime *> sources)
        : m_sources(std::move(sources))
    {
    }
    QCoro::Task<std::optional<double>> secondsSinceInput() override
    {
        for (IdleTime *source : m_sources)
            if (source)
                if (auto seconds = co_await source->secondsSinceInput())
                    co_return seconds;
        co_return std::nullopt;
    }

private:
    std::vector<IdleTime *> m_sources;
};

} // namespace mivel
