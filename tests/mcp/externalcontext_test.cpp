#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mcp/externalcontext.h"
#include "mcp/facttools.h"
#include "mcp/mcptestsupport.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

TEST(ExternalContext, NamesTheClientByTheFirstMatchingRule)
{
    const std::pair<const char *, const char *> cases[] = {
        {"claude-code", "Claude Code"},
        {"Claude Code for vscode", "Claude Code"},
        {"claude-ai", "Claude Desktop"},
        {"Cursor", "Cursor"},
        {"codex-mcp-client", "Codex"},
        {"OpenAI Agents", "ChatGPT"},
        {"ChatGPT", "ChatGPT"},
        {"Visual Studio Code", "VS Code"},
        {"GitHub Copilot", "VS Code"},
        {"mcp-inspector", "mcp-inspector"},
        {"Zed Editor", "Zed Editor"},
    };
    for (const auto &[name, shown] : cases)
        EXPECT_EQ(ExternalContext::clientDisplayName(QString::fromUtf8(name)), QString::fromUtf8(shown)) << name;
}

class ExternalContextTest : public ::testing::Test
{
protected:
    UndoJournal journal{std::nullopt};
    std::shared_ptr<FakeApprovals> approvals = std::make_shared<FakeApprovals>();
    std::shared_ptr<RecordingActivityLog> log = std::make_shared<RecordingActivityLog>();
    ExternalContext context{journal, approvals, log, QStringLiteral("Another AI app")};
};

TEST_F(ExternalContextTest, KeepsItsNameWithoutAClientName)
{
    context.noteClient(std::nullopt);
    context.noteClient(QJsonObject{{"version", "1"}});
    context.noteClient(QJsonObject{{"name", 3}});
    EXPECT_EQ(context.origin(), "Another AI app");
    context.noteClient(QJsonObject{{"name", "cursor-vscode"}});
    EXPECT_EQ(context.origin(), "Cursor");
}

TEST_F(ExternalContextTest, AsksTheUserWithTheClientsNameAndTheFirstThreeItems)
{
    context.noteClient(QJsonObject{{"name", "claude-ai"}});
    ConfirmRequest request;
    request.title = "Forget these 4 facts?";
    request.detail = "You can undo this";
    request.items = {"a", "", "c", "d"};
    approvals->answer = false;
    EXPECT_FALSE(await(context.confirm(request)));
    approvals->answer = true;
    request.detail.clear();
    EXPECT_TRUE(await(context.confirm(request)));
    ASSERT_EQ(approvals->asked.size(), 2);
    EXPECT_EQ(approvals->asked[0].title, "Claude Desktop: Forget these 4 facts?");
    EXPECT_EQ(approvals->asked[0].body, "You can undo this\na\nc");
    EXPECT_EQ(approvals->asked[0].timeout, std::chrono::seconds(1800));
    EXPECT_EQ(approvals->asked[1].body, "a\nc");
}

TEST_F(ExternalContextTest, LogsTheMemoryToolsInItsOwnWords)
{
    const QString thousand(1000, 'r');
    struct Case {
        const char *tool;
        ToolArguments arguments;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {"memory_search", {}, QString::fromUtf8("Another AI app searched your memory for \u201c\u201d")},
        {"file_history", {{"file", "/home/u/Downloads/report.pdf"}}, "Another AI app looked up where report.pdf came from"},
        {"file_history", {}, "Another AI app looked up where a file came from"},
        {"person", {{"name", " Ada "}}, "Another AI app looked up Ada"},
        {"person", {}, "Another AI app looked up someone"},
        {"clipboard", {}, "Another AI app read your clipboard history"},
        {"remember", {{"fact", "x"}}, std::nullopt},
        {"run_command", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        const qsizetype before = log->entries().size();
        context.logCall(QLatin1String(c.tool), c.arguments, thousand, true);
        if (!c.title) {
            EXPECT_EQ(log->entries().size(), before) << c.tool;
            continue;
        }
        ASSERT_EQ(log->entries().size(), before + 1) << c.tool;
        const ActivityEntry entry = log->entries().last();
        EXPECT_EQ(entry.title, *c.title);
        EXPECT_EQ(entry.detail, QString(240, 'r'));
        EXPECT_FALSE(entry.ok);
        EXPECT_TRUE(entry.undoIDs.isEmpty());
    }
}

TEST(OutsideTools, FollowTheSharingSettingsInTheRegistrysOrder)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    Facts facts(folder.file("facts.json"));
    QList<ToolPtr> base;
    for (const char *name : {"find_files", "clipboard", "memory_search", "person", "run_command", "mivan_activity",
                             "projects", "list_facts", "time_report"})
        base << std::make_shared<EchoTool>(QLatin1String(name));
    base << std::make_shared<RememberFact>(facts);
    // A remote tool whose name happens to be shared is offered; others never are.
    const ToolRegistry shared(base, ToolRegistry::Connection::Connected,
                              {[] {
                                   return QList<ToolPtr>{std::make_shared<EchoTool>(QStringLiteral("linear_search")),
                                                         std::make_shared<EchoTool>(QStringLiteral("recent_activity"))};
                               },
                               {}, {}});
    auto names = [&] {
        QStringList list;
        for (const ToolPtr &tool : outsideToolRegistry(shared, settings).tools())
            list << tool->name();
        return list;
    };
    EXPECT_EQ(names(), (QStringList{"memory_search", "person", "mivan_activity", "projects", "list_facts", "time_report",
                                    "remember", "recent_activity"}));
    settings.setValue(QLatin1String(kSharePeopleSetting), false);
    settings.setValue(QLatin1String(kShareClipboardSetting), true);
    EXPECT_EQ(names(), (QStringList{"clipboard", "memory_search", "mivan_activity", "list_facts", "time_report",
                                    "remember", "recent_activity"}));
    // A value that is not a Boolean counts as unset.
    settings.setValue(QLatin1String(kSharePeopleSetting), QStringLiteral("no"));
    settings.setValue(QLatin1String(kShareClipboardSetting), QStringLiteral("yes"));
    EXPECT_EQ(names(), (QStringList{"memory_search", "person", "mivan_activity", "projects", "list_facts", "time_report",
                                    "remember", "recent_activity"}));

    const ToolRegistry outside = outsideToolRegistry(shared, settings);
    EXPECT_EQ(outside.connection(), ToolRegistry::Connection::Local);
    const auto *remember = dynamic_cast<const RememberFact *>(outside.find(QStringLiteral("remember")).get());
    ASSERT_NE(remember, nullptr);
    EXPECT_EQ(remember->asks(), RememberFact::Asks::First);
}

} // namespace
