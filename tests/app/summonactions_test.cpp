#include "app/settingsstore.h"
#include "app/summonactions.h"
#include "support/testenv.h"
#include "support/wait.h"
#include "fakesummon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace std::chrono_literals;

namespace {

SummonActions::Timing fastTiming()
{
    SummonActions::Timing t;
    t.hold = 60ms;
    t.cueToListening = 10ms;
    t.watchStep = 5ms;
    t.afterWatch = 10ms;
    return t;
}

class Summon : public ::testing::Test
{
protected:
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("summon")};
    test::FakeSummon fake;
    SummonActions actions{fake.ports(), settings, fastTiming()};
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);

    void SetUp() override
    {
        actions.clock = [this] { return now; };
    }

    void tap()
    {
        actions.hotKeyPressed();
        QTest::qWait(5);
        actions.hotKeyReleased();
    }
    void hold()
    {
        actions.hotKeyPressed();
        QTest::qWait(120); // twice the hold delay
    }
    // Waits until the snap exchange is over (the listener listens again).
    bool exchangeEnds(int ms = 2000)
    {
        QSignalSpy ended(&actions, &SummonActions::snapExchangeEnded);
        return ended.count() > 0 || ended.wait(ms);
    }
};

} // namespace

TEST_F(Summon, TapTogglesThePanel)
{
    tap();
    EXPECT_TRUE(fake.panel.visible);
    tap();
    EXPECT_FALSE(fake.panel.visible);
    EXPECT_EQ(fake.log.count("dictation.start.held"), 0);
    EXPECT_FALSE(actions.shortcutHeld());
}

TEST_F(Summon, HoldTalksAndReleaseHandsTheWordsOver)
{
    hold();
    EXPECT_TRUE(actions.talking());
    EXPECT_TRUE(fake.panel.visible);
    EXPECT_EQ(fake.log.calls, (QStringList{"speech.stop", "panel.show", "dictation.start.held"}));
    actions.hotKeyReleased();
    EXPECT_FALSE(actions.talking());
    EXPECT_EQ(fake.log.calls.last(), "dictation.finish");
    EXPECT_TRUE(fake.panel.visible); // the release of a hold doesn't toggle
}

TEST_F(Summon, HoldWithVoiceOffActsAsATapOnRelease)
{
    settings.setValue(QStringLiteral("voice.enabled"), false);
    hold();
    EXPECT_FALSE(actions.talking());
    EXPECT_FALSE(fake.panel.visible);
    actions.hotKeyReleased();
    EXPECT_TRUE(fake.panel.visible);
    EXPECT_EQ(fake.log.count("dictation.start.held"), 0);
}

TEST_F(Summon, ReleaseAfterAHoldThatDidNotListenFinishesNothing)
{
    fake.voice.voiceAvailable = false; // dictation decides voice isn't available
    hold();
    actions.hotKeyReleased();
    EXPECT_EQ(fake.log.count("dictation.finish"), 0);
}

TEST_F(Summon, TapWhileSpeakingOnlySilences)
{
    fake.voice.isSpeaking = true;
    tap();
    EXPECT_FALSE(fake.voice.isSpeaking);
    EXPECT_FALSE(fake.panel.visible);
    EXPECT_EQ(fake.log.calls, (QStringList{"speech.stop"}));
    // The next tap toggles as usual.
    tap();
    EXPECT_TRUE(fake.panel.visible);
}

TEST_F(Summon, HoldWhileSpeakingSilencesThenTalks)
{
    fake.voice.isSpeaking = true;
    hold();
    EXPECT_TRUE(actions.talking());
    EXPECT_EQ(fake.log.count("dictation.start.held"), 1);
    actions.hotKeyReleased();
    EXPECT_EQ(fake.log.calls.last(), "dictation.finish");
}

TEST_F(Summon, KeyRepeatDoesNotRestartTheHold)
{
    actions.hotKeyPressed();
    QTest::qWait(40);
    actions.hotKeyPressed(); // auto-repeat
    actions.hotKeyPressed();
    QTest::qWait(40); // 80 ms after the first press: the hold has fired
    EXPECT_TRUE(actions.talking());
    EXPECT_EQ(fake.log.count("dictation.start.held"), 1);
}

TEST_F(Summon, SelectionKeyStartsAFreshConversationAboutTheSelection)
{
    fake.voice.selection = SelectedText{QStringLiteral("quarterly figures"), QStringLiteral("Text Editor"),
                                        QStringLiteral("org.gnome.TextEditor"), 4242};
    fake.chat.selection = SelectedText{QStringLiteral("old"), {}, {}, 1};
    actions.selectionHotKeyPressed();
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.log.calls, (QStringList{"chat.reset", "chat.selection", "panel.show"}));
    EXPECT_EQ(fake.chat.selection, fake.voice.selection);

    // Nothing selected: still a fresh conversation, without a selection.
    fake.voice.selection.reset();
    fake.log.calls.clear();
    actions.selectionHotKeyPressed();
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.log.calls, (QStringList{"chat.reset", "chat.selection", "panel.show"}));
    EXPECT_FALSE(fake.chat.selection);
}

TEST_F(Summon, SnapWithCueListensAndResumesTheListenerAfterTheExchange)
{
    actions.snapHeard();
    EXPECT_EQ(actions.snapWokeAt(), now);
    EXPECT_FALSE(actions.snapShowedPanel());
    EXPECT_EQ(fake.log.calls, (QStringList{"snap.pause", "cue.show", "cue.sound"}));
    EXPECT_EQ(fake.voice.cueAt, fake.panel.anchorRect);
    ASSERT_TRUE(fake.voice.firstWords);

    QTest::qWait(30);
    EXPECT_EQ(fake.voice.startedAs, SummonVoice::DictationStart::Woke);
    EXPECT_TRUE(fake.voice.isListening);

    // The first words: the cue goes and the panel comes.
    fake.voice.firstWords();
    EXPECT_FALSE(fake.voice.cueShown);
    EXPECT_TRUE(fake.panel.visible);
    EXPECT_TRUE(actions.snapShowedPanel());

    // Listening, then the answer running, keep the listener paused.
    QTest::qWait(30);
    EXPECT_TRUE(fake.voice.snapPaused);
    fake.voice.isListening = false;
    fake.chat.running = true;
    QTest::qWait(30);
    EXPECT_TRUE(fake.voice.snapPaused);
    fake.chat.running = false;
    ASSERT_TRUE(exchangeEnds());
    EXPECT_FALSE(fake.voice.snapPaused);
    EXPECT_FALSE(fake.voice.firstWords);
}

TEST_F(Summon, SnapWithThePanelShownOnlyPlaysTheSound)
{
    fake.panel.visible = true;
    actions.snapHeard();
    EXPECT_EQ(fake.log.calls, (QStringList{"snap.pause", "cue.sound"}));
    EXPECT_FALSE(fake.voice.firstWords);
}

TEST_F(Summon, SnapIsIgnoredWhileListeningOrWhileATurnRuns)
{
    struct Case {
        bool listening;
        bool running;
    } cases[] = {{true, false}, {false, true}};
    for (const Case &c : cases) {
        fake.voice.isListening = c.listening;
        fake.chat.running = c.running;
        fake.log.calls.clear();
        actions.snapHeard();
        EXPECT_TRUE(fake.log.calls.isEmpty());
        EXPECT_FALSE(fake.voice.snapPaused);
        EXPECT_FALSE(actions.snapWokeAt().isValid());
    }
}

TEST_F(Summon, SnapWithNothingToWaitForResumesAfterTheFirstCheck)
{
    fake.voice.voiceAvailable = false;
    QElapsedTimer clock;
    clock.start();
    actions.snapHeard();
    ASSERT_TRUE(exchangeEnds());
    EXPECT_FALSE(fake.voice.snapPaused);
    EXPECT_LT(clock.elapsed(), 500);
}

TEST_F(Summon, TheFollowUpWatchGivesUpAfterItsLastCheck)
{
    SummonActions::Timing t = fastTiming();
    t.watchStep = 2ms;
    t.watchChecks = 5;
    SummonActions bounded(fake.ports(), settings, t);
    fake.voice.isSpeaking = false;
    bounded.snapHeard();
    QSignalSpy ended(&bounded, &SummonActions::snapExchangeEnded);
    ASSERT_TRUE(ended.wait(2000)); // listening never ends, yet the listener comes back
    EXPECT_TRUE(fake.voice.isListening);
    EXPECT_FALSE(fake.voice.snapPaused);
}

TEST_F(Summon, GreetingSpeaksThenListens)
{
    settings.setValue(QStringLiteral("snap.greeting"), true);
    actions.snapHeard();
    EXPECT_TRUE(fake.panel.visible);
    EXPECT_TRUE(actions.snapShowedPanel());
    ASSERT_EQ(fake.voice.spoken, (QStringList{"Hi Ada, I'm ready to take your request."}));
    EXPECT_EQ(fake.log.count("cue.sound"), 0);
    EXPECT_FALSE(fake.voice.startedAs);
    fake.voice.afterSpeech();
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.voice.startedAs, SummonVoice::DictationStart::Woke);
    fake.voice.isListening = false;
    ASSERT_TRUE(exchangeEnds());

    // Ten minutes later: a short reply. Then 31 minutes after that one: the full greeting.
    const QStringList shortReplies{"Yes, Ada?", "I'm listening.", "Go ahead, Ada."};
    now = now.addSecs(600);
    fake.panel.visible = true;
    actions.snapHeard();
    EXPECT_FALSE(actions.snapShowedPanel());
    ASSERT_EQ(fake.voice.spoken.size(), 2);
    EXPECT_TRUE(shortReplies.contains(fake.voice.spoken.last())) << fake.voice.spoken.last().toStdString();
    fake.voice.afterSpeech();
    fake.voice.isListening = false;
    ASSERT_TRUE(exchangeEnds());

    now = now.addSecs(31 * 60);
    actions.snapHeard();
    EXPECT_EQ(fake.voice.spoken.last(), "Hi Ada, I'm ready to take your request.");
}

TEST(SummonSnap, ListeningStartedAgainRightAwayKeepsTheExchangeGoing)
{
    // A capture started again after digital silence, or the reply listened for just after the
    // answer was read, leaves a moment with nothing going on: the exchange isn't over, the snap
    // listener stays paused and the snap's hooks stay.
    test::TempFolder folder;
    SettingsStore settings{folder.path(), QStringLiteral("summon")};
    test::FakeSummon fake;
    SummonActions::Timing t = fastTiming();
    t.afterWatch = 300ms;
    SummonActions actions{fake.ports(), settings, t};
    actions.snapHeard();
    ASSERT_TRUE(test::waitUntil([&] { return fake.voice.isListening; }, 2s));
    QSignalSpy ended(&actions, &SummonActions::snapExchangeEnded);
    fake.voice.isListening = false;
    QTest::qWait(60);
    fake.voice.isListening = true; // the microphone started again
    QTest::qWait(600);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(fake.voice.snapPaused);
    EXPECT_TRUE(fake.voice.nothingSaid);
    fake.voice.isListening = false;
    ASSERT_TRUE(ended.wait(2000));
    EXPECT_FALSE(fake.voice.snapPaused);
    EXPECT_FALSE(fake.voice.nothingSaid);
}

TEST(SummonSnap, NothingSaidPutsAwayWhatTheSnapShowed)
{
    // The cue always goes; the panel the snap opened goes too, unless the conversation holds
    // turns. A panel that was open before the snap stays.
    struct Case {
        bool greeting;
        bool panelOpenBefore;
        bool turns;
        bool panelAfter;
    } cases[] = {
        {false, false, false, false}, // the cue alone was shown
        {true, false, false, false},  // the greeting opened the panel
        {true, false, true, true},    // ...but the conversation has turns
        {true, true, false, true},    // the panel was open already
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.greeting << c.panelOpenBefore << c.turns);
        test::TempFolder folder;
        SettingsStore settings{folder.path(), QStringLiteral("summon")};
        settings.setValue(QStringLiteral("snap.greeting"), c.greeting);
        test::FakeSummon fake;
        fake.panel.visible = c.panelOpenBefore;
        fake.chat.turns = c.turns;
        SummonActions actions{fake.ports(), settings, fastTiming()};
        actions.snapHeard();
        if (c.greeting)
            fake.voice.afterSpeech();
        ASSERT_TRUE(fake.voice.nothingSaid);
        fake.voice.nothingSaid();
        EXPECT_FALSE(fake.voice.cueShown);
        EXPECT_EQ(fake.panel.visible, c.panelAfter);
    }
}

TEST(SummonGreeting, ChoosesByTheTimeSinceTheLastOne)
{
    struct Case {
        std::optional<std::chrono::seconds> since;
        int pick;
        QString text;
    } cases[] = {
        {std::nullopt, 0, "Hi Bo, I'm ready to take your request."},
        {1801s, 1, "Hi Bo, I'm ready to take your request."},
        {1800s, 0, "Yes, Bo?"},
        {600s, 1, "I'm listening."},
        {0s, 2, "Go ahead, Bo."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SummonActions::greeting(QStringLiteral("Bo"), c.since, c.pick), c.text);
}
