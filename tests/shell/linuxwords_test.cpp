// What the model and the user read about the tools is said in this desktop's words: no names of
// another platform's parts in any tool's description or argument schema, nor in the instructions
// the tool socket's MCP servers send.
#include "agent/tools/toolcatalogue.h"
#include "mcp/facts.h"
#include "mcp/facttools.h"
#include "mcp/toolsocket.h"
#include "memory/memorystore.h"
#include "memory/tools/memorytools.h"
#include "money/moneytools.h"
#include "money/subscriptiontools.h"
#include "support/testenv.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// Words that name parts of another desktop. "Terminal" alone is left to code cards, where it
// names a terminal window of this desktop too.
const QRegularExpression kOtherPlatform(QStringLiteral(
    R"(\bMac\b|macOS|\bFinder\b|Terminal\.app|\bin Terminal\b|Open Terminal|\bbrew\b|⌘|⌥|Spotlight|Keychain|AppleScript|)"
    R"(Safari|iCloud|\bDock\b|System Settings|System Preferences)"));

void expectLinuxWords(const QString &where, const QString &text)
{
    const QRegularExpressionMatch found = kOtherPlatform.match(text);
    EXPECT_FALSE(found.hasMatch()) << where.toStdString() << " says \"" << found.captured().toStdString()
                                   << "\": " << text.toStdString();
}

} // namespace

TEST(LinuxWords, ToolDescriptionsAndServerInstructionsNameNoOtherPlatform)
{
    // the descriptions the catalogue sets, for every tool it lists
    int described = 0;
    for (const ToolCatalogue::Entry &entry : ToolCatalogue::entries()) {
        if (const std::optional<ToolTraits> traits = ToolCatalogue::traits(entry.name)) {
            expectLinuxWords(entry.name, traits->description);
            ++described;
        }
    }
    EXPECT_GT(described, 0);

    // the tools as built: the catalogue's own, the memory's, the facts' and the money area's, with
    // their schemas
    ToolCatalogue catalogue;
    QList<ToolPtr> tools = catalogue.build().tools();
    test::TempFolder folder;
    MemoryStore memory(folder.file("memory.sqlite"));
    tools += memoryTools(appMemoryToolEnv(memory));
    Facts facts(folder.file("facts.json"));
    tools += factTools(facts);
    // the money and subscription tools, built by the money area
    tools += moneyTools(MoneyToolEnv{});
    tools += subscriptionTools(SubscriptionToolServices{});
    ASSERT_FALSE(tools.isEmpty());
    for (const ToolPtr &tool : tools) {
        expectLinuxWords(tool->name(), tool->description());
        expectLinuxWords(tool->name() + QStringLiteral(" (arguments)"),
                         QString::fromUtf8(QJsonDocument(tool->schema()).toJson(QJsonDocument::Compact)));
    }

    expectLinuxWords(QStringLiteral("the chat's MCP server"), chatServerInfo().instructions);
    expectLinuxWords(QStringLiteral("the outside clients' MCP server"), outsideServerInfo().instructions);
}
