#pragma once

#include "agent/tools/mivantool.h"
#include "memory/memorytypes.h"
#include "memory/tools/memorytools.h"

#include <QFuture>
#include <QJsonObject>

#include <functional>

namespace mivel {

// "memory_search": the user's words and up to four other phrasings searched one after another,
// the ranked lists fused, shown as a memory-hits card and given to the model as compact JSON.
class MemorySearchTool final : public MivanTool
{
public:
    explicit MemorySearchTool(MemoryToolEnvPtr env);

    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    static constexpr int kDefaultLimit = 6;
    static constexpr int kMostPhrasings = 5;

private:
    MemoryToolEnvPtr m_env;
};

// Searches every phrasing (at once, as MemoryStore::searchAll does): the hits of each in order.
using HitSearch = std::function<QFuture<MemoryResult<QList<QList<MemoryHit>>>>(const QStringList &phrasings)>;

// Reciprocal-rank fusion: a hit at position r of phrasing i scores 1/(10 + r), times 0.8 for
// the other phrasings; the best `limit` rows, ties by their id text; each row's hit as the first
// phrasing that found it gave it. A failed search ends it with its error.
[[nodiscard]] QCoro::Task<MemoryResult<QList<MemoryHit>>> mergeHits(QStringList phrasings, int limit,
                                                                    HitSearch search);

// The JSON object of one hit for the model.
[[nodiscard]] QJsonObject hitEntry(const MemoryHit &hit, const LocalClock &clock);

} // namespace mivel
