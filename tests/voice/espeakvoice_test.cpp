// The system voice against the real espeak-ng (Debian's package): the speaker's chunks become
// real sound whose length grows with the text, and a synthesizer that fails or is missing ends
// the speech with a reason, never as heard.
#include "platform/espeakvoice.h"
#include "platform/espeakvoicelist.h"
#include "platform/wavaudio.h"
#include "voice/speaker.h"

#include "support/fakeprograms.h"
#include "support/wait.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray wav(quint32 riffSize, quint16 tag, quint16 channels, quint32 rate, quint16 bits, quint32 dataSize,
               const QByteArray &samples, const QByteArray &extraChunk = {})
{
    QByteArray fmt = le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8)
                     + le16(quint16(channels * bits / 8)) + le16(bits);
    return "RIFF" + le32(riffSize) + "WAVE" + extraChunk + "fmt " + le32(16) + fmt + "data" + le32(dataSize) + samples;
}

TEST(WavAudio, ReadsSamplesAndToleratesSizesAPipeCouldNotKnow)
{
    const QByteArray samples(2205 * 2, '\x01');
    for (const quint32 stated : {quint32(samples.size()), 0xFFFFFFFFu, 0u, 0x7FFFFFFFu}) {
        const std::optional<WavAudio> audio = WavAudio::read(wav(0xFFFFFFFF, 1, 1, 22050, 16, stated, samples));
        ASSERT_TRUE(audio) << stated;
        EXPECT_EQ(audio->sampleRate, 22050);
        EXPECT_EQ(audio->samples.size(), samples.size());
        EXPECT_EQ(audio->durationMs(), 100);
    }
    // A half frame at the end is left out.
    const std::optional<WavAudio> odd = WavAudio::read(wav(0, 1, 1, 22050, 16, 0xFFFFFFFF, samples + "x"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->samples.size(), samples.size());
    // A chunk before "fmt " (odd length, padded) is skipped.
    const QByteArray list = "LIST" + le32(3) + QByteArray("abc\0", 4);
    EXPECT_TRUE(WavAudio::read(wav(0, 1, 1, 22050, 16, 4, QByteArray(4, '\0'), list)));
}

TEST(WavAudio, RefusesWhatIsNotPlainPcm)
{
    const QByteArray s(8, '\0');
    EXPECT_FALSE(WavAudio::read(QByteArray()));
    EXPECT_FALSE(WavAudio::read("RIFF\0\0\0\0WAVE"));
    EXPECT_FALSE(WavAudio::read(wav(0, 3, 1, 22050, 32, 8, s)));  // float
    EXPECT_FALSE(WavAudio::read(wav(0, 1, 6, 22050, 16, 8, s)));  // six channels
    EXPECT_FALSE(WavAudio::read(wav(0, 1, 1, 10, 16, 8, s)));     // no real rate
    EXPECT_FALSE(WavAudio::read(wav(0, 1, 0, 22050, 16, 8, s)));  // no channel
    // A chunk claiming more than there is.
    const QByteArray huge = "LIST" + le32(0x7FFFFFF0);
    EXPECT_FALSE(WavAudio::read(wav(0, 1, 1, 22050, 16, 8, s, huge)));
}

struct RealEspeak : ::testing::Test {
    void SetUp() override
    {
        // Debian's espeak-ng is a test dependency (scripts/debian-packages.txt): missing, it fails.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
            << "espeak-ng is not installed";
    }
    EspeakVoice voice{EspeakVoice::Output::Collect};
};

TEST_F(RealEspeak, EveryChunkOfAReplyBecomesSoundThatGrowsWithTheText)
{
    Speaker speaker(voice, QStringLiteral("en"));
    QSignalSpy ends(&speaker, &Speaker::speakerFinished);
    speaker.speak(QStringLiteral("Hello."));
    ASSERT_TRUE(test::waitUntil([&] { return ends.count() == 1; }, 20s));
    ASSERT_EQ(voice.collected().size(), 1);
    const qint64 shortMs = voice.collected()[0].durationMs();
    EXPECT_GT(voice.collected()[0].samples.size(), 0);
    EXPECT_GT(shortMs, 100);

    speaker.speak(QStringLiteral("Hello. This is a much longer answer that goes on for quite a few words, "
                                 "so that its sound lasts clearly longer than a single greeting does."));
    ASSERT_TRUE(test::waitUntil([&] { return ends.count() == 2; }, 20s));
    ASSERT_EQ(voice.collected().size(), 2);
    EXPECT_GT(voice.collected()[1].durationMs(), shortMs * 3);
    EXPECT_TRUE(speaker.endedOnItsOwn());
}

TEST_F(RealEspeak, ALongReplyIsSynthesizedInSeveralChunks)
{
    Speaker speaker(voice, QStringLiteral("en"));
    QSignalSpy ends(&speaker, &Speaker::speakerFinished);
    QString reply;
    for (int i = 0; i < 12; ++i)
        reply += QStringLiteral("Here is another full sentence of the answer, read in its turn. ");
    speaker.speak(reply);
    ASSERT_TRUE(test::waitUntil([&] { return ends.count() == 1; }, 60s));
    EXPECT_GE(voice.collected().size(), 3);
    for (const WavAudio &audio : voice.collected())
        EXPECT_GT(audio.durationMs(), 1000);
}

TEST_F(RealEspeak, EachLanguageHasItsVoice)
{
    for (const char *language : {"en", "de", "es", "fr", "zh"}) {
        QSignalSpy spoken(&voice, &SystemVoice::spoken);
        QSignalSpy failed(&voice, &SystemVoice::failed);
        voice.say(7, QStringLiteral("42"), QString::fromLatin1(language));
        ASSERT_TRUE(test::waitUntil([&] { return spoken.count() + failed.count() > 0; }, 20s)) << language;
        EXPECT_EQ(spoken.count(), 1) << language;
    }
    EXPECT_EQ(EspeakVoice::voiceFor(QStringLiteral("zh")), QStringLiteral("cmn"));
}

TEST_F(RealEspeak, TextThatLooksLikeAnOptionIsSpokenNotObeyed)
{
    QSignalSpy spoken(&voice, &SystemVoice::spoken);
    voice.say(1, QStringLiteral("--help -w /tmp/x"), QStringLiteral("en"));
    ASSERT_TRUE(test::waitUntil([&] { return spoken.count() == 1; }, 20s));
    EXPECT_GT(voice.collected().last().durationMs(), 500);
}

TEST_F(RealEspeak, StopKillsTheSynthesisAndNothingIsAnswered)
{
    QSignalSpy spoken(&voice, &SystemVoice::spoken);
    QSignalSpy failed(&voice, &SystemVoice::failed);
    voice.say(1, QStringLiteral("A sentence that will never be heard. ").repeated(40), QStringLiteral("en"));
    voice.stop();
    QTest::qWait(1500);
    EXPECT_EQ(spoken.count() + failed.count(), 0);
    EXPECT_TRUE(voice.collected().isEmpty());
}

// The voices espeak-ng lists for a language, each of which it really speaks with: the sound of
// two voices differs, and an MBROLA voice without its database isn't offered.
TEST_F(RealEspeak, TheVoicesItListsAreOnesItSpeaksWith)
{
    std::optional<std::expected<QList<SystemVoice::Choice>, QString>> listed;
    auto listing = [](EspeakVoice &voice, std::optional<std::expected<QList<SystemVoice::Choice>, QString>> &into)
        -> QCoro::Task<void> {
        QCoro::Task<std::expected<QList<SystemVoice::Choice>, QString>> asking = voice.voices(QStringLiteral("en"));
        into = co_await std::move(asking);
    };
    listing(voice, listed);
    ASSERT_TRUE(test::waitUntil([&] { return listed.has_value(); }, 20s));
    ASSERT_TRUE(listed->has_value()) << listed->error().toStdString();
    const QList<SystemVoice::Choice> &voices = **listed;
    ASSERT_GE(voices.size(), 2);
    const auto america = std::find_if(voices.cbegin(), voices.cend(),
                                      [](const SystemVoice::Choice &c) { return c.id == QLatin1String("gmw/en-US"); });
    ASSERT_NE(america, voices.cend());
    EXPECT_EQ(america->name, QStringLiteral("English (America)"));
    EXPECT_EQ(america->detail, QStringLiteral("Male"));
    if (!QFileInfo::exists(QStringLiteral("/usr/share/mbrola"))) {
        for (const SystemVoice::Choice &c : voices)
            EXPECT_FALSE(c.id.startsWith(QLatin1String("mb/"))) << c.id.toStdString();
    }

    QList<QByteArray> sounds;
    for (const SystemVoice::Choice &c : voices) {
        SCOPED_TRACE(c.id.toStdString());
        voice.setVoice(c.id);
        QSignalSpy spoken(&voice, &SystemVoice::spoken);
        QSignalSpy failed(&voice, &SystemVoice::failed);
        voice.say(quint64(sounds.size() + 1), QStringLiteral("Good morning."), QStringLiteral("en"));
        ASSERT_TRUE(test::waitUntil([&] { return spoken.count() + failed.count() > 0; }, 20s));
        ASSERT_EQ(failed.count(), 0) << failed.at(0).at(1).toString().toStdString();
        sounds << voice.collected().last().samples;
    }
    EXPECT_NE(sounds.at(0), sounds.at(1)) << "two voices sound alike";
}

// A chosen voice espeak-ng can't speak with (removed since, an MBROLA voice without its
// database) leaves the chunk to the language's own voice, as the picker then shows it.
TEST_F(RealEspeak, AVoiceItCantSpeakWithLeavesTheChunkToTheLanguagesOwn)
{
    const QString text = QStringLiteral("Good morning.");
    QSignalSpy spoken(&voice, &SystemVoice::spoken);
    QSignalSpy failed(&voice, &SystemVoice::failed);
    voice.say(1, text, QStringLiteral("en"));
    ASSERT_TRUE(test::waitUntil([&] { return spoken.count() == 1; }, 20s));
    const QByteArray standard = voice.collected().last().samples;
    for (const char *chosen : {"gone/voice", "mb/mb-xx9", "--help"}) {
        SCOPED_TRACE(chosen);
        voice.setVoice(QString::fromLatin1(chosen));
        const qsizetype before = spoken.count();
        voice.say(2, text, QStringLiteral("en"));
        ASSERT_TRUE(test::waitUntil([&] { return spoken.count() + failed.count() > before; }, 20s));
        ASSERT_EQ(failed.count(), 0) << failed.at(0).at(1).toString().toStdString();
        EXPECT_EQ(voice.collected().last().samples, standard);
    }
}

TEST(EspeakVoiceFailures, TheLanguagesOwnVoiceIsTriedOnceAndAFailureStillEndsTheSpeech)
{
    test::FakePrograms programs;
    const QString calls = programs.folder() + QStringLiteral("/calls");
    const QString broken = programs.add(QStringLiteral("picky-espeak"),
                                        QStringLiteral("cat >/dev/null; echo \"$2\" >>'%1'; exit 2\n").arg(calls).toUtf8());
    EspeakVoice voice(EspeakVoice::Output::Collect, broken);
    voice.setVoice(QStringLiteral("gmw/en-GB-scotland"));
    Speaker speaker(voice, QStringLiteral("en"));
    speaker.speak(QStringLiteral("Nobody hears this."));
    ASSERT_TRUE(test::waitUntil([&] { return !speaker.speaking(); }, 20s));
    EXPECT_EQ(speaker.problem(), QStringLiteral("The speech synthesizer stopped with an error."));
    speaker.speak(QStringLiteral("Nor this."));
    ASSERT_TRUE(test::waitUntil([&] { return !speaker.speaking(); }, 20s));
    QFile file(calls);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refused voice isn't asked again until another is chosen.
    EXPECT_EQ(file.readAll(), QByteArray("gmw/en-GB-scotland\nen\nen\n"));
}

TEST(EspeakVoiceList, ReadsVoicesAndLeavesOutVariantsAndMissingMbrola)
{
    const QByteArray listing = "Pty Language       Age/Gender VoiceName          File                 Other Languages\n"
                               " 2  en-gb           --/M      English_(Great_Britain) gmw/en               (en 2)\n"
                               " 5  en-us           --/F      us-mbrola-1        mb/mb-us1            (en 8)\n"
                               " 5  en-us           --/M      us-mbrola-3        mb/mb-us3            (en 8)\n"
                               " 5  variant         --/M      Storm              !v/Storm             (en-us 5)\n"
                               " 9  en              --/F      en-german-1        mb/mb-de1-en         \n"
                               "garbage\n"
                               " x  en              --/M      broken             gmw/x\n"
                               " 5  en-029          --/M      English_(Caribbean) gmw/en-029           (en 10)\n";
    const QList<SystemVoice::Choice> voices
        = parseEspeakVoices(listing, [](const QString &file) { return file == QLatin1String("mb/mb-us1"); });
    const QList<SystemVoice::Choice> expected{
        {QStringLiteral("gmw/en"), QStringLiteral("English (Great Britain)"), QStringLiteral("Male")},
        {QStringLiteral("mb/mb-us1"), QStringLiteral("us-mbrola-1"), QStringLiteral("Female")},
        {QStringLiteral("gmw/en-029"), QStringLiteral("English (Caribbean)"), QStringLiteral("Male")},
    };
    EXPECT_EQ(voices, expected);
    EXPECT_TRUE(parseEspeakVoices({}, {}).isEmpty());
}

TEST(EspeakVoiceFailures, ASynthesizerThatFailsOrIsMissingEndsTheSpeechWithAReason)
{
    test::FakePrograms programs;
    const QString broken = programs.add(QStringLiteral("broken-espeak"), "cat >/dev/null; exit 2\n");
    const QString silent = programs.add(QStringLiteral("silent-espeak"), "cat >/dev/null; printf 'not a wave'\n");
    struct Row {
        QString program;
        EspeakVoice::Output output;
        QString problem;
    };
    const QList<Row> rows{
        {broken, EspeakVoice::Output::Collect, QStringLiteral("The speech synthesizer stopped with an error.")},
        {silent, EspeakVoice::Output::Collect, QStringLiteral("The speech synthesizer gave no sound.")},
        {QStringLiteral("no-such-espeak-here"), EspeakVoice::Output::Collect,
         QStringLiteral("Mivel can't read aloud: the espeak-ng speech synthesizer isn't installed.")},
    };
    for (const Row &row : rows) {
        EspeakVoice voice(row.output, row.program);
        Speaker speaker(voice, QStringLiteral("en"));
        QSignalSpy ends(&speaker, &Speaker::speakerFinished);
        int runs = 0;
        speaker.speak(QStringLiteral("Nobody hears this."), false, [&] { ++runs; });
        ASSERT_TRUE(test::waitUntil([&] { return !speaker.speaking(); }, 20s)) << row.program.toStdString();
        EXPECT_EQ(speaker.problem(), row.problem) << row.program.toStdString();
        EXPECT_FALSE(speaker.endedOnItsOwn());
        EXPECT_EQ(ends.count(), 0);
        EXPECT_EQ(runs, 1);
    }
}

} // namespace
} // namespace mivel
