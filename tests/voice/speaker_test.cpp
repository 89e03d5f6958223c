// The speaker over the system voice's double: one speech at a time, each completion once, the
// end told only when speech was heard to its end, and nothing late from an earlier speech.
#include "voice/speaker.h"

#include "platform/fakesystemvoice.h"
#include "voice/speakabletext.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;

struct SpeakerTest : ::testing::Test {
    FakeSystemVoice voice;
    Speaker speaker{voice, QStringLiteral("en")};
    QSignalSpy ends{&speaker, &Speaker::speakerFinished};

    // Waits until the voice is saying a chunk (its spoken form is made on a worker).
    [[nodiscard]] bool saying() { return test::waitUntil([&] { return voice.current.has_value(); }, 5s); }
};

TEST_F(SpeakerTest, AReplyThatCleansToNothingRunsItsCompletionAndLeavesSpeakingAlone)
{
    int runs = 0;
    speaker.speak(QStringLiteral("```\ncode only\n```"), false, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(speaker.speaking());
    // While speaking, an empty reply doesn't stop the speech.
    speaker.speak(QStringLiteral("Hello there."));
    ASSERT_TRUE(saying());
    speaker.speak(QStringLiteral("   "), false, [&] { ++runs; });
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(speaker.speaking());
    EXPECT_EQ(voice.stops, 1); // only the stop at the start of the first speech
}

TEST_F(SpeakerTest, ASpeechHeardToItsEndIsToldOnceAndRunsItsCompletion)
{
    int runs = 0;
    speaker.speak(QStringLiteral("I have 3 cats."), false, [&] { ++runs; });
    EXPECT_TRUE(speaker.speaking());
    ASSERT_TRUE(saying());
    // The voice gets the spoken form, in the speaker's language.
    ASSERT_EQ(voice.said.size(), 1);
    EXPECT_EQ(voice.said[0].text, QStringLiteral("I have three cats."));
    EXPECT_EQ(voice.said[0].language, QStringLiteral("en"));
    voice.finish();
    EXPECT_FALSE(speaker.speaking());
    EXPECT_TRUE(speaker.endedOnItsOwn());
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(runs, 1);
    // The completion was taken: a later stop doesn't run it again.
    speaker.stop();
    EXPECT_EQ(runs, 1);
}

TEST_F(SpeakerTest, ALongReplyIsSaidChunkByChunkAndEndsOnce)
{
    QString reply;
    for (int i = 0; i < 30; ++i)
        reply += QStringLiteral("This is sentence %1 of a long answer. ").arg(i + 1);
    speaker.speak(reply);
    int chunks = 0;
    while (speaker.speaking()) {
        ASSERT_TRUE(saying());
        EXPECT_LE(voice.said.last().text.size(), kSpeechChunkLimit * 2); // numbers said as words grow
        ++chunks;
        voice.finish();
        EXPECT_EQ(ends.count(), speaker.speaking() ? 0 : 1);
    }
    EXPECT_GT(chunks, 3);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_TRUE(speaker.endedOnItsOwn());
}

TEST_F(SpeakerTest, ASecondSpeakRunsTheFirstCompletionAtOnceAndOnlyTheSecondAtTheEnd)
{
    QStringList ran;
    speaker.speak(QStringLiteral("First reply."), false, [&] { ran << QStringLiteral("first"); });
    ASSERT_TRUE(saying());
    speaker.speak(QStringLiteral("Second reply."), false, [&] { ran << QStringLiteral("second"); });
    EXPECT_EQ(ran, QStringList{QStringLiteral("first")});
    EXPECT_TRUE(speaker.speaking());
    ASSERT_TRUE(test::waitUntil([&] { return voice.said.size() == 2 && voice.current; }, 5s));
    EXPECT_EQ(voice.said.last().text, QStringLiteral("Second reply."));
    voice.finish();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(ends.count(), 1);
}

TEST_F(SpeakerTest, StopSilencesTheVoiceAndRunsTheCompletionWithoutAnEnd)
{
    int runs = 0;
    speaker.speak(QStringLiteral("One. Two. Three."), false, [&] { ++runs; });
    ASSERT_TRUE(saying());
    const quint64 stopped = *voice.current;
    speaker.stop();
    EXPECT_FALSE(voice.current.has_value());
    EXPECT_FALSE(speaker.speaking());
    EXPECT_FALSE(speaker.endedOnItsOwn());
    EXPECT_EQ(runs, 1);
    // A late answer for the stopped chunk changes nothing.
    emit voice.spoken(stopped);
    EXPECT_EQ(ends.count(), 0);
    EXPECT_FALSE(speaker.endedOnItsOwn());
}

TEST_F(SpeakerTest, StopWhileIdleStillRunsNothingTwiceAndLeavesEndedOnItsOwnFalse)
{
    speaker.stop();
    EXPECT_FALSE(speaker.endedOnItsOwn());
    speaker.speak(QStringLiteral("Short."));
    ASSERT_TRUE(saying());
    voice.finish();
    EXPECT_TRUE(speaker.endedOnItsOwn());
    speaker.stop();
    EXPECT_FALSE(speaker.endedOnItsOwn());
}

TEST_F(SpeakerTest, StopWhileAChunkIsBeingPreparedSaysNothingLater)
{
    speaker.speak(QStringLiteral("Prepared on a worker."));
    // Stopped before the worker's spoken form comes back.
    speaker.stop();
    EXPECT_FALSE(speaker.pending());
    QTest::qWait(200);
    EXPECT_TRUE(voice.said.isEmpty());
    EXPECT_FALSE(speaker.speaking());
}

TEST_F(SpeakerTest, AVoiceThatCantBeUsedEndsAsAFailureNotAsHeard)
{
    voice.missing = QStringLiteral("Mivel can't read aloud: the espeak-ng speech synthesizer isn't installed.");
    int runs = 0;
    speaker.speak(QStringLiteral("Nobody will hear this."), false, [&] { ++runs; });
    EXPECT_FALSE(speaker.speaking());
    EXPECT_FALSE(speaker.endedOnItsOwn());
    EXPECT_EQ(ends.count(), 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(speaker.problem(), *voice.missing);
    EXPECT_TRUE(voice.said.isEmpty());
}

TEST_F(SpeakerTest, AVoiceFailingPartWayStopsTheRestAndSaysWhy)
{
    speaker.speak(QStringLiteral("First part is long enough. ").repeated(20));
    ASSERT_TRUE(saying());
    voice.finish();
    ASSERT_TRUE(saying());
    const qsizetype saidBefore = voice.said.size();
    voice.fail(QStringLiteral("No sound output is available to read aloud."));
    EXPECT_FALSE(speaker.speaking());
    EXPECT_FALSE(speaker.endedOnItsOwn());
    EXPECT_EQ(ends.count(), 0);
    EXPECT_EQ(speaker.problem(), QStringLiteral("No sound output is available to read aloud."));
    QTest::qWait(200);
    EXPECT_EQ(voice.said.size(), saidBefore);
    // The next speech starts without the old problem.
    speaker.speak(QStringLiteral("Again."));
    EXPECT_TRUE(speaker.problem().isEmpty());
}

TEST_F(SpeakerTest, SpeakingChangesAreAnnouncedOnlyWhenTheValueChanges)
{
    QSignalSpy speakingChanges(&speaker, &Speaker::speakingChanged);
    speaker.stop();
    speaker.stop();
    EXPECT_EQ(speakingChanges.count(), 0);
    speaker.speak(QStringLiteral("One."));
    speaker.speak(QStringLiteral("Two."));
    // true, false (the stop inside the second speak), true.
    EXPECT_EQ(speakingChanges.count(), 3);
}

} // namespace
} // namespace mivel
