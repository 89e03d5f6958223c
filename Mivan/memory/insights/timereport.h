#pragma once

// time_report: where the user's time went over a calendar period (today, yesterday, this week,
// last week, this month), by app or by project. Each session counts only the part inside the
// period; time that belongs to no project goes under "Other", so both groupings add up alike.

#include "agent/tools/card.h"
#include "agent/tools/mivantool.h"
#include "memory/insights/insightformat.h"
#include "memory/insights/projectkey.h"

namespace mivel {

class MemoryStore;

class TimeReport final : public MivanTool
{
public:
    struct Period {
        QDateTime start;
        QDateTime end;
        QString label; // "Today", "Yesterday", "This week", "Last week", "This month"
        bool operator==(const Period &) const = default;
    };

    // One line of the report.
    struct Line {
        QString name;
        double seconds = 0;
        QString desktopId; // of the first session counted for it
        bool operator==(const Line &) const = default;
    };

    enum class Grouping { ByApp, ByProject };

    static constexpr double kShortestSession = 2;
    static constexpr int kCardRows = 12;
    static constexpr int kAnswered = 20;

    // `keys` must outlive the tool.
    TimeReport(MemoryStore &store, LocalClock clock, const ProjectKey &keys);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The period an argument names (an unknown or absent one is today), in the clock's zone and
    // with its region's first day of the week. Midnights that daylight saving skips resolve to
    // the moment the clocks change.
    [[nodiscard]] static Period period(const std::optional<QString> &name, const LocalClock &clock);

    // Adds up sessions given one by one, in start order.
    class Tally
    {
    public:
        Tally(const Period &period, Grouping grouping, const ProjectKey &keys);
        void add(const SessionRow &session);
        // The lines, most time first.
        [[nodiscard]] QList<Line> lines() const;

    private:
        double m_start;
        double m_end;
        Grouping m_grouping;
        ProjectKey::Lookup m_lookup;
        QHash<QString, qsizetype> m_index;
        QList<Line> m_lines;
    };

    // The lines of the sessions inside `period`, most time first.
    [[nodiscard]] static QList<Line> lines(const QList<MemorySession> &sessions, const Period &period,
                                           Grouping grouping, const ProjectKey &keys);

    // The share of a line as a whole percentage cut toward zero ("37%"); empty for a zero total.
    [[nodiscard]] static QString share(double seconds, double total);

private:
    MemoryStore &m_store;
    LocalClock m_clock;
    const ProjectKey &m_keys;
};

} // namespace mivel
