// What each command-line engine may reach in a turn: a turn that may not read files or use the
// computer gets no way to do either, whatever else it allows (background lookups rely on it).
#include "agent/engines/claudecommandline.h"
#include "agent/engines/codexcommandline.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

struct Shape {
    const char *name;
    bool files;
    bool computer;
    bool web;
    bool lean;
};

const Shape kShapes[] = {
    {"nothing", false, false, false, false},
    {"web only (a background lookup)", false, false, true, false},
    {"computer without files", false, true, false, false},
    {"computer and web without files", false, true, true, false},
    {"files only", true, false, false, false},
    {"everything", true, true, true, false},
    {"lean", false, false, false, true},
};

EngineRequest requestOf(const Shape &shape)
{
    EngineRequest r;
    r.prompt = QStringLiteral("Which entry rules apply?");
    r.systemPrompt = QStringLiteral("Answer briefly.");
    r.effort = QStringLiteral("low");
    r.allowFileReading = shape.files;
    r.allowComputer = shape.computer;
    r.allowWeb = shape.web;
    r.lean = shape.lean;
    r.socketPath = QStringLiteral("/run/user/1000/Mivan/mcp.sock");
    r.runToken = QStringLiteral("tok");
    return r;
}

QString valueAfter(const QStringList &args, const QString &flag)
{
    const qsizetype at = args.indexOf(flag);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace

TEST(EngineReach, ClaudeCodeGetsOnlyWhatTheTurnAllows)
{
    ClaudeLaunch launch;
    launch.model = QStringLiteral("sonnet");
    launch.ownExecutable = QStringLiteral("/usr/bin/mivel");
    for (const Shape &shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const EngineRequest r = requestOf(shape);
        const QStringList args = claudeArguments(r, launch);
        const QStringList tools = valueAfter(args, QStringLiteral("--tools")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QString allowed = valueAfter(args, QStringLiteral("--allowedTools"));
        // No run ever gets Claude Code's own shell, editor or writer: commands go through the
        // app's run_command, which asks.
        for (const char *never : {"Bash", "Edit", "Write", "NotebookEdit"}) {
            EXPECT_FALSE(tools.contains(QLatin1String(never))) << never;
            EXPECT_FALSE(allowed.split(QLatin1Char(',')).contains(QLatin1String(never))) << never;
        }
        if (!shape.files) {
            EXPECT_FALSE(tools.contains(QStringLiteral("Glob")));
            EXPECT_FALSE(tools.contains(QStringLiteral("Grep")));
            for (const QString &folder : claudeReadableFolders(r))
                EXPECT_NE(QDir::cleanPath(folder), QDir::cleanPath(QDir::homePath())) << folder.toStdString();
        }
        if (!shape.computer)
            EXPECT_FALSE(allowed.contains(QStringLiteral("mcp__mivan")));
        if (!shape.web) {
            EXPECT_FALSE(tools.contains(QStringLiteral("WebSearch")));
            EXPECT_FALSE(tools.contains(QStringLiteral("WebFetch")));
        }
    }
}

TEST(EngineReach, CodexGetsOnlyWhatTheTurnAllows)
{
    for (const Shape &shape : kShapes) {
        if (shape.lean)
            continue; // Codex has no lean form
        SCOPED_TRACE(shape.name);
        const QStringList args = codexArguments(requestOf(shape), QStringLiteral("/usr/bin/mivel"),
                                                CodexPromptPlace::StandardInput);
        EXPECT_EQ(valueAfter(args, QStringLiteral("--sandbox")), QStringLiteral("read-only"));
        EXPECT_TRUE(args.contains(QStringLiteral("approval_policy=\"never\"")));
        // Its shell reads whatever the read-only sandbox sees: gone unless files may be read.
        EXPECT_EQ(args.contains(QStringLiteral("features.shell_tool=false")), !shape.files);
        EXPECT_EQ(args.contains(QStringLiteral("mcp_servers.mivan.command=\"/usr/bin/mivel\"")), shape.computer);
        EXPECT_EQ(args.contains(QStringLiteral("tools.web_search=true")), shape.web);
    }
}
