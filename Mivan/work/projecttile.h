#pragma once

// What a project's tile on the work page says: where the project stands (an agent waits or
// works in it, it moved this week, it went quiet, nothing seen yet) with the tone its line is
// drawn in, the last commit's line and the git line ("main · 3 h ago · 2 changed · 12.5K
// tokens"). Pure; any thread. Names and subjects come from outside: the caller draws them as
// plain text.

#include "work/workcommand.h"

#include <QDateTime>
#include <QString>

namespace mivel::work {

struct ProjectTileTexts {
    // The project's standing: "an agent is waiting for you", "an agent is working on it",
    // "3 files changed, not committed", "moving this week", "quiet for 5 days", "no activity
    // seen yet".
    QString status;
    // How the standing is drawn: "agent" (an agent is on it; the tile edged in its tint),
    // "moving", or "quiet" (quiet or nothing seen: the tile dimmed).
    QString tone;
    // The newest commit's subject in curly quotes, else "No commits seen", or "An agent is on it
    // now" while one runs in it.
    QString commit;
    bool hasCommit = false;
    // The branch, how long ago the last commit was, the uncommitted paths and the week's tokens,
    // those there are, joined by " · "; a single space when there are none.
    QString git;
    bool operator==(const ProjectTileTexts &) const = default;
};

[[nodiscard]] ProjectTileTexts projectTileTexts(const Project &project, const QDateTime &now);

} // namespace mivel::work
