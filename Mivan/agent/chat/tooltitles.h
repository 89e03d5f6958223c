#pragma once

// The words of a tool row: a present-tense phrase with an ellipsis while the tool runs
// ("Searching files…"), the past tense once it has finished ("Searched files"). Covers the app's
// own tools and the coding agents' built-in ones; other names read "Using <name>…" / "Used <name>".

#include <QString>

namespace mivel {

struct ToolPhrases {
    QString running;
    QString done;
    bool operator==(const ToolPhrases &) const = default;
};

// The phrases of an exact tool name (case and underscores included): the table's, else
// "Using " / "Used " followed by the name with each "_" turned into a space.
[[nodiscard]] ToolPhrases toolPhrases(const QString &tool);

// The running phrase followed by "…" (U+2026), or the done phrase once finished.
[[nodiscard]] QString toolActivityTitle(const QString &tool, bool finished);

// How a tool run stands, for its row's words.
enum class ToolOutcome {
    Running,   // "Moving to Trash…"
    Succeeded, // "Moved to Trash"
    Failed,    // "Moving to Trash failed": the tool answered with an error (an unknown tool too)
    Stopped,   // "Moving to Trash stopped": the turn ended before the tool answered
};

// The row's words for `outcome`: never the done phrase for a run that failed or was stopped.
[[nodiscard]] QString toolActivityTitle(const QString &tool, ToolOutcome outcome);

} // namespace mivel
