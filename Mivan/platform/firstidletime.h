#pragma once

#include "platform/idletime.h"

#include <memory>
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
    ~FirstIdleTime() override { *m_gone = true; }

    // The sources go with this one (they belong to the same owner): an answer that comes after
    // asks no further source.
    QCoro::Task<std::optional<double>> secondsSinceInput() override
    {
        const std::shared_ptr<const bool> gone = m_gone;
        const std::vector<IdleTime *> sources = m_sources;
        for (IdleTime *source : sources) {
            if (!source)
                continue;
            auto seconds = co_await source->secondsSinceInput();
            if (*gone)
                co_return std::nullopt;
            if (seconds)
                co_return seconds;
        }
        co_return std::nullopt;
    }

private:
    std::vector<IdleTime *> m_sources;
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
};

} // namespace mivel
