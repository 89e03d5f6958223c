#pragma once

// projects: the user's projects of the last days (ProjectKey), as a list card and, for the
// model, each project's time, files, apps, sites and session ids (so that it can reopen them).

#include "agent/tools/card.h"
#include "agent/tools/mivantool.h"
#include "memory/insights/insightformat.h"
#include "memory/insights/projectkey.h"

#include <QJsonObject>

namespace mivel {

class MemoryStore;

class Projects final : public MivanTool
{
public:
    static constexpr int kDefaultDays = 7;
    static constexpr int kMostDays = 90;
    static constexpr int kCardRows = 15;
    static constexpr int kAnswered = 20;

    // `keys` must outlive the tool.
    Projects(MemoryStore &store, LocalClock clock, const ProjectKey &keys);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // "days": absent gives 7; otherwise cut toward zero and held within 1 to 90 (checked as a
    // number before it becomes a whole one, so "1e999" or -1e300 can't overflow).
    [[nodiscard]] static int days(const ToolArguments &arguments);

    // The card row of a project: its name; its two main files' names and two main apps; its time;
    // a globe for sites, a folder otherwise; opening it opens its main file's folder.
    [[nodiscard]] static Card::ListCard::Row row(const ProjectKey::Summary &summary);
    // What the model reads of a project: "apps", "last_seen", "name", "session_ids", "sites",
    // "time", "top_files".
    [[nodiscard]] static QJsonObject entry(const ProjectKey::Summary &summary, const LocalClock &clock);

private:
    MemoryStore &m_store;
    LocalClock m_clock;
    const ProjectKey &m_keys;
};

// The entries of a seconds table, most seconds first (equal ones by name).
[[nodiscard]] QList<std::pair<QString, double>> mostSecondsFirst(const QHash<QString, double> &seconds);

} // namespace mivel
