#pragma once

#include "agent/tools/mivantool.h"
#include "memory/tools/memorytools.h"

namespace mivel {

// "memory_timeline": a day or a span as a timeline card, with the time per app and the block
// lines for the model.
class MemoryTimelineTool final : public MivanTool
{
public:
    explicit MemoryTimelineTool(MemoryToolEnvPtr env);

    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    static constexpr int kMostApps = 8;
    static constexpr int kMostBlockLines = 60;

    // The span a call covers and its title: a whole "day" when one reads, else "from" (the
    // start of today) to "to" (now).
    struct Period {
        QDateTime start;
        QDateTime end;
        QString title;
    };
    [[nodiscard]] static Period period(const ToolArguments &arguments, const LocalClock &clock);

private:
    MemoryToolEnvPtr m_env;
};

// "recent_activity": the last minutes as text lines, no card.
class RecentActivityTool final : public MivanTool
{
public:
    explicit RecentActivityTool(MemoryToolEnvPtr env);

    QJsonObject schema() const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    static constexpr int kDefaultMinutes = 30;
    static constexpr int kMostMinutes = 1440;

private:
    MemoryToolEnvPtr m_env;
};

} // namespace mivel
