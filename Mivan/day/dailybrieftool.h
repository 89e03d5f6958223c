#pragma once

// daily_brief: today's brief as JSON for the model: the greeting, today's calendar events (time,
// title, place, meeting link, whether it keeps the time busy), the reminders due today, overdue
// or undated, the promises still open, the weather when a forecast was loaded, and whether the
// calendars couldn't be read. In a chat it also shows the brief as a card (day/briefcard.h).

#include "agent/tools/mivantool.h"
#include "brief/dailybrief.h"

#include <QJsonObject>

#include <functional>

namespace mivel::day {

class DailyBriefTool final : public MivanTool
{
public:
    using Build = std::function<QCoro::Task<brief::Brief>(QDateTime)>;
    using Clock = std::function<QDateTime()>;

    explicit DailyBriefTool(Build build, Clock clock = {});

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The brief as the tool answers it; times as ISO 8601 with their offset.
    [[nodiscard]] static QJsonObject toJson(const brief::Brief &brief);

private:
    Build m_build;
    Clock m_clock;
};

} // namespace mivel::day
