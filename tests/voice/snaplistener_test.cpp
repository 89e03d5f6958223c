// The finger-snap listener over recorded sounds made by sox and espeak-ng: a double snap is heard
// once, at the second snap, at any sample rate, over room noise and however the sound server cuts
// the stream; single snaps, snaps too far apart, claps and speech are not. The listener starts
// only when snapping and voice are on, keeps quiet while silenced or paused, and logs why the
// microphone could not be opened.
#include "voice/snaplistener.h"

#include "app/settingsstore.h"
#include "platform/fakesoundinput.h"
#include "platform/qtsoundinput.h"
#include "platform/wavaudio.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QAudioFormat>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace mivel {
namespace {

// Runs a program of the sound tools, failing the test when it doesn't succeed.
void run(const QString &program, QStringList arguments)
{
    if (program == QLatin1String("sox"))
        arguments.prepend(QStringLiteral("-R")); // the same noise on every run
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAll().toStdString();
}

std::vector<float> samplesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<WavAudio> wav = WavAudio::read(file.readAll());
    if (!wav || wav->bitsPerSample != 16 || wav->channels != 1)
        return {};
    std::vector<float> out(static_cast<std::size_t>(wav->frames()));
    const auto *data = reinterpret_cast<const uchar *>(wav->samples.constData());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(qFromLittleEndian<qint16>(data + 2 * i)) / 32768.0f;
    return out;
}

// A sound placed at a moment of a scene.
struct Placed {
    QString sound; // "snap", "clap", "hiss", "vowel" or "speech"
    double at;
};

// Scenes recorded the way a microphone in a quiet room would hear them: sox makes a finger snap
// (a 50 ms burst high in the spectrum, gone within tens of milliseconds), a hand clap (lower,
// ringing four times as long), a hiss, a vowel and the room (pink noise); espeak-ng speaks a
// sentence full of "t", "k" and "p" sounds.
class Sounds
{
public:
    explicit Sounds(int rate)
        : m_rate(QString::number(rate))
    {
        const QStringList format = {QStringLiteral("-r"), m_rate, QStringLiteral("-c"), QStringLiteral("1"),
                                    QStringLiteral("-b"), QStringLiteral("16")};
        run(QStringLiteral("sox"), QStringList{QStringLiteral("-n")} + format
                                       + QStringList{path(QStringLiteral("snap")), QStringLiteral("synth"), QStringLiteral("0.05"),
                                                     QStringLiteral("whitenoise"), QStringLiteral("sinc"),
                                                     QStringLiteral("2200-6500"), QStringLiteral("fade"), QStringLiteral("l"),
                                                     QStringLiteral("0.0005"), QStringLiteral("0.05"), QStringLiteral("0.045"),
                                                     QStringLiteral("gain"), QStringLiteral("-3")});
        run(QStringLiteral("sox"), QStringList{QStringLiteral("-n")} + format
                                       + QStringList{path(QStringLiteral("clap")), QStringLiteral("synth"), QStringLiteral("0.2"),
                                                     QStringLiteral("pinknoise"), QStringLiteral("sinc"), QStringLiteral("400-1600"),
                                                     QStringLiteral("fade"), QStringLiteral("l"), QStringLiteral("0.002"),
                                                     QStringLiteral("0.2"), QStringLiteral("0.17"), QStringLiteral("gain"),
                                                     QStringLiteral("-3")});
        // A held vowel fading in (no sharp start), and a hiss: as sharp and high as a snap, but
        // it goes on.
        run(QStringLiteral("sox"), QStringList{QStringLiteral("-n")} + format
                                       + QStringList{path(QStringLiteral("vowel")), QStringLiteral("synth"), QStringLiteral("0.3"),
                                                     QStringLiteral("sine"), QStringLiteral("220"), QStringLiteral("fade"),
                                                     QStringLiteral("t"), QStringLiteral("0.28"), QStringLiteral("0.3"),
                                                     QStringLiteral("0"), QStringLiteral("gain"), QStringLiteral("-28")});
        run(QStringLiteral("sox"), QStringList{QStringLiteral("-n")} + format
                                       + QStringList{path(QStringLiteral("hiss")), QStringLiteral("synth"), QStringLiteral("0.12"),
                                                     QStringLiteral("whitenoise"), QStringLiteral("sinc"),
                                                     QStringLiteral("2200-6500"), QStringLiteral("fade"), QStringLiteral("l"),
                                                     QStringLiteral("0.0005"), QStringLiteral("0.12"), QStringLiteral("0.02"),
                                                     QStringLiteral("gain"), QStringLiteral("-3")});
        const QString spoken = m_folder.file(QStringLiteral("spoken.wav"));
        run(QStringLiteral("espeak-ng"),
            {QStringLiteral("-w"), spoken,
             QStringLiteral("Take the kit to the park, pick up the cat, stop it, check the tape, tick tock.")});
        run(QStringLiteral("sox"), QStringList{spoken} + format + QStringList{path(QStringLiteral("speech"))});
    }

    // The scene's samples: the room at `roomDb` for `seconds` with the sounds placed in it.
    std::vector<float> scene(double seconds, const QList<Placed> &sounds, double roomDb = -55) const
    {
        const QString room = m_folder.file(QStringLiteral("room-%1.wav").arg(++m_scenes));
        run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), m_rate, QStringLiteral("-c"),
                                    QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), room,
                                    QStringLiteral("synth"), QString::number(seconds), QStringLiteral("pinknoise"),
                                    QStringLiteral("gain"), QString::number(roomDb)});
        if (sounds.isEmpty())
            return samplesOf(room);
        // Each input at its own level (-m alone would divide them by their number).
        QStringList mix = {QStringLiteral("-m"), QStringLiteral("-v1"), room};
        for (const Placed &placed : sounds) {
            const QString padded = m_folder.file(QStringLiteral("placed-%1.wav").arg(++m_scenes));
            run(QStringLiteral("sox"), {path(placed.sound), padded, QStringLiteral("pad"), QString::number(placed.at)});
            mix += {QStringLiteral("-v1"), padded};
        }
        const QString out = m_folder.file(QStringLiteral("scene-%1.wav").arg(++m_scenes));
        mix += {out, QStringLiteral("trim"), QStringLiteral("0"), QString::number(seconds)};
        run(QStringLiteral("sox"), mix);
        return samplesOf(out);
    }

private:
    QString path(const QString &sound) const { return m_folder.file(sound + QStringLiteral(".wav")); }

    test::TempFolder m_folder;
    QString m_rate;
    mutable int m_scenes = 0;
};

std::vector<double> detect(int rate, const std::vector<float> &samples, std::size_t piece)
{
    SnapDetector detector(rate);
    std::vector<double> found;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        const std::vector<double> now =
            detector.feed(std::span<const float>(samples).subspan(at, std::min(piece, samples.size() - at)));
        found.insert(found.end(), now.begin(), now.end());
    }
    return found;
}

struct SceneCase {
    const char *name;
    int rate;
    double seconds;
    QList<Placed> sounds;
    std::vector<double> doubles; // when the double snaps are complete
    double roomDb = -55;
};

class SnapScenes : public ::testing::TestWithParam<SceneCase>
{
};

TEST_P(SnapScenes, HearsOnlyADoubleSnap)
{
    const SceneCase &c = GetParam();
    Sounds sounds(c.rate);
    const std::vector<float> samples = sounds.scene(c.seconds, c.sounds, c.roomDb);
    ASSERT_GT(samples.size(), static_cast<std::size_t>(c.rate * c.seconds * 0.9));
    // Cut as a sound server might: small, odd-sized and large pieces all hear the same.
    for (const std::size_t piece : {std::size_t(37), std::size_t(1024), samples.size()}) {
        const std::vector<double> found = detect(c.rate, samples, piece);
        ASSERT_EQ(found.size(), c.doubles.size()) << c.name << " in pieces of " << piece;
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR(found[i], c.doubles[i], 0.02) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, SnapScenes,
    ::testing::Values(
        SceneCase{"double_snap", 16000, 2.0, {{"snap", 0.6}, {"snap", 1.0}}, {1.0}},
        SceneCase{"double_snap_48k", 48000, 2.0, {{"snap", 0.5}, {"snap", 1.2}}, {1.2}},
        SceneCase{"double_snap_in_a_noisy_room", 16000, 2.0, {{"snap", 0.6}, {"snap", 0.9}}, {0.9}, -38},
        SceneCase{"single_snap", 16000, 2.0, {{"snap", 0.6}}, {}},
        SceneCase{"snaps_too_far_apart", 16000, 3.0, {{"snap", 0.5}, {"snap", 1.9}}, {}},
        SceneCase{"snaps_too_close", 16000, 2.0, {{"snap", 0.6}, {"snap", 0.7}}, {}},
        SceneCase{"three_snaps_are_one_double", 16000, 2.5, {{"snap", 0.5}, {"snap", 0.9}, {"snap", 1.3}}, {0.9}},
        SceneCase{"two_doubles", 16000, 4.0, {{"snap", 0.5}, {"snap", 0.9}, {"snap", 2.6}, {"snap", 3.0}}, {0.9, 3.0}},
        SceneCase{"double_clap", 16000, 2.0, {{"clap", 0.6}, {"clap", 1.0}}, {}},
        SceneCase{"clap_between_snaps", 16000, 2.0, {{"snap", 0.5}, {"clap", 0.8}, {"snap", 1.1}}, {}},
        SceneCase{"double_hiss", 16000, 2.0, {{"hiss", 0.5}, {"hiss", 1.0}}, {}},
        // A "t" at the end of a word: a click straight after a vowel is not a snap.
        SceneCase{"clicks_at_word_ends", 16000, 2.0, {{"vowel", 0.4}, {"snap", 0.7}, {"vowel", 0.9}, {"snap", 1.2}}, {}},
        SceneCase{"speech", 16000, 6.0, {{"speech", 0.3}}, {}},
        SceneCase{"speech_48k", 48000, 6.0, {{"speech", 0.3}}, {}},
        SceneCase{"double_snap_after_speech", 16000, 8.0, {{"speech", 0.2}, {"snap", 6.5}, {"snap", 6.9}}, {6.9}}),
    [](const ::testing::TestParamInfo<SceneCase> &info) { return std::string(info.param.name); });

TEST(SnapDetectorOnsets, ASnapIsHighShortAndAfterQuiet)
{
    Sounds sounds(16000);
    SnapDetector detector(16000);
    const std::vector<float> samples = sounds.scene(2.0, {{"snap", 0.5}, {"clap", 1.2}});
    (void)detector.feed(samples);
    ASSERT_EQ(detector.onsets().size(), 2u);
    const SnapDetector::Onset snap = detector.onsets().at(0);
    const SnapDetector::Onset clap = detector.onsets().at(1);
    EXPECT_TRUE(snap.snap);
    EXPECT_GT(snap.pitchHz, SnapDetector::kSnapPitchHz);
    EXPECT_LT(snap.tailDb, SnapDetector::kTailDb);
    EXPECT_FALSE(clap.snap);
    EXPECT_LT(clap.pitchHz, SnapDetector::kSnapPitchHz);
}

TEST(SnapDetectorInput, SilenceAndBrokenSamplesFindNothing)
{
    SnapDetector detector(16000);
    std::vector<float> samples(32000, 0.0f);
    EXPECT_TRUE(detector.feed(samples).empty());
    std::vector<float> broken(16000, std::numeric_limits<float>::quiet_NaN());
    broken[100] = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(detector.feed(broken).empty());
    EXPECT_TRUE(detector.feed({}).empty());
}

class SnapListenerTest : public ::testing::Test
{
protected:
    SnapListenerTest()
        : settings(folder.path(), QStringLiteral("snap-test"))
    {
        auto owned = std::make_unique<FakeSoundInput>();
        input = owned.get();
        listener = std::make_unique<SnapListener>(settings, std::move(owned), [this](const QString &line) { log << line; });
        listener->onSnap = [this] { ++snaps; };
    }

    test::TempFolder folder;
    SettingsStore settings;
    FakeSoundInput *input = nullptr;
    std::unique_ptr<SnapListener> listener;
    QStringList log;
    int snaps = 0;
};

TEST_F(SnapListenerTest, ListensOnlyWhenSnappingAndVoiceAreOn)
{
    listener->start();
    EXPECT_FALSE(input->running()) << "snap.enabled is off when unset";
    settings.setValue(QStringLiteral("snap.enabled"), true);
    settings.setValue(QStringLiteral("voice.enabled"), false);
    listener->start();
    EXPECT_FALSE(input->running());
    settings.remove(QStringLiteral("voice.enabled")); // voice is on when unset
    listener->start();
    EXPECT_TRUE(input->running());
    EXPECT_TRUE(listener->listening());
    listener->stop();
    EXPECT_FALSE(input->running());
}

TEST_F(SnapListenerTest, ADoubleSnapCallsOnSnapOnceOnTheMainThread)
{
    settings.setValue(QStringLiteral("snap.enabled"), true);
    listener->start();
    Sounds sounds(16000);
    const std::vector<float> samples = sounds.scene(2.0, {{"snap", 0.6}, {"snap", 1.0}});
    input->play(samples, 16000);
    EXPECT_EQ(snaps, 0) << "the hook runs from the event loop, not inside the input's callback";
    ASSERT_TRUE(test::waitUntil([&] { return snaps == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(snaps, 1);
    EXPECT_TRUE(log.filter(QStringLiteral("snap: double snap heard")).size() == 1) << log.join('\n').toStdString();
}

TEST_F(SnapListenerTest, SilencedPausedOrStoppedItCallsNothing)
{
    settings.setValue(QStringLiteral("snap.enabled"), true);
    listener->start();
    Sounds sounds(16000);
    const std::vector<float> samples = sounds.scene(2.0, {{"snap", 0.6}, {"snap", 1.0}});

    listener->setQuietUntil(QDateTime::currentDateTimeUtc().addSecs(8));
    input->play(samples, 16000);
    ASSERT_TRUE(test::waitUntil([&] { return !log.filter(QStringLiteral("silenced")).isEmpty(); }));
    EXPECT_EQ(snaps, 0);
    listener->setQuietUntil(QDateTime::currentDateTimeUtc().addSecs(-1));

    // A double snap already heard when the listener stops is dropped with its session.
    input->play(samples, 16000);
    listener->pause();
    QTest::qWait(100);
    EXPECT_EQ(snaps, 0);
    EXPECT_FALSE(input->running());
    listener->start();
    EXPECT_FALSE(input->running()) << "paused: start does nothing";
    listener->resume();
    EXPECT_TRUE(input->running());
    input->play(samples, 16000);
    ASSERT_TRUE(test::waitUntil([&] { return snaps == 1; }));
}

TEST_F(SnapListenerTest, AMicrophoneThatCantOpenIsLogged)
{
    settings.setValue(QStringLiteral("snap.enabled"), true);
    input->refusal = QStringLiteral("no microphone is connected");
    listener->start();
    ASSERT_TRUE(test::waitUntil([&] { return !listener->listening(); }));
    EXPECT_EQ(log.last().toStdString(), "snap: can't listen for snaps: no microphone is connected");
    EXPECT_FALSE(input->running());
}

TEST(SoundInputFormats, IntegerAndMultiChannelSamplesBecomeMono)
{
    QAudioFormat stereo16;
    stereo16.setSampleRate(48000);
    stereo16.setChannelCount(2);
    stereo16.setSampleFormat(QAudioFormat::Int16);
    const qint16 frames[] = {16384, -16384, 32767, 32767, -32768, 0};
    const std::vector<float> mono = QtSoundInput::monoSamples(
        QByteArray(reinterpret_cast<const char *>(frames), sizeof frames + 1), stereo16);
    ASSERT_EQ(mono.size(), 3u);
    EXPECT_NEAR(mono[0], 0.0f, 1e-4);
    EXPECT_NEAR(mono[1], 1.0f, 1e-3);
    EXPECT_NEAR(mono[2], -0.5f, 1e-3);

    QAudioFormat floats;
    floats.setSampleRate(16000);
    floats.setChannelCount(1);
    floats.setSampleFormat(QAudioFormat::Float);
    const float values[] = {0.25f, -0.75f};
    EXPECT_EQ(QtSoundInput::monoSamples(QByteArray(reinterpret_cast<const char *>(values), sizeof values), floats),
              (std::vector<float>{0.25f, -0.75f}));
}

} // namespace
} // namespace mivel
