// Dictation's turn logic over a microphone and a transcriber the test plays, a real chat on its
// doubles and a real speaker over the system voice's double. The clock is the test's: ticks are
// run by hand after stepping it.
#include "voice/dictation.h"

#include "voice/dictationsettings.h"

#include "agent/chattestsupport.h"
#include "dictationdoubles.h"
#include "platform/fakedesktopsound.h"
#include "platform/fakesystemvoice.h"
#include "shell/dictationsummon.h"
#include "support/wait.h"
#include "voice/speaker.h"
#include "voice/transcriber.h"

#include "support/finditem.h"
#include "ui/uikit.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;
using test::FakeAudioInput;

// The first request goes to `first`, every later one to `later`.
class FirstThenEngine final : public Engine
{
public:
    FirstThenEngine(std::shared_ptr<test::ScriptedChatEngine> first, std::shared_ptr<test::ScriptedChatEngine> later)
        : m_first(std::move(first))
        , m_later(std::move(later))
    {
    }
    QString id() const override { return QStringLiteral("scripted"); }
    QString name() const override { return QStringLiteral("Scripted"); }
    QList<EngineModel> models() const override { return {}; }
    bool readsWithoutTools() const override { return true; }
    QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> handle = nullptr) const override
    {
        return m_first->health(std::move(handle));
    }
    EngineStream stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const override
    {
        const bool firstOne = m_first->record->requests.isEmpty();
        return (firstOne ? m_first : m_later)->stream(std::move(request), std::move(handle));
    }

private:
    std::shared_ptr<test::ScriptedChatEngine> m_first;
    std::shared_ptr<test::ScriptedChatEngine> m_later;
};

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
    // Over the assistant's voice: the transcriber recognizes `words`, which may not show.
    [[nodiscard]] bool hear(const QString &words)
    {
        heard->set(words);
        input->play(0.5f);
        return test::waitUntil([&] { return dictation->transcript() == words; }, 5s);
    }
    // A spoken request whose answer is `answer`, being read aloud now.
    [[nodiscard]] bool answeredAloud(const QString &answer)
    {
        engine = std::make_shared<test::ScriptedChatEngine>(QList<test::ScriptStep>{EngineEvent::text(answer)});
        chatObject = chat(engine);
        listen();
        if (!say(QStringLiteral("what is the weather")))
            return false;
        dictation->release();
        return sent(1) && test::waitUntil([&] { return voice.current.has_value(); }, 5s);
    }
    [[nodiscard]] bool interrupted() const { return lines.filter(QStringLiteral("interrupted by")).size() > 0; }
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
    // Only a snap-woken turn calls the nothing-said hook (the summoning puts away what the snap
    // showed); any other start clears it.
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
        int quiet = 0;
        dictation->setOnNothingSaid([&quiet] { ++quiet; });
        listen(c.how);
        input->play(0.01f); // quiet room noise, not digital silence
        ASSERT_TRUE(test::waitUntil([&] { return dictation->level() > 0; }, 2s));
        after(c.limit - 0.1);
        EXPECT_TRUE(dictation->listening());
        after(0.2);
        EXPECT_FALSE(dictation->listening());
        EXPECT_EQ(!dictation->problem().isEmpty(), c.problem);
        EXPECT_TRUE(lines.contains(c.line)) << lines.join(u'\n').toStdString();
        EXPECT_EQ(quiet, c.how.woke ? 1 : 0);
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

TEST_F(DictationTest, TheSnapCueSoundsOnTheDesktopsSoundOnlyWhenThereIsOne)
{
    FakeDesktopSound sound;
    NoVoice quiet;
    NoVoice rest({}, {}, {}, &sound);
    DictationSummon silent(*dictation, [this] { return chatObject.get(); }, quiet);
    DictationSummon voice(*dictation, [this] { return chatObject.get(); }, rest);
    silent.playCueSound();
    EXPECT_TRUE(sound.played.isEmpty());
    voice.playCueSound();
    EXPECT_EQ(sound.played, QStringList{sounds::cue});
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
    settings.setValue(QString::fromLatin1(kVoiceTalkOverKey), false);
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
    settings.setValue(QString::fromLatin1(kVoiceTalkOverKey), false);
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

TEST_F(DictationTest, TheAnswerIsListenedOverAndOurOwnWordsHeardBackNeverStopIt)
{
    ASSERT_TRUE(answeredAloud(QStringLiteral("Let me stop the timer. The weather is sunny today.")));
    ASSERT_TRUE(dictation->listening());
    EXPECT_EQ(dictation->overVoice(), QStringLiteral("let me stop the timer. the weather is sunny today."));
    EXPECT_EQ(dictation->strip(), QStringLiteral("speaking"));
    // The microphone hears the assistant through the speakers, "stop" among its words.
    ASSERT_TRUE(hear(QStringLiteral("let me stop the timer the weather is sunny")));
    EXPECT_TRUE(speaker.speaking());
    EXPECT_TRUE(voice.current.has_value());
    EXPECT_FALSE(interrupted());
    EXPECT_EQ(chatObject->draft(), QString());
    after(30); // no time-out runs over the speech
    EXPECT_TRUE(dictation->listening());
    EXPECT_TRUE(dictation->overVoice().has_value());
    // A word the assistant isn't saying stops it; what follows is the user's request.
    ASSERT_TRUE(hear(QStringLiteral("let me stop the timer the weather is sunny wait what about tomorrow")));
    EXPECT_FALSE(speaker.speaking());
    EXPECT_FALSE(voice.current.has_value());
    EXPECT_TRUE(lines.contains(QStringLiteral("interrupted by \u201cwait\u201d")));
    EXPECT_FALSE(dictation->overVoice().has_value());
    EXPECT_EQ(chatObject->draft(), QStringLiteral("What about tomorrow"));
    after(2.1);
    ASSERT_TRUE(sent(2));
    EXPECT_EQ(chatObject->turns().at(1)->prompt(), QStringLiteral("What about tomorrow"));
    EXPECT_TRUE(chatObject->turns().at(1)->voice());
}

TEST_F(DictationTest, EachInterruptionWordStopsTheSpeechAndTheRestBecomesTheDraft)
{
    struct Case {
        QString heard;
        QString word;
        QString draft;
    } cases[] = {
        {QStringLiteral("the weather stop is it cold"), QStringLiteral("stop"), QStringLiteral("Is it cold")},
        {QStringLiteral("hold on what about rain"), QStringLiteral("hold on"), QStringLiteral("What about rain")},
        {QStringLiteral("sorry"), QStringLiteral("sorry"), QString()},
        {QStringLiteral("mivel open my calendar"), QStringLiteral("mivel"), QStringLiteral("Open my calendar")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.heard.toStdString());
        lines.clear();
        ASSERT_TRUE(answeredAloud(QStringLiteral("The weather is sunny and warm all week.")));
        ASSERT_TRUE(dictation->overVoice().has_value());
        ASSERT_TRUE(hear(c.heard));
        EXPECT_FALSE(speaker.speaking());
        EXPECT_TRUE(lines.contains(QStringLiteral("interrupted by \u201c") + c.word + QStringLiteral("\u201d")));
        EXPECT_EQ(chatObject->draft(), c.draft);
        EXPECT_EQ(dictation->cut(), dictation::Cut::atKeyword(c.word));
        dictation->stop();
    }
}

TEST_F(DictationTest, OnlyTheAssistantsOwnWordsAfterAnInterruptionAreNotSent)
{
    ASSERT_TRUE(answeredAloud(QStringLiteral("Today the weather is sunny and warm.")));
    ASSERT_TRUE(hear(QStringLiteral("wait the weather is sunny today")));
    ASSERT_TRUE(interrupted());
    EXPECT_EQ(chatObject->draft(), QStringLiteral("The weather is sunny today"));
    dictation->release();
    ASSERT_TRUE(test::waitUntil([&] { return chatObject->draft().isEmpty(); }, 5s));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("only Mivel's own words after the interruption (\u201cThe weather is sunny today\u201d), not sent")));
    EXPECT_FALSE(test::waitUntil([&] { return requests() > 1; }, 300ms));
}

TEST_F(DictationTest, TalkOverOffReadsTheAnswerWithoutListening)
{
    settings.setValue(QString::fromLatin1(kVoiceTalkOverKey), false);
    ASSERT_TRUE(answeredAloud(QStringLiteral("The weather is sunny.")));
    EXPECT_FALSE(test::waitUntil([&] { return dictation->listening(); }, 300ms));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dictation->strip(), QStringLiteral("speaking"));
    // The follow-up is a capture of its own, as before.
    voice.finish();
    ASSERT_TRUE(test::waitUntil([&] { return dictation->listening(); }, 5s));
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(dictation->overVoice().has_value());
    EXPECT_TRUE(dictation->followingUp());
}

TEST_F(DictationTest, ASpeechThatEndsOnItsOwnTurnsTheCaptureIntoTheReply)
{
    ASSERT_TRUE(answeredAloud(QStringLiteral("The weather is sunny.")));
    ASSERT_TRUE(hear(QStringLiteral("the weather is sunny"))); // the assistant heard back
    voice.finish();
    ASSERT_FALSE(speaker.speaking());
    after(0.2);
    EXPECT_TRUE(lines.contains(QStringLiteral("Mivel finished speaking")));
    EXPECT_TRUE(dictation->listening()); // the same capture
    EXPECT_FALSE(dictation->overVoice().has_value());
    EXPECT_TRUE(dictation->followingUp());
    // The reply after the chat's own pause doesn't start a second capture.
    EXPECT_FALSE(test::waitUntil([&] { return opened > 2; }, 600ms));
    // What was heard over the voice is left out of the reply.
    heard->set(QStringLiteral("the weather is sunny thanks"));
    input->play(0.5f);
    ASSERT_TRUE(test::waitUntil([&] { return dictation->words() == QStringLiteral("thanks"); }, 5s));
    EXPECT_EQ(chatObject->draft(), QStringLiteral("thanks"));
    dictation->release();
    ASSERT_TRUE(test::waitUntil(
        [&] { return voice.said.size() == 2 && voice.said.at(1).text == QStringLiteral("Anytime."); }, 5s));
    EXPECT_EQ(requests(), 1);
}

TEST_F(DictationTest, AStoppedSpeechOrFollowUpOffEndsTheCaptureOverIt)
{
    struct Case {
        bool stopped;
        bool followUp;
    } cases[] = {{true, true}, {false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stopped);
        settings.setValue(QString::fromLatin1(kVoiceFollowUpKey), c.followUp);
        ASSERT_TRUE(answeredAloud(QStringLiteral("The weather is sunny.")));
        ASSERT_TRUE(hear(QStringLiteral("the weather is")));
        if (c.stopped)
            dictation->stopSpeaking(); // the strip's Stop, or Escape
        else
            voice.finish();
        after(0.2);
        EXPECT_FALSE(dictation->listening());
        EXPECT_EQ(dictation->heardOverVoice(), QStringLiteral("the weather is"));
        EXPECT_TRUE(lines.contains(QStringLiteral("heard over the voice: \u2026the weather is")));
        EXPECT_FALSE(test::waitUntil([&] { return dictation->listening(); }, 600ms));
        EXPECT_EQ(chatObject->draft(), QString());
    }
}

TEST_F(DictationTest, TheMicrophoneButtonTakesTheCaptureOverTheVoiceOver)
{
    ASSERT_TRUE(answeredAloud(QStringLiteral("The weather is sunny.")));
    chatObject->setDraft(QStringLiteral("typed meanwhile"));
    ASSERT_TRUE(hear(QStringLiteral("the weather")));
    const int session = dictation->session();
    dictation->toggle(chatObject.get());
    EXPECT_TRUE(dictation->listening());
    EXPECT_EQ(dictation->session(), session); // the same capture
    EXPECT_FALSE(speaker.speaking());
    EXPECT_TRUE(lines.contains(QStringLiteral("taken over by the shortcut")));
    heard->set(QStringLiteral("the weather call mom"));
    input->play(0.5f);
    ASSERT_TRUE(test::waitUntil([&] { return dictation->words() == QStringLiteral("call mom"); }, 5s));
    EXPECT_EQ(chatObject->draft(), QStringLiteral("typed meanwhile call mom"));
}

TEST_F(DictationTest, AStartOverTheVoiceAfterTheSpeechEndedOrWhileListeningChangesNothing)
{
    listen({.over = QStringLiteral("Nothing is being said.")});
    EXPECT_FALSE(dictation->listening());
    EXPECT_EQ(opened, 0);
    listen();
    ASSERT_TRUE(say(QStringLiteral("open my")));
    speaker.speak(QStringLiteral("Something else."));
    listen({.over = QStringLiteral("Something else.")});
    EXPECT_FALSE(dictation->overVoice().has_value());
    EXPECT_EQ(dictation->words(), QStringLiteral("open my"));
    EXPECT_EQ(opened, 1);
}

TEST_F(DictationTest, ARequestSpokenOverTheVoiceWaitsForATurnAlreadyRunning)
{
    // The spoken request is answered at once; the next one runs until it is stopped.
    auto first = std::make_shared<test::ScriptedChatEngine>(
        QList<test::ScriptStep>{EngineEvent::text(QStringLiteral("The weather is sunny."))});
    auto later = std::make_shared<test::ScriptedChatEngine>(QList<test::ScriptStep>{test::HangStep{}});
    chatObject = chat(std::make_shared<FirstThenEngine>(first, later));
    listen();
    ASSERT_TRUE(say(QStringLiteral("what is the weather")));
    dictation->release();
    ASSERT_TRUE(test::waitUntil([&] { return voice.current.has_value() && dictation->overVoice(); }, 5s));
    // While the answer is read, another request is typed and is still being answered.
    chatObject->send(QStringLiteral("and the news"));
    ASSERT_TRUE(chatObject->isRunning());
    ASSERT_TRUE(speaker.speaking());
    ASSERT_TRUE(hear(QStringLiteral("stop what about tomorrow")));
    EXPECT_EQ(chatObject->draft(), QStringLiteral("What about tomorrow"));
    after(2.1);
    EXPECT_FALSE(dictation->listening());
    // However long that answer takes, the spoken request waits for it.
    EXPECT_FALSE(test::waitUntil([&] { return later->record->requests.size() > 1; }, 1000ms));
    EXPECT_EQ(chatObject->draft(), QStringLiteral("What about tomorrow"));
    chatObject->cancelRun();
    ASSERT_TRUE(test::waitUntil([&] { return later->record->requests.size() == 2; }, 5s));
    EXPECT_TRUE(later->record->requests.at(1).prompt.contains(QStringLiteral("What about tomorrow")));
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

// What stopped a speech (no voice, the voice failing part-way) shows in the strip in the user's
// words with the sound settings; the next speech heard clears it, and a dismiss takes it away.
TEST_F(DictationTest, WhatStoppedASpeechShowsInTheStrip)
{
    voice.missing = QStringLiteral("No voice to read with: install espeak-ng.");
    speaker.speak(QStringLiteral("Here is the answer."));
    EXPECT_FALSE(speaker.speaking());
    EXPECT_EQ(dictation->strip(), QStringLiteral("problem"));
    EXPECT_EQ(dictation->problem(), *voice.missing);
    EXPECT_EQ(dictation->settingsPane(), QStringLiteral("Sound"));

    voice.missing.reset();
    speaker.speak(QStringLiteral("Here it is again."));
    EXPECT_TRUE(dictation->problem().isEmpty()) << "the voice speaks again";
    ASSERT_TRUE(test::waitUntil([&] { return voice.current.has_value(); }, 5s));
    voice.fail(QStringLiteral("The voice stopped: the sound server went away."));
    EXPECT_EQ(dictation->problem(), QStringLiteral("The voice stopped: the sound server went away."));
    dictation->dismissProblem();
    EXPECT_EQ(dictation->strip(), QString());

    // A problem of the microphone stays when a later speech is heard.
    refuseNext = QStringLiteral("No microphone found. Pick an input in the sound settings.");
    listen();
    speaker.speak(QStringLiteral("Fine."));
    EXPECT_EQ(dictation->problem(), *refuseNext);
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
    EXPECT_TRUE(page.talkOver());
    page.setTalkOver(true);
    EXPECT_FALSE(settings.contains(QString::fromLatin1(kVoiceTalkOverKey)));
    page.setTalkOver(false);
    EXPECT_EQ(settings.object(QString::fromLatin1(kVoiceTalkOverKey)), QVariant(false));
    EXPECT_FALSE(page.talkOver());
    // Voice off stops a capture at once.
    listen();
    ASSERT_TRUE(dictation->listening());
    page.setVoiceOn(false);
    EXPECT_FALSE(dictation->listening());
    EXPECT_FALSE(dictation->voiceEnabled());
}

// The voice row and how a reading behaves show while anything is read aloud: answers, or the
// daily brief with "Read it aloud" on while answers are never read.
TEST_F(DictationTest, TheVoiceRowsShowWhileAnythingIsReadAloud)
{
    DictationSettings page(settings, *dictation);
    const struct {
        const char *when;
        std::optional<bool> brief;
        bool shown;
    } cases[] = {
        {"voice", std::nullopt, true}, {"always", false, true}, {"never", std::nullopt, false},
        {"never", false, false},       {"never", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.when) + (c.brief ? (*c.brief ? " brief aloud" : " brief quiet") : ""));
        settings.setValue(QString::fromLatin1(kSpeakWhenKey), QString::fromLatin1(c.when));
        QSignalSpy changed(&page, &DictationSettings::changed);
        if (c.brief)
            settings.setValue(QStringLiteral("pro.briefSpeak"), *c.brief);
        else
            settings.remove(QStringLiteral("pro.briefSpeak"));
        EXPECT_EQ(page.readsAloud(), c.shown);
        if (c.brief)
            EXPECT_GE(changed.count(), 1) << "the page hears the brief's switch";
    }
}

// The Voice tab itself: its voice row and the two reading switches follow what is read aloud as
// the settings change under the open page, "Never" with the brief read aloud among them.
TEST_F(DictationTest, TheVoiceTabsRowsShowWhileAnythingIsReadAloud)
{
    DictationSettings voice(settings, *dictation);
    QQmlEngine engine;
    prepareUiKit(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/mivel/voice/VoicePage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties({{"voice", QVariant::fromValue<QObject *>(&voice)}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    const struct {
        const char *when;
        std::optional<bool> brief;
        bool shown;
    } cases[] = {
        {"voice", std::nullopt, true}, {"never", std::nullopt, false}, {"never", true, true},
        {"never", false, false},       {"always", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.when) + (c.brief ? (*c.brief ? " brief aloud" : " brief quiet") : ""));
        settings.setValue(QString::fromLatin1(kSpeakWhenKey), QString::fromLatin1(c.when));
        if (c.brief)
            settings.setValue(QStringLiteral("pro.briefSpeak"), *c.brief);
        else
            settings.remove(QStringLiteral("pro.briefSpeak"));
        for (const char *name : {"voiceRow", "talkOverSwitch", "followUpSwitch"}) {
            QObject *row = test::findIn(page.get(), QLatin1String(name));
            ASSERT_NE(row, nullptr) << name;
            EXPECT_EQ(row->property("visible").toBool(), c.shown) << name;
        }
    }
    // The sample's button beside the voice picker.
    QObject *play = test::findIn(page.get(), QStringLiteral("playSample"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->property("text").toString(), QStringLiteral("Play"));
    QObject *symbol = test::findIn(play, QStringLiteral("playSymbol"));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->property("name").toString(), QStringLiteral("play.fill"));
    EXPECT_EQ(test::findIn(play, QStringLiteral("switch")), nullptr); // only its symbol and label
}

// The voice row's status line tells what the voice can do here: ready, listing failed with
// "Try again" that lists again, or no synthesizer at all with no retry.
TEST_F(DictationTest, TheVoiceStatusSaysWhatTheVoiceCanDoHere)
{
    DictationSettings voiceTab(settings, *dictation, VoiceTabPorts{&speaker, &voice, QStringLiteral("en"), {}, {}});
    ASSERT_TRUE(test::waitUntil([&] { return !voiceTab.voicesLoading(); }, 5s));
    QQmlEngine engine;
    prepareUiKit(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/mivel/voice/VoicePage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties({{"voice", QVariant::fromValue<QObject *>(&voiceTab)}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    QObject *status = test::findIn(page.get(), QStringLiteral("voiceStatus"));
    QObject *text = test::findIn(page.get(), QStringLiteral("voiceStatusText"));
    QObject *again = test::findIn(page.get(), QStringLiteral("voiceTryAgain"));
    ASSERT_TRUE(status && text && again);
    const auto shows = [&](const char *state, const QString &line, bool retry) {
        SCOPED_TRACE(state);
        EXPECT_EQ(status->property("state").toString(), QLatin1String(state));
        EXPECT_EQ(text->property("text").toString(), line);
        EXPECT_EQ(again->property("visible").toBool(), retry);
    };
    shows("ready", QStringLiteral("Speaks on this computer — nothing you hear is sent anywhere."), false);

    voice.listingError = QStringLiteral("The speech synthesizer couldn't list its voices.");
    voiceTab.loadVoices();
    ASSERT_TRUE(test::waitUntil([&] { return !voiceTab.voicesLoading(); }, 5s));
    shows("failed", QStringLiteral("Couldn't list the voices: The speech synthesizer couldn't list its voices."), true);
    voice.listingError.reset();
    voice.choices = {{QStringLiteral("gmw/en-US"), QStringLiteral("English (America)"), QString()}};
    QMetaObject::invokeMethod(again, "clicked");
    ASSERT_TRUE(test::waitUntil([&] { return !voiceTab.voicesLoading(); }, 5s));
    shows("ready", QStringLiteral("Speaks on this computer — nothing you hear is sent anywhere."), false);
    EXPECT_EQ(voiceTab.voiceTexts().size(), 2) << "Try again listed the voices again";

    voice.missing = QStringLiteral("Mivel can't read aloud: the espeak-ng speech synthesizer isn't installed.");
    voiceTab.loadVoices();
    shows("unsupported", *voice.missing, false);

    DictationSettings silent(settings, *dictation);
    EXPECT_EQ(silent.voiceMissing(), QStringLiteral("Mivel can't read aloud in this build."));

    // The snap switch explains itself on hover, with no second line.
    QObject *snap = test::findIn(page.get(), QStringLiteral("snapSwitch"));
    ASSERT_NE(snap, nullptr);
    EXPECT_TRUE(snap->property("detail").toString().isEmpty());
    EXPECT_TRUE(snap->property("help").toString().startsWith(QStringLiteral("Mivel listens for a double finger snap on this computer (nothing is recorded).")));
}

TEST_F(DictationTest, SpeakAnswersIsAThreeWayChoiceWrittenOnlyWhenChanged)
{
    DictationSettings page(settings, *dictation);
    EXPECT_EQ(DictationSettings::speakWhenTexts(),
              (QStringList{QStringLiteral("When I talk to Mivel"), QStringLiteral("Always"), QStringLiteral("Never")}));
    struct Stored {
        std::optional<QString> value;
        int shown;
    } stored[] = {{std::nullopt, 0}, {QStringLiteral("voice"), 0}, {QStringLiteral("always"), 1},
                  {QStringLiteral("never"), 2}, {QStringLiteral("loud"), 0}};
    for (const Stored &c : stored) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("(unset)")).toStdString());
        if (c.value)
            settings.setValue(QString::fromLatin1(kSpeakWhenKey), *c.value);
        else
            settings.remove(QString::fromLatin1(kSpeakWhenKey));
        EXPECT_EQ(page.speakWhenIndex(), c.shown);
    }
    settings.remove(QString::fromLatin1(kSpeakWhenKey));
    page.setSpeakWhenIndex(0); // already shown: nothing is written
    EXPECT_FALSE(settings.contains(QString::fromLatin1(kSpeakWhenKey)));
    const QString written[] = {QStringLiteral("voice"), QStringLiteral("always"), QStringLiteral("never")};
    for (int index : {1, 2, 0}) {
        page.setSpeakWhenIndex(index);
        EXPECT_EQ(settings.stringValue(QString::fromLatin1(kSpeakWhenKey)), written[index]);
    }
    page.setSpeakWhenIndex(7);
    EXPECT_EQ(settings.stringValue(QString::fromLatin1(kSpeakWhenKey)), QStringLiteral("voice"));
}

TEST_F(DictationTest, AlwaysReadsTheAnswersToTypedRequestsAndVoiceOrNeverDoNot)
{
    dictation->readAnswersOf(chatObject.get());
    struct Case {
        std::optional<QString> when;
        bool voiceOn;
        bool read;
    } cases[] = {
        {std::nullopt, true, false},
        {QStringLiteral("voice"), true, false},
        {QStringLiteral("never"), true, false},
        {QStringLiteral("always"), false, false},
        {QStringLiteral("always"), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when.value_or(QStringLiteral("(unset)")).toStdString() + (c.voiceOn ? "" : ", voice off"));
        voice.said.clear();
        if (c.when)
            settings.setValue(QString::fromLatin1(kSpeakWhenKey), *c.when);
        else
            settings.remove(QString::fromLatin1(kSpeakWhenKey));
        settings.setValue(QString::fromLatin1(kVoiceEnabledKey), c.voiceOn);
        const qsizetype before = requests();
        chatObject->send(QStringLiteral("what is on today"));
        ASSERT_TRUE(sent(before + 1));
        ASSERT_TRUE(test::waitUntil([&] { return !chatObject->isRunning(); }, 5s));
        if (c.read) {
            ASSERT_TRUE(test::waitUntil([&] { return !voice.said.isEmpty(); }, 5s));
            EXPECT_EQ(voice.said.last().text, QStringLiteral("Done."));
            EXPECT_FALSE(dictation->listening()) << "a typed request is never listened over";
            speaker.stop();
        } else {
            EXPECT_FALSE(test::waitUntil([&] { return !voice.said.isEmpty(); }, 300ms));
        }
    }
}

// An answer without text is still read aloud: what went wrong, when the turn ended in an error.
TEST_F(DictationTest, AnAnswerThatIsOnlyAnErrorIsReadAloud)
{
    engine = std::make_shared<test::ScriptedChatEngine>(
        QList<test::ScriptStep>{EngineFailure::failed(QStringLiteral("The server is busy."))});
    chatObject = chat(engine);
    dictation->readAnswersOf(chatObject.get());
    settings.setValue(QString::fromLatin1(kSpeakWhenKey), QStringLiteral("always"));
    settings.setValue(QString::fromLatin1(kVoiceEnabledKey), true);
    chatObject->send(QStringLiteral("what is on today"));
    ASSERT_TRUE(test::waitUntil([&] { return !chatObject->isRunning(); }, 5s));
    ASSERT_TRUE(test::waitUntil([&] { return !voice.said.isEmpty(); }, 5s));
    EXPECT_TRUE(voice.said.last().text.contains(QStringLiteral("The server is busy."))) << voice.said.last().text.toStdString();
}

TEST_F(DictationTest, ASpokenRequestWaitsItsSettleTimeInTheComposerBeforeItIsSent)
{
    listen();
    ASSERT_TRUE(say(QStringLiteral("find my big files")));
    dictation->release(); // the words only just showed: they stand for 2 s first
    // The hold begins once the last pass over the recording is in (slower on a busy machine).
    ASSERT_TRUE(test::waitUntil([&] { return !lines.filter(QStringLiteral("holding the words")).isEmpty(); }, 5s))
        << lines.join('\n').toStdString();
    EXPECT_FALSE(test::waitUntil([&] { return requests() > 0; }, 1500ms));
    EXPECT_EQ(chatObject->draft(), QStringLiteral("find my big files"));
    EXPECT_EQ(lines.filter(QStringLiteral("holding the words")).size(), 1) << lines.join('\n').toStdString();
    ASSERT_TRUE(sent(1));
    EXPECT_EQ(chatObject->turns().at(0)->prompt(), QStringLiteral("find my big files"));
}

TEST_F(DictationTest, TypingWhileTheWordsShowStopsTheSendAndLeavesTheDraftToTheUser)
{
    struct Case {
        const char *when;
        bool whileListening;
    } cases[] = {{"while listening", true}, {"while the words are held", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        chatObject->setDraft(QString());
        lines.clear();
        listen();
        ASSERT_TRUE(say(QStringLiteral("call the bank tomorrow")));
        if (c.whileListening) {
            chatObject->setDraft(QStringLiteral("call the bank on Monday"));
            after(0.2);
            EXPECT_FALSE(dictation->listening());
        } else {
            dictation->release();
            ASSERT_TRUE(test::waitUntil([&] { return !lines.filter(QStringLiteral("holding the words")).isEmpty(); }, 5s));
            chatObject->setDraft(QStringLiteral("call the bank on Monday"));
        }
        EXPECT_TRUE(test::waitUntil([&] { return !lines.filter(QStringLiteral("the draft was changed")).isEmpty(); }, 5s))
            << lines.join('\n').toStdString();
        EXPECT_FALSE(test::waitUntil([&] { return requests() > 0; }, 2500ms));
        EXPECT_EQ(chatObject->draft(), QStringLiteral("call the bank on Monday"));
        EXPECT_FALSE(chatObject->dictated()) << "sent by hand, it is a typed request";
    }
}

TEST_F(DictationTest, PlaySampleReadsTheSampleThroughTheSpeakerAndSaysWhyItFailed)
{
    DictationSettings page(settings, *dictation,
                           VoiceTabPorts{&speaker, &voice, QStringLiteral("en"), [] { return QStringLiteral(" Ada "); }, {}});
    page.playSample();
    ASSERT_TRUE(test::waitUntil([&] { return !voice.said.isEmpty(); }, 5s));
    EXPECT_TRUE(voice.said.first().text.startsWith(QStringLiteral("Good morning, Ada."))) << voice.said.first().text.toStdString();
    EXPECT_TRUE(page.samplePlaying());
    while (speaker.speaking() && voice.current) {
        voice.finish();
        ASSERT_TRUE(test::waitUntil([&] { return !speaker.speaking() || voice.current.has_value(); }, 5s));
    }
    EXPECT_FALSE(page.samplePlaying());
    EXPECT_TRUE(page.sampleProblem().isEmpty());

    page.playSample();
    ASSERT_TRUE(test::waitUntil([&] { return voice.current.has_value(); }, 5s));
    voice.fail(QStringLiteral("The sound output couldn't be opened."));
    EXPECT_FALSE(page.samplePlaying());
    EXPECT_EQ(page.sampleProblem(), QStringLiteral("Couldn't play the sample: The sound output couldn't be opened."));

    voice.missing = QStringLiteral("Mivel can't read aloud: the espeak-ng speech synthesizer isn't installed.");
    page.playSample();
    EXPECT_EQ(page.sampleProblem(), QStringLiteral("Couldn't play the sample: Mivel can't read aloud: the espeak-ng "
                                                   "speech synthesizer isn't installed."));
    EXPECT_EQ(DictationSettings::sampleText(QString()).left(22), QStringLiteral("Good morning. You slep"));
}

TEST_F(DictationTest, TheVoicePickerOffersTheSystemVoicesAndPlaysTheChoice)
{
    voice.choices = {{QStringLiteral("gmw/en-US"), QStringLiteral("English (America)"), QStringLiteral("Male")},
                     {QStringLiteral("gmw/en-GB-scotland"), QStringLiteral("English (Scotland)"), QString()}};
    DictationSettings page(settings, *dictation, VoiceTabPorts{&speaker, &voice, QStringLiteral("en"), {}, {}});
    ASSERT_TRUE(test::waitUntil([&] { return !page.voicesLoading(); }, 5s));
    EXPECT_EQ(page.voiceTexts(), (QStringList{QStringLiteral("Standard"), QStringLiteral("English (America) · Male"),
                                              QStringLiteral("English (Scotland)")}));
    EXPECT_EQ(page.voiceIndex(), 0);
    settings.setValue(QString::fromLatin1(kSpeakVoiceKey), QStringLiteral("gone/voice"));
    EXPECT_EQ(page.voiceIndex(), 0) << "a voice the synthesizer no longer has shows as Standard";
    page.chooseVoice(2);
    EXPECT_EQ(settings.stringValue(QString::fromLatin1(kSpeakVoiceKey)), QStringLiteral("gmw/en-GB-scotland"));
    EXPECT_EQ(page.voiceIndex(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return !voice.said.isEmpty(); }, 5s)) << "the choice is heard at once";
    page.chooseVoice(0);
    EXPECT_FALSE(settings.contains(QString::fromLatin1(kSpeakVoiceKey)));

    voice.listingError = QStringLiteral("The speech synthesizer couldn't list its voices.");
    page.loadVoices();
    ASSERT_TRUE(test::waitUntil([&] { return !page.voicesLoading(); }, 5s));
    EXPECT_EQ(page.voiceTexts(), QStringList{QStringLiteral("Standard")});
    EXPECT_EQ(page.voicesProblem(), QStringLiteral("Couldn't list the voices: The speech synthesizer couldn't list its voices."));
}

TEST_F(DictationTest, TheSnapSwitchesAreOffUntilTurnedOnAndStartTheListener)
{
    QList<bool> switched;
    DictationSettings page(settings, *dictation, VoiceTabPorts{{}, {}, {}, {}, [&](bool on) { switched << on; }});
    EXPECT_FALSE(page.snapOn());
    EXPECT_FALSE(page.snapGreeting());
    page.setSnapOn(false);
    EXPECT_FALSE(settings.contains(QString::fromLatin1(kSnapEnabledKey)));
    page.setSnapOn(true);
    page.setSnapGreeting(true);
    EXPECT_EQ(settings.object(QString::fromLatin1(kSnapEnabledKey)), QVariant(true));
    EXPECT_EQ(settings.object(QString::fromLatin1(kSnapGreetingKey)), QVariant(true));
    page.setSnapOn(false);
    EXPECT_EQ(switched, (QList<bool>{true, false}));
    EXPECT_TRUE(page.snapGreeting()) << "turning snapping off keeps the greeting's value";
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
