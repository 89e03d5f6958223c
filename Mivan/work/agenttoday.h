#pragma once

// "Your AI today" on the Agents part: three rings and the figures beside them. Without Claude's
// own figures the outer ring is how far the open five-hour window of the token logs is through
// (the estimate), the middle one today's working time of the agents against eight hours and the
// inner one the time they waited for the user against two hours; with Claude's figures the outer
// ring is the five-hour limit's share used and the middle one the weekly limit's. The time of
// agents side by side adds up (two working for an hour are two hours at work). In the middle,
// the number of agents running now. Beside them the live list: a pill per agent running, then
// today's finished runs. Pure; any thread.

#include "codingagents/claudelimits.h"
#include "codingagents/tokenusage.h"
#include "work/agentlanes.h"
#include "work/agentlog.h"
#include "work/worklimits.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace mivel::work {

// A ring's share as drawn: not a number or below 0 is 0, above 1 is 1.
[[nodiscard]] double ringShare(double fraction);

// The seconds the agents worked and waited for the user over every span of every lane.
struct LaneTime {
    double busy = 0;
    double waited = 0;
};
[[nodiscard]] LaneTime laneTime(const QList<AgentLane> &lanes);

// {window, busy, waited (ring shares, 0 to 1), running, figures: [{label, value, tone ("window",
// "week", "busy", "waited")}]}: "5-hour window · estimate" ("2 h 05 left · new at 18:00", "none
// open"), "Busy" ("1 h 30 at work") and "Waited on you" ("not at all" under a minute), or with
// Claude's figures "5-hour limit" ("42% used · new at 15:41", "not started"), "Weekly limit"
// ("—" without one) and "Waited on you".
[[nodiscard]] QVariantMap agentToday(const std::optional<ClaudeLimits::Snapshot> &snapshot,
                                     const std::optional<TokenUsage::Summary> &tokens, const QList<AgentLane> &lanes,
                                     int running, const QDateTime &now, const TimeText &time);

// The live list: a pill per agent running, those waiting for the user first (each state in the
// order given), "Waiting for you · 12 min" since it waits or "Working · 3 h" since it started;
// then today's finished runs (as given: the latest first) while fewer than three pills are
// listed, "Done at 15:41". [{id (the pid, or the run's id), kind, folder, state ("waiting",
// "working", "done"), detail}]; kind and folder as plain text, "an unknown folder" without one.
[[nodiscard]] QVariantList livePills(const QList<AgentProcess> &agents, const QList<AgentRun> &runs, const QDateTime &now,
                                     const TimeText &time);

// A token count, short: "1.2M" from a million (one decimal, a point whatever the locale, an
// exact half to the even digit), whole thousands "12K" from a thousand, else the plain number.
[[nodiscard]] QString tokenCountText(std::int64_t count);

// How far through a five-hour window the token muncher stands: the eaten share (the used share
// of the limit clamped to 0…1 when known, else the time gone of the window, 0 for a NaN or a
// negative one and 1 for an infinite one, 0 without a window), whether the window is near its end
// (used 0.85 or more when known, else under 2,400 s to its reset) and the words for it ("No window
// open", else the whole percent, cut, "% through the five-hour window").
struct Muncher {
    double eaten = 0;
    bool nearEnd = false;
    QString label;
    bool operator==(const Muncher &) const = default;
};
[[nodiscard]] Muncher muncher(const std::optional<TokenUsage::Window> &window, double now, std::optional<double> used);
// The muncher of the work loader at loop phase φ (0 to 1): a made-up Claude Code window of five
// hours around `now`, φ of it gone, with no tokens in it; so it eats φ of its row and its ghost
// waits in the last 40 minutes of the loop.
[[nodiscard]] Muncher loaderMuncher(double phase, double now);

// "$3.76": US dollars with two decimals as `locale` writes money ("3,76 $" in French; "$3.76"
// under the C locale), through the app's one money formatter.
[[nodiscard]] QString dollarText(double amount, const QLocale &locale);

// "$4.27 today": today's cost of the token logs at the makers' list prices, as US dollars in
// `locale`. None without a summary, or when any of today's use is of a model the price list
// doesn't have (a part of the cost would be missing).
[[nodiscard]] std::optional<QString> todayCostText(const std::optional<TokenUsage::Summary> &tokens, const QLocale &locale);

// A row per open five-hour window of the token logs, in the summary's order: [{tool ("claudeCode",
// "codex"), name ("Claude Code", "Codex"), mark, markTint (the brand's letters and colour),
// model (the window's tool's model with the most tokens this week, "" without one), usage,
// resets ("new at 18:00"), claude (Claude's own figure is shown), gauge (0 to 1: the five-hour
// limit's share used with Claude's figure, else how far the window is through), lively (an
// agent is working now), tip}]. With Claude's own five-hour limit the Claude Code row reads "42%
// of your 5-hour limit used" and resets with the limit; every other row reads "1.2M tokens on
// this computer this window" and resets with its window.
[[nodiscard]] QVariantList windowRows(const std::optional<TokenUsage::Summary> &tokens,
                                      const std::optional<ClaudeLimits::Snapshot> &snapshot, const QList<AgentProcess> &agents,
                                      const QDateTime &now, const TimeText &time);

} // namespace mivel::work
