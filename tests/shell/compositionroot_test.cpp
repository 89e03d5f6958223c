#include "agent/chat/chat.h"
#include "agent/chat/chatundo.h"
#include "agent/chat/savedchat.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "shell/conversationwiring.h"
#include "shell/desktopservices.h"
#include "shell/journalundo.h"
#include "platform/fakedesktopnotifications.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// The root's shared parts on files of a test folder, with the conversation wired over them as
// the app wires it.
struct Root {
    Root()
        : settings(folder.path() + "/config", "root.test")
        , journal(folder.file("undo.json"))
        , desktop(journal, settings, folder.file("facts.json"))
        , conversation(desktop, nullptr)
    {
        conversation.installChatTools(ToolRegistry({}, ToolRegistry::Connection{}), [] { return false; });
    }

    test::TempFolder folder;
    SettingsStore settings;
    UndoJournal journal;
    DesktopServices desktop;
    ConversationWiring conversation;
};

Fact forgottenFact()
{
    return Fact{QUuid::createUuid(), QStringLiteral("The spare key is under the blue pot"),
                QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
}

} // namespace

// A fact forgotten from a chat comes back with the chat's Undo, as it does with the menu's.
TEST(CompositionRoot, UndoFromAChatRestoresAForgottenFact)
{
    Root root;
    const Fact fact = forgottenFact();
    const QUuid entry = root.journal.recordFacts(QStringLiteral("Forgot 1 fact"), {fact});
    ASSERT_TRUE(root.desktop.facts.all().isEmpty());

    ChatUndo &undo = root.conversation.chatPorts().undo;
    const std::expected<int, QString> undone = test::await(undo.undo(entry));
    ASSERT_TRUE(undone.has_value()) << undone.error().toStdString();
    EXPECT_EQ(*undone, 1);
    EXPECT_EQ(root.desktop.facts.all(), QList<Fact>{fact});
}

TEST(CompositionRoot, UndoFromTheMenuRestoresAForgottenFactWithTheSameUndoer)
{
    Root root;
    const Fact fact = forgottenFact();
    root.journal.recordFacts(QStringLiteral("Forgot 1 fact"), {fact});
    FakeDesktopNotifications notices;
    test::await(undoNewestChange(root.journal, root.desktop.undoer, &notices));
    ASSERT_EQ(notices.posted.size(), 1);
    EXPECT_EQ(notices.posted[0].title, "Undone");
    EXPECT_EQ(root.desktop.facts.all(), QList<Fact>{fact});
}

// The registry the conversation's wiring builds keeps calls that must always ask in front of
// the user, so a chat under "act" can't approve them by itself.
TEST(CompositionRoot, TheRegistryCarriesTheMustAskRule)
{
    Root root;
    ToolCatalogue catalogue;
    root.conversation.installTools(catalogue);
    const ToolRegistry registry = catalogue.build();
    ASSERT_TRUE(registry.services().mustAsk);
    EXPECT_EQ(registry.services().mustAsk("ui_click", {}),
              std::optional<QString>("it acts inside another app, which can run anything"));
    EXPECT_EQ(registry.services().mustAsk("storage_info", {}), std::nullopt);
    EXPECT_NE(registry.find("run_command"), nullptr);
    EXPECT_NE(registry.find("storage_info"), nullptr);
}

// A chat made with the wiring's parts is kept in the one archive the panel's history lists and
// deletes from.
TEST(CompositionRoot, ChatsAreKeptInTheArchiveTheHistoryLists)
{
    Root root;
    ASSERT_EQ(root.conversation.chatPorts().store, &root.conversation.archive());
    Chat chat(nullptr, root.journal, QString(), root.conversation.chatPorts());
    auto turn = std::make_shared<Turn>(QStringLiteral("Tidy the desktop"));
    turn->appendItem(ChatItem::text(QStringLiteral("Done.")));
    turn->setRunning(false);
    chat.setTurns({turn});
    ASSERT_TRUE(chat.save().has_value());

    const PanelServices panel = root.conversation.panelServices();
    ASSERT_TRUE(panel.history.loadChats);
    const QList<SavedChat> listed = panel.history.loadChats();
    EXPECT_TRUE(std::any_of(listed.cbegin(), listed.cend(), [&chat](const SavedChat &s) { return s.id == chat.chatID(); }));
    EXPECT_EQ(panel.mentions, &root.conversation.mentions());
}

// The facts the user asked the agent to remember reach every chat's system prompt.
TEST(CompositionRoot, RememberedFactsReachTheSystemPrompt)
{
    Root root;
    Chat chat(nullptr, root.journal, QString(), root.conversation.chatPorts());
    EXPECT_FALSE(chat.systemPrompt(false).contains(QStringLiteral("blue pot")));
    root.desktop.facts.restore({forgottenFact()});
    EXPECT_TRUE(chat.systemPrompt(false).contains(QStringLiteral("- The spare key is under the blue pot")));
}
