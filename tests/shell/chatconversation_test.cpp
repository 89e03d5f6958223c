#include "agent/chat/chat.h"
#include "agent/chat/runregistry.h"
#include "app/settingsstore.h"
#include "shell/chatconversation.h"
#include "app/undojournal.h"
#include "support/testenv.h"
#include "../agent/chatdoubles.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

struct ChatAndServices {
    ChatDoubles doubles;
    UndoJournal journal{std::nullopt};
    std::unique_ptr<Chat> chat;
    ChatAndServices()
    {
        doubles.environment.testRun = true;
        chat = std::make_unique<Chat>(nullptr, journal, QString(), doubles.ports());
    }
};

} // namespace

// The hot keys and notices act on the panel's own chat through the adapter.
TEST(ChatConversation, ActsOnThePanelsChat)
{
    ChatAndServices c;
    ChatConversation conversation(*c.chat);
    EXPECT_FALSE(conversation.hasTurns());
    EXPECT_FALSE(conversation.isRunning());

    c.chat->setDraft(QStringLiteral("half typed"));
    EXPECT_EQ(conversation.draft(), QStringLiteral("half typed"));

    conversation.setSelection(SelectedText{QStringLiteral("teh"), QStringLiteral("Text Editor"), QStringLiteral("org.gnome.TextEditor"), 42});
    ASSERT_TRUE(c.chat->selection().has_value());
    EXPECT_EQ(c.chat->selection()->app, QStringLiteral("Text Editor"));
    EXPECT_EQ(c.chat->selection()->pid, 42);
    conversation.setSelection(std::nullopt);
    EXPECT_FALSE(c.chat->selection().has_value());

    // Nothing to undo in the conversation: a newer change made elsewhere (a routine's) stays.
    const QUuid routines = c.journal.recordMoves(QStringLiteral("Moved 3 files"), {{QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b"), std::nullopt}});
    conversation.undoLast();
    ASSERT_TRUE(c.journal.lastUndoable().has_value());
    EXPECT_EQ(c.journal.lastUndoable()->id, routines) << "the routine's change is left alone";
    auto turn = std::make_shared<Turn>(QStringLiteral("tidy"));
    turn->appendItem(ChatItem::make(std::make_shared<DoneState>(Card::Done{"Moved", "", QUuid::createUuid(), {}}, nullptr)));
    turn->setRunning(false);
    c.chat->setTurns({turn});
    EXPECT_TRUE(conversation.hasTurns());
    conversation.undoLast();
    EXPECT_EQ(c.journal.lastUndoable()->id, routines) << "the conversation's change was taken instead";

    // A saved chat that doesn't exist changes nothing; a reset starts afresh.
    EXPECT_FALSE(conversation.restore(QUuid::createUuid()));
    EXPECT_TRUE(conversation.hasTurns());
    conversation.reset(ShellConversation::Archive::No);
    EXPECT_FALSE(conversation.hasTurns());
    EXPECT_TRUE(c.chat->draft().isEmpty());
}

// Restoring reads the saved chat from the chat's own store.
TEST(ChatConversation, RestoresASavedChatFromTheChatsStore)
{
    ChatAndServices c;
    SavedChat saved;
    saved.id = QUuid::createUuid();
    saved.title = QStringLiteral("Trip");
    saved.created = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    saved.updated = saved.created;
    saved.turns = {SavedChat::SavedTurn{QStringLiteral("Book it"), {SavedChat::SavedItem{SavedChat::SavedItem::Text{QStringLiteral("Booked")}}}, std::nullopt}};
    c.doubles.store.chats = {saved};
    ChatConversation conversation(*c.chat);
    ASSERT_TRUE(conversation.restore(saved.id));
    EXPECT_EQ(c.chat->chatID(), saved.id);
    ASSERT_EQ(c.chat->turns().size(), 1);
    EXPECT_EQ(c.chat->turns().first()->prompt(), QStringLiteral("Book it"));
}
