#pragma once

// Today's finished coding-agent runs ("work.agentRuns"): after each scan of the coding agents the
// work area records the agents of the previous scan that the new one no longer has, each with the
// moment of the scan that found it gone; the page lists today's. A process is matched by its pid
// and its start, so a pid the system gave to a new agent between two scans ends the old run and
// never carries it on. Stored as compact JSON text: an array of {"pid", "kind", "folder",
// "folderPath", "started", "ended"}, the dates in seconds since 2001-01-01 UTC; at most 30 runs,
// the newest first. Main thread (the settings store is safe from any).

#include "codingagents/agentwatch.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::work {

struct AgentRun {
    std::int32_t pid = 0;
    QString kind;
    QString folder;
    QString folderPath;
    double started = 0; // seconds since 1970, as the agent's start
    double ended = 0;   // seconds since 1970: the scan that found it gone
    // The pid, "-" and the start in whole seconds since 1970 ("812-95").
    [[nodiscard]] QString id() const;
    bool operator==(const AgentRun &) const = default;
};

inline constexpr auto kAgentRunsKey = "work.agentRuns";
inline constexpr int kMostRuns = 30;

// The agents of `before` that `after` no longer has, in the order of `before`: matched by pid
// and start (a pid with another start is another process).
[[nodiscard]] QList<AgentProcess> goneAgents(const QList<AgentProcess> &before, const QList<AgentProcess> &after);

// The stored form; none for text that isn't such an array (a missing key, a wrong type, a date
// that isn't finite).
[[nodiscard]] std::optional<QList<AgentRun>> decodeRuns(const QByteArray &json);
[[nodiscard]] QByteArray encodeRuns(const QList<AgentRun> &runs);

// The runs that ended on `now`'s day (the user's zone), the latest first (stable); none when the
// value is absent or unreadable.
[[nodiscard]] QList<AgentRun> loadRuns(const SettingsStore &settings, const QDateTime &now);
// Adds a run per agent of `gone` ending at `now` ahead of today's runs, keeps 30 and stores them;
// nothing gone: nothing read or written. An end before the agent's start is taken as its start.
void recordRuns(SettingsStore &settings, const QList<AgentProcess> &gone, const QDateTime &now);

// "Ran 12 min · ended 15:41" (the time as `time` writes it).
[[nodiscard]] QString runText(const AgentRun &run, const std::function<QString(const QDateTime &)> &time);

} // namespace mivel::work
