// What a project's tile says: where the project stands for each of its four standings (an agent
// waiting or working in it, moving with or without uncommitted files, quiet, nothing seen), the
// last commit's line, and the git line with only the parts there are (one space for none); names
// from outside come back without control characters.
#include "work/projecttile.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::work;

namespace {

const QDateTime kNow(QDate(2026, 3, 18), QTime(14, 0), Qt::UTC);

struct Case {
    const char *what;
    Project project;
    ProjectTileTexts expected;
};

Project project(int agents, int waiting, double hours, std::int64_t tokens, std::optional<QDateTime> last = std::nullopt)
{
    Project p;
    p.name = QStringLiteral("atlas");
    p.agents = agents;
    p.waiting = waiting;
    p.hours = hours;
    p.tokens = tokens;
    p.last = last;
    return p;
}

Project withGit(Project p, std::optional<QString> branch, std::optional<QDateTime> committed, std::optional<int> changed,
                std::optional<QString> subject)
{
    p.branch = std::move(branch);
    p.committed = committed;
    p.changed = changed;
    p.lastCommit = std::move(subject);
    return p;
}

} // namespace

TEST(ProjectTile, SaysWhereTheProjectStandsWithItsCommitAndGitLines)
{
    const QDateTime threeHoursAgo = kNow.addSecs(-3 * 3600);
    const Case cases[] = {
        {"two agents, one waiting", project(2, 1, 0, 0),
         {"an agent is waiting for you", "agent", "An agent is on it now", false, " "}},
        {"an agent working", project(1, 0, 0, 0), {"an agent is working on it", "agent", "An agent is on it now", false, " "}},
        {"half an hour this week, nothing else", project(0, 0, 0.5, 0),
         {"moving this week", "moving", "No commits seen", false, " "}},
        {"moving with three files not committed", withGit(project(0, 0, 0.5, 0), std::nullopt, std::nullopt, 3, std::nullopt),
         {"3 files changed, not committed", "moving", "No commits seen", false, "3 changed"}},
        {"moving with one file not committed", withGit(project(0, 0, 0.5, 0), std::nullopt, std::nullopt, 1, std::nullopt),
         {"1 file changed, not committed", "moving", "No commits seen", false, "1 changed"}},
        {"a clean tree moves without a changes line",
         withGit(project(0, 0, 0, 0, threeHoursAgo), QStringLiteral("main"), threeHoursAgo, 0, QStringLiteral("Ship it")),
         {"moving this week", "moving", "\u201CShip it\u201D", true, "main \u00B7 3 h ago"}},
        {"an agent on it outranks uncommitted files",
         withGit(project(1, 0, 0, 0), QStringLiteral("main"), std::nullopt, 4, std::nullopt),
         {"an agent is working on it", "agent", "An agent is on it now", false, "main \u00B7 4 changed"}},
        {"last seen five days ago", project(0, 0, 0, 0, kNow.addDays(-5)),
         {"quiet for 5 days", "quiet", "No commits seen", false, " "}},
        {"nothing seen", project(0, 0, 0, 0), {"no activity seen yet", "quiet", "No commits seen", false, " "}},
        {"every part of the git line",
         withGit(project(0, 0, 1, 12500, threeHoursAgo), QStringLiteral("main"), threeHoursAgo, 2, QStringLiteral("Fix the login")),
         {"2 files changed, not committed", "moving", "\u201CFix the login\u201D", true,
          "main \u00B7 3 h ago \u00B7 2 changed \u00B7 12.5K tokens"}},
        {"the week's tokens alone", project(0, 0, 0, 999), {"moving this week", "moving", "No commits seen", false, "999 tokens"}},
        {"a detached head two days after its commit",
         withGit(project(0, 0, 0, 1'250'000, kNow.addDays(-2)), QStringLiteral("detached at 1a2b3c4"), kNow.addDays(-2), std::nullopt,
                 QStringLiteral("Bump")),
         {"moving this week", "moving", "\u201CBump\u201D", true, "detached at 1a2b3c4 \u00B7 2 days ago \u00B7 1.25M tokens"}},
        {"outside text: markup kept as text, control characters out",
         withGit(project(0, 0, 1, 0), QStringLiteral("feat\u001B[31m"), std::nullopt, std::nullopt, QStringLiteral("Ship <b>it</b>\u202E")),
         {"moving this week", "moving", "\u201CShip <b>it</b>\u201D", true, "feat[31m"}},
    };
    for (const Case &c : cases) {
        const ProjectTileTexts texts = projectTileTexts(c.project, kNow);
        EXPECT_EQ(texts.status, c.expected.status) << c.what;
        EXPECT_EQ(texts.tone, c.expected.tone) << c.what;
        EXPECT_EQ(texts.commit, c.expected.commit) << c.what;
        EXPECT_EQ(texts.hasCommit, c.expected.hasCommit) << c.what;
        EXPECT_EQ(texts.git, c.expected.git) << c.what;
    }
}
