// The tool catalogue: the order and marks of the 135 tools, the texts of the tools whose words
// are set there, and building a registry from what the areas provide.
#include "agent/tools/toolcatalogue.h"

#include "tooltestsupport.h"

#include <QSet>

#include <QDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

QStringList names(const QList<ToolCatalogue::Entry> &entries)
{
    QStringList list;
    for (const auto &e : entries)
        list << e.name;
    return list;
}

QStringList names(const QList<ToolPtr> &tools)
{
    QStringList list;
    for (const auto &t : tools)
        list << t->name();
    return list;
}

// A stand-in built with a catalogue entry's own marks.
ToolPtr toolFor(const QString &name)
{
    const auto e = ToolCatalogue::entry(name);
    return std::make_shared<ScriptedTool>(name, e->risk, e->readOnly);
}

} // namespace

TEST(ToolCatalogue, OrderAndCounts)
{
    const QStringList open = names(ToolCatalogue::entries(ToolCatalogue::Memory::Open));
    const QStringList closed = names(ToolCatalogue::entries(ToolCatalogue::Memory::Closed));
    EXPECT_EQ(open.size(), 136);
    EXPECT_EQ(closed.size(), 125);
    EXPECT_EQ(open.first(), "find_files");
    EXPECT_EQ(open.last(), "home_secure");
    EXPECT_TRUE(closed.contains("clipboard"));
    EXPECT_FALSE(closed.contains("memory_search"));
    EXPECT_FALSE(closed.contains("time_report"));
    EXPECT_EQ(QSet<QString>(open.begin(), open.end()).size(), open.size());
    EXPECT_EQ(open.indexOf("forget_fact"), open.indexOf("remember") + 1);
    EXPECT_EQ(open.indexOf("run_command"), open.indexOf("storage_info") + 1);

    QStringList dangerous;
    int group = 0;
    for (const auto &e : ToolCatalogue::entries()) {
        if (e.risk == Risk::Dangerous)
            dangerous << e.name;
        EXPECT_GE(e.group, group) << e.name.toStdString();
        group = e.group;
    }
    EXPECT_EQ(group, 23);
    EXPECT_EQ(dangerous, (QStringList{"run_command", "home_secure"}));
}

TEST(ToolCatalogue, TextsOfTheToolsMadeHere)
{
    int count = 0;
    for (const auto &e : ToolCatalogue::entries())
        if (auto traits = ToolCatalogue::traits(e.name)) {
            ++count;
            EXPECT_EQ(traits->risk, e.risk);
            EXPECT_EQ(traits->readOnly, e.readOnly);
            EXPECT_FALSE(traits->description.isEmpty());
        }
    EXPECT_EQ(count, 23);
    EXPECT_EQ(ToolCatalogue::traits("mivan_activity")->description,
              QStringLiteral("What Mivel itself did — changes made from chats, automations and modes — for \"what did "
                             "you do today?\" or \"what changed?\". Shown as a card."));
    EXPECT_EQ(ToolCatalogue::traits("wind_down")->risk, Risk::Change);
    EXPECT_EQ(ToolCatalogue::traits("find_files"), std::nullopt);
}

TEST(ToolCatalogue, CheckNamesWhatDiffers)
{
    EXPECT_TRUE(ToolCatalogue::check(*toolFor("trash_files")).has_value());
    EXPECT_FALSE(ToolCatalogue::check(ScriptedTool("trash_files", Risk::Safe)).has_value());
    EXPECT_FALSE(ToolCatalogue::check(ScriptedTool("find_files", Risk::Safe, false)).has_value());
    const auto unknown = ToolCatalogue::check(ScriptedTool("made_up", Risk::Safe));
    ASSERT_FALSE(unknown.has_value());
    EXPECT_TRUE(unknown.error().contains("made_up"));
}

TEST(ToolCatalogue, BuildPutsProvidedToolsInCatalogueOrder)
{
    ToolCatalogue catalogue;
    auto log = std::make_shared<RecordingActivityLog>();
    catalogue.setActivityLog(log);
    catalogue.setRemoteTools([] { return QList<ToolPtr>{std::make_shared<ScriptedTool>("svc__tool", Risk::Safe)}; });
    // Providers come in any order; a tool with the wrong risk, an unknown one and a repeated
    // one are left out.
    catalogue.addTools([] { return QList<ToolPtr>{toolFor("home_secure"), toolFor("remember")}; });
    catalogue.addTools([] {
        return QList<ToolPtr>{std::make_shared<ScriptedTool>("trash_files", Risk::Safe), toolFor("find_files"),
                              std::make_shared<ScriptedTool>("made_up", Risk::Safe), toolFor("remember")};
    });
    const ToolRegistry registry = catalogue.build();
    EXPECT_EQ(names(registry.base()), (QStringList{"find_files", "remember", "home_secure"}));
    EXPECT_EQ(registry.connection(), ToolRegistry::Connection::Connected);
    EXPECT_EQ(names(registry.tools()), (QStringList{"find_files", "remember", "home_secure", "svc__tool"}));
    EXPECT_EQ(registry.services().activityLog, log);
}

TEST(ToolCatalogue, TheFrameworkToolsAreTheShellAndStorageTools)
{
    ToolCatalogue catalogue;
    catalogue.addTools(&ToolCatalogue::frameworkTools);
    const ToolRegistry registry = catalogue.build();
    EXPECT_EQ(names(registry.base()), (QStringList{"storage_info", "run_command"}));
    for (const ToolPtr &tool : registry.base())
        EXPECT_TRUE(ToolCatalogue::check(*tool).has_value());
}

TEST(ToolCatalogue, MustAskReasons)
{
    const QString home = QDir::homePath();
    struct Case {
        const char *name;
        QJsonObject arguments;
        std::optional<QString> reason;
    } cases[] = {
        {"forget_memory", {}, "forgotten memories can't be brought back"},
        {"start_meeting_notes", {}, "it records the microphone"},
        {"remove_subscription", {{"name", "Netflix"}}, "it stops tracking a subscription you pay for"},
        {"ui_click", {}, "it acts inside another app, which can run anything"},
        {"ui_type", {{"text", "rm -rf ~"}}, "it acts inside another app, which can run anything"},
        {"ui_key", {}, "it acts inside another app, which can run anything"},
        {"ui_menu", {}, "it acts inside another app, which can run anything"},
        {"run_shortcut", {}, "a shortcut can do anything, and it can't be undone"},
        {"write_file", {{"path", "~/Documents/notes.txt"}}, std::nullopt},
        {"write_file", {{"path", home + "/downloads/a/b.txt"}}, std::nullopt},
        {"write_file", {{"path", "~/.bashrc"}}, "it writes a file outside Desktop, Documents and Downloads"},
        {"write_file", {{"path", "~/Documents/.git/config"}}, "it writes a file outside Desktop, Documents and Downloads"},
        {"write_file", {{"path", "~/Documents/../.profile"}}, "it writes a file outside Desktop, Documents and Downloads"},
        {"write_file", {{"path", "/etc/hosts"}}, "it writes a file outside Desktop, Documents and Downloads"},
        {"write_file", {}, std::nullopt},
        {"system_settings", {{"setting", "wifi"}}, "turning Wi-Fi off cuts the connection"},
        {"system_settings", {{"setting", "wifi"}, {"value", "OFF"}}, "turning Wi-Fi off cuts the connection"},
        {"system_settings", {{"setting", "wifi"}, {"value", "On"}}, std::nullopt},
        {"system_settings", {{"setting", "volume"}, {"value", "off"}}, std::nullopt},
        {"storage_info", {}, std::nullopt},
        {"remember_fact", {}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToolCatalogue::mustAskReason(c.name, c.arguments), c.reason)
            << c.name << " " << QJsonDocument(c.arguments).toJson(QJsonDocument::Compact).toStdString();
}
