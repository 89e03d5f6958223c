#pragma once

// The promise finder as the memory tools' promise source: `Promises.find` over the screen
// memory, the shared reader and the user's marks, each promise handed on with its card value.

#include "memory/insights/findings.h"
#include "promises/promisefinder.h"

#include <functional>

namespace mivel::promises {

// A promise as the memory tools read it.
[[nodiscard]] PromiseFinding findingOf(const brief::Promise &promise);

class FoundPromises final : public PromiseSource
{
public:
    // `services` without `screens`: each find asks `memory` for the store then (none: no memory).
    FoundPromises(FinderServices services, std::function<MemoryStore *()> memory);

    [[nodiscard]] QCoro::Task<QList<PromiseFinding>> find(QDateTime since, std::chrono::seconds readLimit) override;
    [[nodiscard]] QString taskText(const QString &line, const QString &person) const override;
    [[nodiscard]] PromiseFinding::Area areaOf(const PromiseFinding &promise) const override;

    // The finder's own list, for the callers that show promises as they are.
    [[nodiscard]] QCoro::Task<QList<brief::Promise>> promises(QDateTime since, std::chrono::milliseconds budget);

private:
    FinderServices m_services;
    std::function<MemoryStore *()> m_memory;
};

} // namespace mivel::promises
