#pragma once

// The agent tool that tells what the assistant itself did ("mivan_activity"): the activity
// log's entries of a recent span of hours, shown as a list card and returned to the model as
// JSON ({"actions": [{"from", "ok", "what", "when"}]}, newest first, at most 50).

#include "agent/chat/activitylog.h"
#include "agent/tools/mivantool.h"

#include <QDateTime>
#include <QLocale>

#include <functional>
#include <memory>

namespace mivel {

class MivanActivity final : public MivanTool
{
public:
    static constexpr auto kName = "mivan_activity";
    static constexpr qsizetype kCardRows = 30;
    static constexpr qsizetype kReplyActions = 50;
    static constexpr qint64 kDefaultHours = 24;
    // Spans this long or longer read the whole log: beyond it hours can't be turned into a date.
    static constexpr qint64 kWholeLogHours = 1'000'000;

    explicit MivanActivity(std::shared_ptr<ActivityLog> log, std::function<QDateTime()> now = {});

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // How far back "hours" looks: 24 when missing or unreadable; cut toward zero; below 2
    // counts 1; at most kWholeLogHours. Numbers that aren't finite never reach it (numberArg).
    [[nodiscard]] static qint64 hoursFrom(const ToolArguments &arguments);

    // The list card of `entries` (newest first): 30 rows at most, the count of all as subtitle.
    [[nodiscard]] static Card card(const QList<ActivityLog::Entry> &entries, const QDateTime &now,
                                   const QLocale &locale = QLocale());

    // A short label: the time alone for today, "Yesterday "/"Tomorrow " and the time, otherwise
    // weekday, day and month with the time.
    [[nodiscard]] static QString dayTimeLabel(const QDateTime &when, const QDateTime &now,
                                              const QLocale &locale = QLocale());

private:
    std::shared_ptr<ActivityLog> m_log;
    std::function<QDateTime()> m_now;
};

} // namespace mivel

namespace mivel {

class ToolCatalogue;

// Start-up step: gives the catalogue the activity log (where every tool run is recorded) and
// the conversation's own tool, mivan_activity, reading that same log.
void installConversationTools(ToolCatalogue &catalogue, std::shared_ptr<ActivityLog> log);

} // namespace mivel
