#pragma once

// Today's lanes of the coding agents ("work.agentDay"): for each agent seen today, the spans in
// which it worked or waited for the user. After each scan of the coding agents the work area
// folds the scan in: the last span of an agent's lane is carried on to the scan while its state
// is the same and the previous scan is under 600 s old, else a new span opens at the scan; a new
// agent's lane starts at its own start (at the earliest at midnight); a lane whose agent is gone
// is closed at the end of its last span. A lane is an agent's pid and start, so a pid the system
// gave to a new process starts a lane of its own. Spans never end before they start (a clock set
// back), a lane keeps its newest 500 spans, today keeps its newest 20 lanes, and the value is
// written only when the fold changed it. Stored as compact JSON text: an array of {"pid",
// "started", "kind", "folder", "segments": [{"from", "to", "waiting"}], "ended" (left out while
// open)}, times in seconds since 2001-01-01 UTC. Main thread (the settings store is safe from any).

#include "codingagents/agentwatch.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::work {

struct LaneSegment {
    double from = 0; // seconds since 1970
    double to = 0;   // the last scan that saw the agent in this state; never before `from`
    bool waiting = false;
    bool operator==(const LaneSegment &) const = default;
};

struct AgentLane {
    std::int32_t pid = 0;
    double started = 0; // the agent's start, seconds since 1970
    QString kind;
    QString folder;
    QList<LaneSegment> segments; // in time order
    std::optional<double> ended; // set once, when a scan first lacks the agent
    // The pid, "-" and the start in whole seconds ("812-95").
    [[nodiscard]] QString id() const;
    bool operator==(const AgentLane &) const = default;
};

inline constexpr auto kAgentDayKey = "work.agentDay";
inline constexpr int kMostLanes = 20;
inline constexpr int kMostSegments = 500;
inline constexpr double kLaneGap = 600; // seconds: a longer pause between scans opens a new span

// The stored form, each lane's newest 500 spans; none for text that isn't such an array (a
// missing key, a wrong type, a time that isn't a finite number of a sane size, in any span).
// Spans that end before they start end at their start.
[[nodiscard]] std::optional<QList<AgentLane>> decodeLanes(const QByteArray &json);
[[nodiscard]] QByteArray encodeLanes(const QList<AgentLane> &lanes);

// The lanes with a span ending on `now`'s day (the user's zone), in stored order, each cut to its
// newest 500 spans.
[[nodiscard]] QList<AgentLane> lanesOn(QList<AgentLane> lanes, const QDateTime &now);
// Those of the stored value; none when it is absent or unreadable.
[[nodiscard]] QList<AgentLane> loadLanes(const SettingsStore &settings, const QDateTime &now);

// One scan folded into today's lanes (this app's own agent left out).
[[nodiscard]] QList<AgentLane> foldScan(QList<AgentLane> today, const QList<AgentProcess> &agents, const QDateTime &now);
// Loads today's lanes, folds the scan in and stores the result when it differs from what was
// stored.
void updateLanes(SettingsStore &settings, const QList<AgentProcess> &agents, const QDateTime &now);

// Today's lanes held in memory over the settings: read (and cut to 500 spans a lane) once, each
// scan folded in at once, stored when a span, a lane or an end is new and otherwise at most once
// a minute (and at `flush`), so a long day costs no parse and no write at every scan.
class AgentDay
{
public:
    explicit AgentDay(SettingsStore &settings);
    // Today's lanes (`now`'s day: another day's are dropped).
    [[nodiscard]] QList<AgentLane> lanes(const QDateTime &now);
    void update(const QList<AgentProcess> &agents, const QDateTime &now);
    // Stores what is not stored yet.
    void flush();

private:
    SettingsStore &m_settings;
    bool m_read = false;
    QList<AgentLane> m_lanes;
    bool m_dirty = false;
    QDateTime m_writtenAt;
};

// Today's lanes as the agents card draws them, on one time axis from the earliest hour a span
// starts (at the latest 8) to the hour after now (18 to 23, now itself after 23:00): per lane
// {id, kind, folder, mark, markTint, ended (a fraction, or -1 while it runs), segments: [[from,
// to, waiting, fromText, toText]] (lists: a long day has thousands; the view makes the tooltip
// "Worked 09:00–11:00" or "Waited for you …" from the two times)}, with {now, hours: [{text,
// at}]}. Fractions of the bar's width; outside text is plain.
[[nodiscard]] QVariantMap swimlanes(const QList<AgentLane> &lanes, const QDateTime &now,
                                    const std::function<QString(const QDateTime &)> &time);

} // namespace mivel::work
