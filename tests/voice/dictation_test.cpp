// Dictation's turn logic over a microphone and a transcriber the test plays, a real chat on its
// doubles and a real speaker over the system voice's double. The clock is the test's: ticks are
// run by hand after stepping it.
#include "voice/dictation.h"

#include "voice/dictationsettings.h"

#include "agent/chattestsupport.h"
#include "dictationdoubles.h"
#include "platform/fakesystemvoice.h"
#include "shell/dictationsummon.h"
#include "support/wait.h"
#include "voice/speaker.h"
#include "voice/transcriber.h"

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;
using test::FakeAudioInput;

struct DictationTest : ::testing::Test, test::ChatFixture {
    std::shared_ptr<test::HeardWords> heard = std::make_shared<test::HeardWords>();
    TranscriberThread transcriber{std::make_unique<test::FakeTranscriber>(heard)};
    qint64 clock = 100'000;
    QStringList lines;
    QPointer<FakeAudioInput> input;
    int opened = 0;
    std::optional<QString> refuseNext;
    FakeSystemVoice voice;
    Speaker speaker{voice, QStringLiteral("en")};
    std::shared_ptr<test::ScriptedChatEngine> engine
        = std::make_shared<test::ScriptedChatEngine>(QList<test::ScriptStep>{EngineEvent::text(QStringLiteral("Done."))});
    std::unique_ptr<Chat> chatObject = chat(engine);
    std::unique_ptr<Dictation> dictation = makeDictation();

    std::unique_ptr<Dictation> makeDictation()
    {
        DictationPorts ports{settings, transcriber,
                             [this]() -> std::unique_ptr<AudioInput> {
                                 ++opened;
                                 auto made = std::make_unique<FakeAudioInput>();
                                 if (refuseNext)
                                     made->refuse = refuseNext;
                                 input = made.get();
                                 return made;
                             },
                             &speaker, [this](const QString &line) { lines << line; }, [this] { return clock; }, {}, {}};
        // Real-time ticks and checks never fire in these tests; the test runs them.
        return std::make_unique<Dictation>(std::move(ports),
                                           DictationTiming{.tick = 10h, .hearingCheck = 10h, .restartAfter = 1ms});
    }

    void listen(Dictation::Start how = {}) { dictation->start(chatObject.get(), how); }
    // The user says `words` (the transcriber recognizes them from this buffer), loudly.
    [[nodiscard]] bool say(const QString &words, float level = 0.5f)
    {
        heard->set(words);
        input->play(level);
        return test::waitUntil([&] { return dictation->words() == words; }, 5s);
    }
    void after(double seconds)
    {
        clock += qint64(seconds * 1000);
        dictation->watchTick(dictation->session());
    }
    [[nodiscard]] qsizetype requests() const { return engine->record->requests.size(); }
    [[nodiscard]] bool sent(qsizetype count) const
    {
        return test::waitUntil([&] { return requests() == count; }, 5s);
    }
};

TEST_F(DictationTest, SpokenWordsFillTheDraftAndAreSentAsASpokenRequestOnceTheyHaveSettled)
{
    listen();
    ASSERT_TRUE(dictation->listening());
    ASSERT_TRUE(say(QStringLiteral("find my big files")));
    EXPECT_EQ(chatObject->draft(), QStringLiteral("find my big files"));
    after(1.9); // four words settle after 2.0 s of quiet
    EXPECT_TRUE(dictation->listening());
    after(0.2);
    EXPECT_FALSE(dictation->listening());
    ASSERT_TRUE(sent(1));
    ASSERT_EQ(chatObject->turns().size(), 1);
    EXPECT_EQ(chatObject->turns().at(0)->prompt(), QStringLiteral("find my big files"));
    EXPECT_TRUE(chatObject->turns().at(0)->voice());
    EXPECT_TRUE(lines.contains(QStringLiteral("sent: find my big files")));
}

TEST_F(DictationTest, TheTurnEndsAfterTheSettleTimeOfItsWordsOrLongerInANoisyRoom)
{
    struct Case {
        QString words;
        bool noisy;  // sound above the room's level goes on
        double stillListening;
        double done;
    } cases[] = {
        {QStringLiteral("find my big files"), false, 1.9, 2.1},
        {QStringLiteral("send it to"), false, 2.9, 3.1},     // an open last word: 3.0 s
        {QStringLiteral("call mom"), false, 2.9, 3.1},       // two words: 3.0 s
        {QStringLiteral("find my big files"), true, 3.4, 3.6}, // unchanged for settle + 1.5 s
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.toStdString() + (c.noisy ? " (noisy)" : ""));
        chatObject->setDraft(QString());
        listen();
        ASSERT_TRUE(say(c.words));
        auto step = [&](double until) {
            // Ticks every 0.1 s up to `until` seconds after the words came.
            for (double t = 0.1; t <= until + 1e-9; t += 0.1) {
                if (c.noisy)
                    input->play(0.5f);
                after(0.1);
            }
        };
        step(c.stillListening);
        EXPECT_TRUE(dictation->listening());
        step(c.done - c.stillListening);
        EXPECT_FALSE(dictation->listening());
        ASSERT_TRUE(sent(qsizetype(&c - cases) + 1));
        ASSERT_TRUE(test::waitUntil([&] { return !chatObject->isRunning(); }, 5s));
    }
}

TEST_F(DictationTest, AHeldTurnNeverEndsBySilenceAndIsSentWhenReleased)
{
    listen({.held = true});
    ASSERT_TRUE(say(QStringLiteral("open my calendar")));
    after(30);
    after(30);
    EXPECT_TRUE(dictation->listening());
    dictation->release();
    ASSERT_TRUE(sent(1));
}

TEST_F(DictationTest, NothingSaidStopsAtItsLimitWithTheProblemOnlyForAPlainTurn)
{
    struct Case {
        Dictation::Start how;
        double limit;
        bool problem;
        QString line;
    } cases[] = {
        {{}, 12, true, QStringLiteral("problem: I didn't catch anything — click the mic and try again.")},
        {{.followUp = true}, 10, false, QStringLiteral("no reply — the conversation is over")},
        {{.woke = true}, 6, false, QStringLiteral("woken by a snap, nothing said — stopping quietly")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limit);
        dictation->dismissProblem();
        lines.clear();
        listen(c.how);
        input->play(0.01f); // quiet room noise, not digital silence
        ASSERT_TRUE(test::waitUntil([&] { return dictation->level() > 0; }, 2s));
        after(c.limit - 0.1);
        EXPECT_TRUE(dictation->listening());
        after(0.2);
        EXPECT_FALSE(dictation->listening());
        EXPECT_EQ(!dictation->problem().isEmpty(), c.problem);
        EXPECT_TRUE(lines.contains(c.line)) << lines.join(u'\n').toStdString();
    }
}

TEST_F(DictationTest, ASilentMicrophoneIsStartedAgainOnceAndKeepsTheHeldMark)
{
    listen({.held = true});
    const int first = dictation->session();
    after(2.1); // nothing but digital silence
    EXPECT_TRUE(lines.contains(QStringLiteral("silent microphone, restarting")));
    ASSERT_TRUE(test::waitUntil([&] { return dictation->listening(); }, 2s));
    EXPECT_GT(dictation->session(), first);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(dictation->held());
    after(2.1);
    after(2.1);
    EXPECT_TRUE(dictation->listening()); // never a second restart
    EXPECT_EQ(opened, 2);
}

TEST_F(DictationTest, ARequestSpokenWhileAnAnswerRunsIsSentWhenThatAnswerEnds)
{
    engine = std::make_shared<test::ScriptedChatEngine>(QList<test::ScriptStep>{test::HangStep{}});
    chatObject = chat(engine);
    chatObject->send(QStringLiteral("first"));
    ASSERT_TRUE(chatObject->isRunning());
    listen();
    ASSERT_TRUE(say(QStringLiteral("and what about tomorrow")));
    after(2.1);
    EXPECT_FALSE(dictation->listening());
    // However long the answer takes, the spoken request waits for it.
    EXPECT_FALSE(test::waitUntil([&] { return requests() > 1; }, 1500ms));
    EXPECT_EQ(chatObject->draft(), QStringLiteral("and what about tomorrow"));
    chatObject->cancelRun();
    ASSERT_TRUE(sent(2));
    EXPECT_EQ(engine->record->requests.at(1).prompt.contains(QStringLiteral("and what about tomorrow")), true);
}

TEST_F(DictationTest, HoldingTheHotKeyTalksIntoThePanelsChatUntilItComesUp)
{
    NoVoice rest;
    DictationSummon voice(*dictation, [this] { return chatObject.get(); }, rest);
    voice.startDictation(SummonVoice::DictationStart::Held);
    ASSERT_TRUE(voice.listening());
    ASSERT_TRUE(say(QStringLiteral("remind me to call")));
    EXPECT_EQ(voice.heardWords(), QStringLiteral("remind me to call"));
    after(30); // a held turn never ends by silence
    EXPECT_TRUE(voice.listening());
    voice.finishDictation(); // the key came up
    EXPECT_FALSE(voice.listening());
    ASSERT_TRUE(sent(1));
    EXPECT_EQ(chatObject->turns().at(0)->prompt(), QStringLiteral("remind me to call"));
}

TEST_F(DictationTest, TooFewLettersAreNotSent)
{
    struct Case {
        QString words;
        QString draftAfter;
    } cases[] = {
        {QStringLiteral("a"), QStringLiteral("a")}, // one letter stays in the composer
        {QStringLiteral("4 2"), QString()},          // no letter: the composer is emptied
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.toStdString());
        chatObject->setDraft(QString());
        listen();
        ASSERT_TRUE(say(c.words));
        dictation->release();
        ASSERT_TRUE(test::waitUntil([&] { return lines.last().startsWith(QStringLiteral("nothing to send")); }, 5s));
        EXPECT_EQ(chatObject->draft(), c.draftAfter);
    }
    EXPECT_EQ(requests(), 0);
}

TEST_F(DictationTest, AClosingPhraseEndsAReplyButIsSentAsAnOrdinaryRequest)
{
    struct Case {
        QString words;
        bool followUp;
        bool sent;
        bool anytime;
    } cases[] = {
        {QStringLiteral("thank you that's all"), true, false, true},
        {QStringLiteral("okay bye then"), true, false, false},
        {QStringLiteral("thank you that's all"), false, true, false},
    };
    qsizetype expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.toStdString() + (c.followUp ? " (reply)" : ""));
        voice.said.clear();
        listen({.followUp = c.followUp});
        ASSERT_TRUE(say(c.words));
        dictation->release();
        if (c.sent)
            ++expected;
        ASSERT_TRUE(test::waitUntil(
            [&] { return c.sent ? requests() == expected : chatObject->draft().isEmpty(); }, 5s));
        EXPECT_EQ(requests(), expected);
        auto saidAnytime = [&] {
            return std::any_of(voice.said.cbegin(), voice.said.cend(),
                               [](const FakeSystemVoice::Said &said) { return said.text == QStringLiteral("Anytime."); });
        };
        if (c.anytime)
            EXPECT_TRUE(test::waitUntil(saidAnytime, 5s));
        else
            EXPECT_FALSE(test::waitUntil(saidAnytime, 300ms));
        ASSERT_TRUE(test::waitUntil([&] { return !chatObject->isRunning(); }, 5s));
    }
}

TEST_F(DictationTest, TheAnswerToASpokenRequestIsReadAloudAndTheReplyListenedFor)
{
    listen();
    ASSERT_TRUE(say(QStringLiteral("what time is it")));
    dictation->release();
    ASSERT_TRUE(sent(1));
    // "Done." is read aloud once the answer has finished.
    ASSERT_TRUE(test::waitUntil([&] { return !voice.said.isEmpty(); }, 5s));
    EXPECT_EQ(voice.said.at(0).text, QStringLiteral("Done."));
    EXPECT_FALSE(dictation->listening());
    voice.finish();
    ASSERT_TRUE(test::waitUntil([&] { return dictation->listening(); }, 5s));
    EXPECT_TRUE(lines.contains(QStringLiteral("listening for a reply")));
    // A closing reply ends the conversation.
    ASSERT_TRUE(say(QStringLiteral("thanks")));
    dictation->release();
    ASSERT_TRUE(test::waitUntil([&] { return voice.said.size() == 2; }, 5s));
    EXPECT_EQ(voice.said.at(1).text, QStringLiteral("Anytime."));
    EXPECT_EQ(requests(), 1);
}

TEST_F(DictationTest, NoReplyIsListenedForWhenTheReadingWasStoppedOrFollowUpIsOff)
{
    struct Case {
        bool followUp;
        bool stopped;
    } cases[] = {{false, false}, {true, true}};
    qsizetype count = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.followUp);
        settings.setValue(QString::fromLatin1(kVoiceFollowUpKey), c.followUp);
        voice.said.clear();
        listen();
        ASSERT_TRUE(say(QStringLiteral("what time is it")));
        dictation->release();
        ASSERT_TRUE(sent(++count));
        ASSERT_TRUE(test::waitUntil([&] { return !voice.said.isEmpty(); }, 5s));
        if (c.stopped)
            speaker.stop();
        else
            voice.finish();
        EXPECT_FALSE(test::waitUntil([&] { return dictation->listening(); }, 600ms));
    }
    // "Never": nothing is read.
    settings.setValue(QString::fromLatin1(kSpeakWhenKey), QStringLiteral("never"));
    voice.said.clear();
    listen();
    ASSERT_TRUE(say(QStringLiteral("what time is it")));
    dictation->release();
    ASSERT_TRUE(sent(++count));
    EXPECT_FALSE(test::waitUntil([&] { return !voice.said.isEmpty(); }, 600ms));
}

TEST_F(DictationTest, WordsOfAnEarlierCaptureChangeNothing)
{
    listen();
    const int old = dictation->session();
    dictation->stop();
    chatObject->setDraft(QStringLiteral("typed"));
    listen();
    dictation->heardText(QStringLiteral("late words"), old);
    EXPECT_EQ(chatObject->draft(), QStringLiteral("typed"));
    // The new capture's words go after what was typed.
    ASSERT_TRUE(say(QStringLiteral("and more")));
    EXPECT_EQ(chatObject->draft(), QStringLiteral("typed and more"));
}

TEST_F(DictationTest, ProblemsAreShownWithTheirPageAndNothingListens)
{
    heard->loadError = QStringLiteral("the speech model isn't installed");
    listen();
    ASSERT_TRUE(test::waitUntil([&] { return !dictation->listening(); }, 5s));
    EXPECT_EQ(dictation->problem(), Dictation::speechModelProblem(QStringLiteral("the speech model isn't installed")));
    EXPECT_EQ(dictation->strip(), QStringLiteral("problem"));
    EXPECT_EQ(dictation->micHelp(), dictation->problem());
    EXPECT_TRUE(lines.contains(QStringLiteral("problem: ") + dictation->problem()));

    heard->loadError.clear();
    refuseNext = QStringLiteral("No microphone found. Pick an input in the sound settings.");
    listen();
    EXPECT_FALSE(dictation->listening());
    EXPECT_EQ(dictation->problem(), *refuseNext);
    EXPECT_EQ(dictation->settingsPane(), QStringLiteral("Sound"));
    dictation->dismissProblem();
    EXPECT_TRUE(dictation->problem().isEmpty());
    EXPECT_TRUE(dictation->settingsPane().isEmpty());
    EXPECT_EQ(dictation->micHelp(), QStringLiteral("Talk instead of typing"));
    EXPECT_EQ(dictation->strip(), QString());
}

TEST_F(DictationTest, NothingHeardForFourSecondsSaysSoButKeepsListening)
{
    listen();
    dictation->checkHearing(dictation->session());
    EXPECT_TRUE(dictation->listening());
    EXPECT_EQ(dictation->settingsPane(), QStringLiteral("Sound"));
    EXPECT_TRUE(dictation->problem().startsWith(QStringLiteral("Mivel can't hear anything.")));
}

TEST_F(DictationTest, ListeningStopsTheAssistantsOwnSpeechFirst)
{
    speaker.speak(QStringLiteral("Here is a long answer."));
    ASSERT_TRUE(test::waitUntil([&] { return voice.current.has_value(); }, 5s));
    EXPECT_EQ(dictation->strip(), QStringLiteral("speaking"));
    listen();
    EXPECT_FALSE(speaker.speaking());
    EXPECT_FALSE(voice.current.has_value());
    EXPECT_EQ(dictation->strip(), QStringLiteral("listening"));
}

TEST_F(DictationTest, VoiceTurnedOffOpensNoMicrophone)
{
    dictation->setVoiceEnabled(false);
    listen();
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(dictation->listening());
    dictation->setVoiceEnabled(true);
    listen();
    EXPECT_EQ(opened, 1);
}

TEST_F(DictationTest, TheRoomLevelFallsFastAndRisesSlowly)
{
    const float start = dictation->noiseFloor(); // 0.03
    dictation->hear(0.53f);
    EXPECT_NEAR(dictation->noiseFloor(), start + 0.005f * (0.53f - start), 1e-6);
    dictation->hear(0.0f);
    const float risen = start + 0.005f * (0.53f - start);
    EXPECT_NEAR(dictation->noiseFloor(), 0.8f * risen, 1e-6);
}

TEST_F(DictationTest, TheVoiceTabWritesOnlyWhatTheUserChanges)
{
    DictationSettings page(settings, *dictation);
    EXPECT_TRUE(page.voiceOn());
    EXPECT_TRUE(page.speakAnswers());
    EXPECT_TRUE(page.followUp());
    page.setSpeakAnswers(true); // already so: nothing is written
    EXPECT_FALSE(settings.contains(QString::fromLatin1(kSpeakWhenKey)));
    page.setSpeakAnswers(false);
    EXPECT_EQ(settings.stringValue(QString::fromLatin1(kSpeakWhenKey)), QStringLiteral("never"));
    page.setFollowUp(false);
    EXPECT_EQ(settings.object(QString::fromLatin1(kVoiceFollowUpKey)), QVariant(false));
    // Voice off stops a capture at once.
    listen();
    ASSERT_TRUE(dictation->listening());
    page.setVoiceOn(false);
    EXPECT_FALSE(dictation->listening());
    EXPECT_FALSE(dictation->voiceEnabled());
}

TEST(VoiceFlag, IsOnUnlessStoredOff)
{
    QTemporaryDir folder;
    SettingsStore settings(folder.path(), QStringLiteral("flags"));
    const char *key = kVoiceFollowUpKey;
    EXPECT_TRUE(voiceFlag(settings, key));
    struct Case {
        QVariant value;
        bool on;
    } cases[] = {
        {false, false}, {true, true}, {QStringLiteral("false"), false}, {QStringLiteral("0"), false},
        {QStringLiteral("yes"), true}, {3, true},
    };
    for (const Case &c : cases) {
        settings.setValue(QString::fromLatin1(key), c.value);
        EXPECT_EQ(voiceFlag(settings, key), c.on) << c.value.toString().toStdString();
    }
}

TEST(VoiceStrip, BarsFollowTheLevelInAFixedWave)
{
    EXPECT_DOUBLE_EQ(Dictation::barHeight(0, 0), 4);
    EXPECT_DOUBLE_EQ(Dictation::barHeight(0, 13), 4);
    EXPECT_DOUBLE_EQ(Dictation::barHeight(1, 0), 13);
    double tallest = 0;
    for (int i = 0; i < 14; ++i)
        tallest = std::max(tallest, Dictation::barHeight(1, i));
    EXPECT_GT(tallest, 21.7); // sin(0.9 × i) reaches 0.987 at most for i up to 13
    EXPECT_LE(tallest, 22);
}

} // namespace
} // namespace mivel
