// The side chat's model: its own conversation, opening and closing, the recent list, one
// conversation in one place, and the page context written before every ask.
#include "sidechatdoubles.h"

#include "agent/chat/savedchat.h"
#include "agent/sidechat/pagecontext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mivel::test {
namespace {

const QString kInstructions = QStringLiteral("Standing instructions for this run: ");

class SideChatTest : public ::testing::Test
{
protected:
    // A turn that answers at once.
    void answersAtOnce()
    {
        f.engine->script = {EngineEvent::text(QStringLiteral("Fine.")), EngineEvent::finished(std::nullopt)};
    }
    // A turn that writes a little, then waits for the test.
    void holdsUntilOpened()
    {
        f.engine->script = {EngineEvent::text(QStringLiteral("Looking")), GateStep{},
                            EngineEvent::text(QStringLiteral(" done.")), EngineEvent::finished(std::nullopt)};
    }
    bool idle(SideChat &side) { return runUntil([&] { return !side.running(); }); }

    SideChatFixture f;
};

TEST_F(SideChatTest, ItsChatActsFromTheDashboardWithoutTheFrontApp)
{
    auto side = f.makeSide();
    EXPECT_EQ(side->chat().origin(), QStringLiteral("Dashboard"));
    EXPECT_FALSE(side->chat().shareContext());
    EXPECT_EQ(side->chat().socketPath(), QStringLiteral("/run/test/mcp.sock"));
    EXPECT_FALSE(side->chat().fixedEngine());
    EXPECT_EQ(&side->chat().journal(), &f.journal);
    EXPECT_FALSE(side->isOpen());
    EXPECT_EQ(side->focus(), 0);
    EXPECT_TRUE(side->recent().isEmpty());
}

TEST_F(SideChatTest, RecentLeavesOutThisChatAndAutomationRunsAndKeepsFour)
{
    auto side = f.makeSide();
    const QUuid current = side->chat().chatID();
    const QDateTime t = f.now;
    f.saved = {savedChat(QStringLiteral("A"), t, current), savedChat(QStringLiteral("B"), t.addSecs(-60)),
               savedChat(QStringLiteral("\u26A1 Morning: tidy (Triggered: 08:00)"), t.addSecs(-120)),
               savedChat(QStringLiteral("D"), t.addSecs(-180)), savedChat(QStringLiteral("E"), t.addSecs(-240)),
               savedChat(QStringLiteral("F"), t.addSecs(-300)), savedChat(QStringLiteral("G"), t.addSecs(-360))};
    side->show();
    QStringList titles;
    for (const SavedChat &chat : side->recent())
        titles << chat.title;
    EXPECT_EQ(titles, (QStringList{"B", "D", "E", "F"}));
    const QVariantMap first = side->recentRows().first().toMap();
    EXPECT_EQ(first.value("title").toString(), QStringLiteral("B"));
    EXPECT_EQ(QUuid(first.value("id").toString()), f.saved[1].id);
    EXPECT_EQ(first.value("when").toString(), QStringLiteral("1 minute ago"));
}

TEST_F(SideChatTest, ShowOnAnOpenDrawerKeepsItOpenReloadsAndFocusesAgain)
{
    auto side = f.makeSide();
    int openSignals = 0;
    QObject::connect(side.get(), &SideChat::openChanged, [&] { ++openSignals; });
    side->show();
    EXPECT_TRUE(side->isOpen());
    EXPECT_EQ(side->focus(), 1);
    f.saved = {savedChat(QStringLiteral("Later"), f.now)};
    side->show();
    EXPECT_TRUE(side->isOpen());
    EXPECT_EQ(openSignals, 1); // notified only on a change
    EXPECT_EQ(side->focus(), 2);
    ASSERT_EQ(side->recent().size(), 1);
    EXPECT_EQ(side->recent().first().title, QStringLiteral("Later"));
}

TEST_F(SideChatTest, ToggleTwiceLeavesTheConversationAndItsRunningTurn)
{
    holdsUntilOpened();
    auto side = f.makeSide();
    side->askFromPage(DashboardSection::Mac, QStringLiteral("Why is my Mac slow?"));
    ASSERT_TRUE(side->running());
    side->toggle();
    EXPECT_FALSE(side->isOpen());
    EXPECT_TRUE(side->running());
    side->toggle();
    EXPECT_TRUE(side->isOpen());
    EXPECT_TRUE(side->running());
    EXPECT_EQ(side->chat().turns().size(), 1);
    ++f.engine->gates->opened;
    ASSERT_TRUE(idle(*side));
    EXPECT_EQ(side->chat().turns().first()->items().first().textBlock()->text(), QStringLiteral("Looking done."));
}

TEST_F(SideChatTest, EveryAskCarriesTheSectionInViewAtThatMoment)
{
    answersAtOnce();
    auto side = f.makeSide();
    side->askFromPage(DashboardSection::Health, QStringLiteral("Why is my recovery low?"));
    ASSERT_TRUE(idle(*side));
    side->ask(DashboardSection::Mac, QStringLiteral("And now?"));
    ASSERT_TRUE(idle(*side));
    ASSERT_EQ(f.engine->requests->size(), 2);
    const QString first = f.engine->requests->at(0).systemPrompt;
    const QString second = f.engine->requests->at(1).systemPrompt;
    EXPECT_TRUE(first.contains(kInstructions + pageContext(DashboardSection::Health)));
    EXPECT_TRUE(first.contains(QStringLiteral("from the Health section of the Mivel dashboard (Body, food, training)")));
    EXPECT_TRUE(second.contains(kInstructions + pageContext(DashboardSection::Mac)));
    EXPECT_FALSE(second.contains(QStringLiteral("Health section")));
    EXPECT_EQ(f.engine->requests->at(0).prompt, QStringLiteral("Why is my recovery low?"));
}

TEST_F(SideChatTest, AnAskThatSendsNothingStillWritesTheInstructions)
{
    holdsUntilOpened();
    auto side = f.makeSide();
    side->ask(DashboardSection::Today, QStringLiteral("First"));
    ASSERT_TRUE(side->running());
    side->ask(DashboardSection::Trips, QStringLiteral("Second, while the first runs"));
    EXPECT_EQ(side->chat().turns().size(), 1);
    EXPECT_EQ(side->chat().extraInstructions(), pageContext(DashboardSection::Trips));

    ++f.engine->gates->opened;
    ASSERT_TRUE(idle(*side));
    side->chat().setDraft(QStringLiteral("  \n\t "));
    side->ask(DashboardSection::Work);
    EXPECT_EQ(side->chat().turns().size(), 1);
    EXPECT_EQ(side->chat().extraInstructions(), pageContext(DashboardSection::Work));

    side->chat().setDraft(QStringLiteral("What's waiting on me?"));
    side->ask(DashboardSection::Work);
    ASSERT_EQ(side->chat().turns().size(), 2);
    EXPECT_EQ(side->chat().turns().last()->prompt(), QStringLiteral("What's waiting on me?"));
    EXPECT_TRUE(side->chat().draft().isEmpty());
    ++f.engine->gates->opened;
    ASSERT_TRUE(idle(*side));
}

TEST_F(SideChatTest, PlanMyDayAsksFromTodayWithItsQuestion)
{
    answersAtOnce();
    auto side = f.makeSide();
    side->planMyDay();
    EXPECT_TRUE(side->isOpen());
    ASSERT_TRUE(idle(*side));
    ASSERT_EQ(f.engine->requests->size(), 1);
    EXPECT_EQ(f.engine->requests->first().prompt,
              QStringLiteral("Plan the rest of my day around my meetings and what needs me."));
    EXPECT_TRUE(f.engine->requests->first().systemPrompt.contains(pageContext(DashboardSection::Today)));
}

TEST_F(SideChatTest, APagesAskByNameFallsBackToToday)
{
    answersAtOnce();
    auto side = f.makeSide();
    side->askFromPage(QStringLiteral("trips"), QStringLiteral("When is my next flight?"));
    ASSERT_TRUE(idle(*side));
    EXPECT_EQ(side->chat().extraInstructions(), pageContext(DashboardSection::Trips));
    side->askFromPage(QStringLiteral("nonsense"), QStringLiteral("Hm?"));
    EXPECT_EQ(side->chat().extraInstructions(), pageContext(DashboardSection::Today));
}

TEST_F(SideChatTest, ARecentChatTheChatsWindowShowsIsLeftThere)
{
    auto side = f.makeSide();
    f.saved = {savedChat(QStringLiteral("In the window"), f.now)};
    f.chatsWindowHolds = f.saved.first().id;
    side->show();
    const QUuid before = side->chat().chatID();
    const int focus = side->focus();
    side->openSaved(f.saved.first().id.toString());
    EXPECT_FALSE(side->isOpen());
    EXPECT_EQ(f.chatsWindowShown, 1);
    EXPECT_EQ(side->chat().chatID(), before);
    EXPECT_TRUE(side->chat().turns().isEmpty());
    EXPECT_EQ(side->focus(), focus);
}

TEST_F(SideChatTest, ARecentChatThePanelIsRunningStaysInThePanel)
{
    holdsUntilOpened();
    f.panel = f.makeChat();
    f.panel->send(QStringLiteral("Long job"));
    ASSERT_TRUE(f.panel->isRunning());
    f.saved = {savedChat(QStringLiteral("Long job"), f.now, f.panel->chatID())};
    auto side = f.makeSide();
    side->show();
    side->openSaved(f.saved.first());
    EXPECT_EQ(f.panelShown, 1);
    EXPECT_TRUE(side->chat().turns().isEmpty());
    EXPECT_NE(side->chat().chatID(), f.saved.first().id);
    EXPECT_TRUE(f.panel->isRunning());
    EXPECT_TRUE(side->isOpen());
    ++f.engine->gates->opened;
    ASSERT_TRUE(runUntil([&] { return !f.panel->isRunning(); }));
}

TEST_F(SideChatTest, ARecentChatThePanelHoldsIdleMovesIntoTheDrawer)
{
    answersAtOnce();
    f.panel = f.makeChat();
    f.panel->send(QStringLiteral("Earlier question"));
    ASSERT_TRUE(runUntil([&] { return !f.panel->isRunning(); }));
    const SavedChat saved = f.panel->savedChat();
    f.saved = {saved};
    auto side = f.makeSide();
    side->show();
    const int focus = side->focus();
    side->openSaved(saved.id.toString(QUuid::WithoutBraces));
    EXPECT_NE(f.panel->chatID(), saved.id);
    EXPECT_TRUE(f.panel->turns().isEmpty());
    EXPECT_EQ(side->chat().chatID(), saved.id);
    ASSERT_EQ(side->chat().turns().size(), 1);
    EXPECT_EQ(side->chat().turns().first()->prompt(), QStringLiteral("Earlier question"));
    EXPECT_EQ(side->focus(), focus + 1);
    EXPECT_TRUE(side->isOpen());
    EXPECT_EQ(f.panelShown, 0);
}

TEST_F(SideChatTest, AnUnknownRecentIdOpensNothing)
{
    auto side = f.makeSide();
    f.saved = {savedChat(QStringLiteral("Listed"), f.now)};
    side->show();
    const QUuid before = side->chat().chatID();
    side->openSaved(QUuid::createUuid().toString());
    side->openSaved(QStringLiteral("not an id"));
    EXPECT_EQ(side->chat().chatID(), before);
}

TEST_F(SideChatTest, NewChatStartsAfreshAndKeepsTheRecentListOfTheLastShow)
{
    answersAtOnce();
    auto side = f.makeSide();
    side->show();
    side->ask(DashboardSection::Life, QStringLiteral("Which bills are due soon?"));
    ASSERT_TRUE(idle(*side));
    const QUuid before = side->chat().chatID();
    const int focus = side->focus();
    f.saved = {side->chat().savedChat()};
    side->newChat();
    EXPECT_TRUE(side->chat().turns().isEmpty());
    EXPECT_NE(side->chat().chatID(), before);
    EXPECT_EQ(side->focus(), focus + 1);
    // The open drawer lists the conversation it replaced at once.
    ASSERT_EQ(side->recent().size(), 1);
    EXPECT_EQ(side->recent().first().id, before);
    // The standing instructions stay until the next ask.
    EXPECT_EQ(side->chat().extraInstructions(), pageContext(DashboardSection::Life));
    side->show();
    EXPECT_EQ(side->recent().size(), 1);
}

// With the drawer open, a conversation the chats window takes, and one saved elsewhere, show in
// its recent list without opening the drawer again.
TEST_F(SideChatTest, AnOpenDrawersRecentListFollowsTheSavedChats)
{
    answersAtOnce();
    QTemporaryDir folder;
    ChatArchive archive(folder.path());
    f.services->chat.store = &archive;
    auto side = f.makeSide();
    side->show();
    side->ask(DashboardSection::Today, QStringLiteral("What matters most today?"));
    ASSERT_TRUE(idle(*side));
    const QUuid taken = side->chat().chatID();
    EXPECT_TRUE(side->recent().isEmpty()) << "its own conversation isn't listed";
    side->savedChatOpenedElsewhere(taken);
    ASSERT_EQ(side->recent().size(), 1);
    EXPECT_EQ(side->recent().first().id, taken);
    // A chat finished in another window.
    auto other = f.makeChat();
    other->send(QStringLiteral("And tomorrow?"));
    ASSERT_TRUE(runUntil([&] { return !other->isRunning(); }));
    other->reset(true);
    EXPECT_EQ(side->recent().size(), 2);
}

TEST_F(SideChatTest, NewChatWhileRunningSavesTheTurnAndStopsIt)
{
    holdsUntilOpened();
    auto side = f.makeSide();
    side->ask(DashboardSection::Work, QStringLiteral("Write my standup"));
    ASSERT_TRUE(side->running());
    side->newChat();
    EXPECT_EQ(f.archived, 1);
    EXPECT_FALSE(side->running());
    EXPECT_TRUE(side->chat().turns().isEmpty());
    // The engine's work really ends, not just the chat's view of it.
    EXPECT_TRUE(runUntil([&] { return f.engine->gates->ended == 1; }));
    EXPECT_EQ(f.engine->gates->passed, 0);
}

TEST_F(SideChatTest, OpenInChatsClosesAndHandsTheConversationOver)
{
    answersAtOnce();
    auto side = f.makeSide();
    side->show();
    side->ask(DashboardSection::Health, QStringLiteral("How did I sleep this week?"));
    ASSERT_TRUE(idle(*side));
    const QUuid id = side->chat().chatID();
    side->openInChats();
    EXPECT_FALSE(side->isOpen());
    EXPECT_EQ(f.adopted, QList<QUuid>{id});
    EXPECT_TRUE(side->chat().turns().isEmpty());
    EXPECT_NE(side->chat().chatID(), id);
}

TEST_F(SideChatTest, StopCancelsOnlyARunningTurn)
{
    holdsUntilOpened();
    auto side = f.makeSide();
    side->stop(); // nothing runs: nothing happens
    side->ask(DashboardSection::Mac, QStringLiteral("Free up some space"));
    ASSERT_TRUE(side->running());
    side->stop();
    ASSERT_TRUE(idle(*side));
    EXPECT_EQ(side->chat().turns().size(), 1);
}

TEST_F(SideChatTest, DictationWritesThePageContextThenToggles)
{
    auto side = f.makeSide();
    EXPECT_TRUE(side->voiceEnabled());
    side->dictate(DashboardSection::Home);
    EXPECT_EQ(f.voice.toggledFor, &side->chat());
    EXPECT_EQ(f.voice.extraAtToggle, pageContext(DashboardSection::Home));
    EXPECT_TRUE(side->listening());
}

TEST_F(SideChatTest, OtherWindowsTakeTheirConversationBack)
{
    answersAtOnce();
    auto side = f.makeSide();
    side->ask(DashboardSection::Today, QStringLiteral("What matters most today?"));
    ASSERT_TRUE(idle(*side));
    const QUuid id = side->chat().chatID();
    side->savedChatOpenedElsewhere(QUuid::createUuid()); // another chat: untouched
    EXPECT_EQ(side->chat().chatID(), id);
    side->savedChatOpenedElsewhere(id);
    EXPECT_NE(side->chat().chatID(), id);
    EXPECT_TRUE(side->chat().turns().isEmpty());

    side->ask(DashboardSection::Today, QStringLiteral("Again"));
    ASSERT_TRUE(idle(*side));
    const int saves = f.archived;
    side->savedChatDeleted(side->chat().chatID());
    EXPECT_TRUE(side->chat().turns().isEmpty());
    EXPECT_EQ(f.archived, saves); // a deleted chat is not saved again
}

TEST_F(SideChatTest, ARunningConversationOpenedElsewhereStaysWhereItRuns)
{
    holdsUntilOpened();
    auto side = f.makeSide();
    side->ask(DashboardSection::Today, QStringLiteral("Long"));
    const QUuid id = side->chat().chatID();
    side->savedChatOpenedElsewhere(id);
    EXPECT_EQ(side->chat().chatID(), id);
    EXPECT_TRUE(side->running());
    ++f.engine->gates->opened;
    ASSERT_TRUE(idle(*side));
}

} // namespace
} // namespace mivel::test
