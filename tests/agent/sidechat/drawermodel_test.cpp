// The drawer's view model: its texts, which keys show, the working text over time, the answers
// that start the sweep, and its controls.
#include "sidechatdoubles.h"

#include "agent/sidechat/pagecontext.h"
#include "agent/sidechat/qml/sidechatdrawermodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mivel::test {
namespace {

class DrawerModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        side = f.makeSide();
        f.engine->script = {EngineEvent::text(QStringLiteral("Working on it")), GateStep{},
                            EngineEvent::finished(std::nullopt)};
        model.setClock([this] { return clock; });
        model.setSide(side.get());
        model.setSectionName(QStringLiteral("health"));
    }
    void finishTurn()
    {
        ++f.engine->gates->opened;
        ASSERT_TRUE(runUntil([&] { return !side->running(); }));
    }

    SideChatFixture f;
    std::unique_ptr<SideChat> side;
    SideChatDrawerModel model;
    QDateTime clock = QDateTime(QDate(2025, 3, 14), QTime(10, 0));
};

TEST_F(DrawerModelTest, TextsFollowTheSection)
{
    EXPECT_EQ(model.title(), QStringLiteral("Health"));
    EXPECT_EQ(model.subtitle(), QStringLiteral("On Health"));
    EXPECT_EQ(model.emptyTitle(), QStringLiteral("Ask about Health"));
    EXPECT_EQ(model.placeholder(), QStringLiteral("Ask about health\u2026"));
    EXPECT_EQ(model.edgeLabel(), QStringLiteral("Ask about Health"));
    EXPECT_EQ(model.edgeHelp(), QStringLiteral("Ask about Health (Ctrl+J)"));
    EXPECT_EQ(model.suggestions(), sideChatSuggestions(DashboardSection::Health));
    QSignalSpy changed(&model, &SideChatDrawerModel::sectionChanged);
    model.setSectionName(QStringLiteral("mac"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.subtitle(), QStringLiteral("On Computer"));
    model.setSectionName(QString());
    EXPECT_EQ(model.title(), QStringLiteral("Today"));
}

TEST_F(DrawerModelTest, AnEmptyConversationShowsOnlyTheCloseKey)
{
    EXPECT_FALSE(model.hasTurns());
    EXPECT_FALSE(model.property("conversationKeysShown").toBool());
    EXPECT_FALSE(model.ready());
    side->chat().setDraft(QStringLiteral(" \n\t\n "));
    EXPECT_FALSE(model.ready());
    QSignalSpy ready(&model, &SideChatDrawerModel::readyChanged);
    side->chat().setDraft(QStringLiteral("How did I sleep?"));
    EXPECT_TRUE(model.ready());
    EXPECT_GE(ready.size(), 1);
}

TEST_F(DrawerModelTest, WhileWorkingTheSubtitleTellsHowLong)
{
    model.suggest(QStringLiteral("Why is my recovery where it is?"));
    ASSERT_TRUE(model.running());
    EXPECT_EQ(model.since(), clock);
    EXPECT_TRUE(model.refreshing());
    EXPECT_TRUE(model.hasTurns());
    EXPECT_FALSE(model.openInChatsEnabled());
    EXPECT_EQ(model.subtitle(), QStringLiteral("Thinking\u2026"));
    clock = clock.addSecs(20);
    EXPECT_EQ(model.subtitle(), QStringLiteral("Still working\u2026"));
    clock = clock.addSecs(40);
    EXPECT_EQ(model.subtitle(), QStringLiteral("Taking a while. You can keep using the page."));
    // The prompt carried the page's context.
    EXPECT_EQ(side->chat().extraInstructions(), pageContext(DashboardSection::Health));

    QSignalSpy answers(&model, &SideChatDrawerModel::answersChanged);
    finishTurn();
    EXPECT_EQ(answers.size(), 1);
    EXPECT_EQ(model.answers(), 1);
    EXPECT_FALSE(model.since());
    EXPECT_FALSE(model.refreshing());
    EXPECT_TRUE(model.sweepShown());
    EXPECT_TRUE(model.openInChatsEnabled());
    EXPECT_EQ(model.subtitle(), QStringLiteral("On Health"));
}

TEST_F(DrawerModelTest, TheWorkingTextIsReadAgainEveryFiveSeconds)
{
    model.suggest(QStringLiteral("How did I sleep this week?"));
    ASSERT_TRUE(model.running());
    QSignalSpy subtitle(&model, &SideChatDrawerModel::subtitleChanged);
    EXPECT_TRUE(subtitle.wait(SideChatDrawerModel::kRefreshMs + 1000));
    finishTurn();
}

TEST_F(DrawerModelTest, ADrawerOpenedDuringARunDoesNotKnowWhenItStarted)
{
    side->ask(DashboardSection::Work, QStringLiteral("What did I get done this week?"));
    ASSERT_TRUE(side->running());
    SideChatDrawerModel late;
    late.setClock([this] { return clock; });
    late.setSide(side.get());
    EXPECT_TRUE(late.running());
    EXPECT_FALSE(late.since());
    clock = clock.addSecs(90);
    EXPECT_EQ(late.subtitle(), QStringLiteral("Thinking\u2026"));
    finishTurn();
    EXPECT_EQ(late.answers(), 1);
}

TEST_F(DrawerModelTest, CalmShowsNoSweep)
{
    model.setCalm(true);
    model.suggest(QStringLiteral("What should I train tomorrow?"));
    finishTurn();
    EXPECT_EQ(model.answers(), 1);
    EXPECT_FALSE(model.sweepShown());
    EXPECT_TRUE(model.property("stillRim").toBool());
    QSignalSpy sweep(&model, &SideChatDrawerModel::sweepChanged);
    model.setCalm(false);
    EXPECT_EQ(sweep.size(), 1);
    EXPECT_TRUE(model.sweepShown());
}

TEST_F(DrawerModelTest, TheSendKeySendsOrStops)
{
    side->chat().setDraft(QStringLiteral("  "));
    model.sendKey();
    EXPECT_FALSE(model.hasTurns()); // nothing to send
    side->chat().setDraft(QStringLiteral("What should I train tomorrow?"));
    model.sendKey();
    ASSERT_TRUE(model.running());
    EXPECT_EQ(side->chat().turns().first()->prompt(), QStringLiteral("What should I train tomorrow?"));
    model.sendKey(); // stops
    ASSERT_TRUE(runUntil([&] { return !side->running(); }));
    EXPECT_EQ(model.answers(), 1);
    EXPECT_EQ(side->chat().turns().size(), 1);
}

TEST_F(DrawerModelTest, ReturnAsksWithTheDraftOfTheSectionInView)
{
    model.setSectionName(QStringLiteral("trips"));
    side->chat().setDraft(QStringLiteral("Do I need a visa?"));
    model.submit();
    ASSERT_EQ(side->chat().turns().size(), 1);
    EXPECT_EQ(side->chat().extraInstructions(), pageContext(DashboardSection::Trips));
    finishTurn();
}

TEST_F(DrawerModelTest, TheDictationKeyFollowsVoiceInput)
{
    EXPECT_TRUE(model.dictationShown());
    EXPECT_EQ(model.dictationSymbol(), QStringLiteral("mic"));
    EXPECT_EQ(model.dictationHelp(), QStringLiteral("Talk"));
    QSignalSpy voice(&model, &SideChatDrawerModel::voiceChanged);
    model.dictate();
    EXPECT_EQ(f.voice.extraAtToggle, pageContext(DashboardSection::Health));
    EXPECT_GE(voice.size(), 1);
    EXPECT_EQ(model.dictationSymbol(), QStringLiteral("waveform"));
    EXPECT_EQ(model.dictationHelp(), QStringLiteral("Stop listening"));
    f.voice.setOn(false);
    EXPECT_FALSE(model.dictationShown());
}

TEST_F(DrawerModelTest, WithoutVoiceInputOrChatsWindowThoseKeysAreOff)
{
    f.services->voice = nullptr;
    f.services->places = nullptr;
    auto bare = f.makeSide();
    SideChatDrawerModel drawer;
    drawer.setSide(bare.get());
    EXPECT_FALSE(drawer.dictationShown());
    EXPECT_FALSE(drawer.openInChatsEnabled());
}

TEST_F(DrawerModelTest, TheLastTurnsItemsAreCountedAsTheyStream)
{
    QSignalSpy items(&model, &SideChatDrawerModel::lastTurnItemsChanged);
    model.suggest(QStringLiteral("Why is my recovery where it is?"));
    ASSERT_TRUE(runUntil([&] { return model.lastTurnItems() == 1; }));
    EXPECT_GE(items.size(), 2); // the new turn, then its first item
    finishTurn();
}

TEST_F(DrawerModelTest, ItsControlsReachTheSideChat)
{
    side->show();
    model.close();
    EXPECT_FALSE(side->isOpen());
    side->show();
    model.suggest(QStringLiteral("How did I sleep this week?"));
    finishTurn();
    const QUuid id = side->chat().chatID();
    model.openInChats();
    EXPECT_EQ(f.adopted, QList<QUuid>{id});
    EXPECT_FALSE(side->isOpen());
    EXPECT_NE(model.answerContext(), nullptr);
    EXPECT_EQ(model.chat(), &side->chat());
}

} // namespace
} // namespace mivel::test
