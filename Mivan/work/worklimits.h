#pragma once

// The work page's account-limits line and its words: Claude's own five-hour and weekly limits
// once Claude Code passes them on through the status-line script (`ClaudeLimits`), else the
// estimate of the open five-hour window from this computer's own token logs. Times are on the
// user's clock, written as the desktop's clock shows them (`TimeText`). Pure; any thread.

#include "codingagents/claudelimits.h"
#include "codingagents/tokenusage.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mivel::work {

// The hours and minutes of a moment on the user's clock ("14:05", "2:05 PM").
using TimeText = std::function<QString(const QDateTime &)>;
// The hours and minutes on the computer's zone, on the desktop's clock in the locale's words
// ("14:05", "2:05 PM").
[[nodiscard]] QString localeTimeText(const QDateTime &at);

// "at 3:41 PM" on `now`'s day (the user's zone), else the abbreviated weekday and the time
// ("Tue 3:41 PM").
[[nodiscard]] QString limitResetText(const QDateTime &resets, const QDateTime &now, const TimeText &time);
// "42% used · new at 3:41 PM": the share rounded to a whole per cent, halves away from zero.
[[nodiscard]] QString limitText(const ClaudeLimits::Limit &limit, const QDateTime &now, const TimeText &time);
// "2 h 05 left · new at 6:00 PM" (a reset already past counts its distance).
[[nodiscard]] QString windowLeftText(const TokenUsage::Window &window, const QDateTime &now, const TimeText &time);
// The window the estimate is of: the first Claude Code window, else the first window.
[[nodiscard]] std::optional<TokenUsage::Window> estimatedWindow(const std::optional<TokenUsage::Summary> &tokens);
// How far the window is through, 0 to 1; 0 without a window and before its start, 1 from its
// reset on (a window whose reset is its start gives no rate: 1 once it has started).
[[nodiscard]] double windowFraction(const std::optional<TokenUsage::Window> &window, const QDateTime &now);

// The limits line as the page shows it:
//   "real": Claude's own figures are shown; "rows": [{label, value, tone ("window", "week"),
//   fraction (of the limit used, or of the estimated window gone)}];
//   "caption": under the rows; "canAsk": the estimate is shown and the script isn't installed,
//   so "Show Claude's real limits" is offered; "installed": the script is Claude Code's status line.
[[nodiscard]] QVariantMap limitsLine(const std::optional<ClaudeLimits::Snapshot> &snapshot,
                                     const std::optional<TokenUsage::Summary> &tokens, bool installed,
                                     const QDateTime &now, const TimeText &time);

} // namespace mivel::work
