// The neural voice: its one-time download against a stand-in release host on loopback (served
// whole, cut halfway and resumed, a wrong checksum, no host, a runtime that won't load) with the
// Voice tab's row for each state; speaking sentences through the runtime's double, the desktop's
// voice while the neural one isn't ready; and the real runtime refusing what isn't a model.
#include "voice/naturalvoice.h"

#include "app/settingsstore.h"
#include "dictationdoubles.h"
#include "platform/fakeneuralspeech.h"
#include "platform/desktoppeers.h"
#include "platform/fakesystemvoice.h"
#include "platform/runtimemessage.h"
#include "platform/sherpaspeech.h"
#include "releasehost.h"
#include "support/finditem.h"
#include "support/wait.h"
#include "ui/uikit.h"
#include "voice/contentrange.h"
#include "voice/dictation.h"
#include "voice/dictationsettings.h"
#include "voice/speaker.h"
#include "voice/transcriber.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;

// A release archive as the public one is laid out, with small files: a top folder holding the
// network, the speakers, the phonemes and the English words (and something the voice doesn't
// need, which is not unpacked).
QByteArray makeArchive(const QString &at, const QString &top, QByteArray model)
{
    QDir(at).mkpath(top);
    const auto put = [&](const QString &name, const QByteArray &bytes) {
        QFile file(at + QLatin1Char('/') + top + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    put(QStringLiteral("model.onnx"), model);
    put(QStringLiteral("voices.bin"), QByteArray(4096, '\x01'));
    put(QStringLiteral("tokens.txt"), "a 1\nb 2\n");
    put(QStringLiteral("lexicon-us-en.txt"), "hello h ə l oʊ\n");
    put(QStringLiteral("lexicon-zh.txt"), "unused\n");
    QProcess tar;
    tar.setWorkingDirectory(at);
    tar.start(QStringLiteral("tar"), {QStringLiteral("-cjf"), QStringLiteral("release.tar.bz2"), top});
    EXPECT_TRUE(tar.waitForFinished(30000));
    EXPECT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().toStdString();
    QFile archive(at + QStringLiteral("/release.tar.bz2"));
    EXPECT_TRUE(archive.open(QIODevice::ReadOnly));
    return archive.readAll();
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

struct NaturalVoiceTest : ::testing::Test {
    QTemporaryDir home;
    QTemporaryDir fixture;
    QString cache = home.path() + QStringLiteral("/cache/voice");
    SettingsStore settings{home.path() + QStringLiteral("/config"), QStringLiteral("test")};
    QNetworkAccessManager network;
    test::ReleaseHost host;
    QByteArray archive;
    FakeNeuralSpeech *runtime = nullptr; // owned by the voice

    NaturalVoiceTest()
    {
        host.name = QStringLiteral("kokoro-multi-lang-v1_0.tar.bz2");
        archive = makeArchive(fixture.path(), QStringLiteral("kokoro-multi-lang-v1_0"), randomBytes(256 * 1024));
        host.file = archive;
    }

    VoiceRelease release(const QUrl &folder) const
    {
        VoiceRelease made = VoiceRelease::kokoro(folder);
        made.known = {{archive.size(), sha256(archive)}};
        return made;
    }

    std::unique_ptr<NaturalVoice> makeVoice(const QUrl &folder, std::optional<QString> loadProblem = {})
    {
        auto fake = std::make_unique<FakeNeuralSpeech>();
        fake->loadProblem = std::move(loadProblem);
        runtime = fake.get();
        NaturalVoice::Parts parts;
        parts.runtime = std::move(fake);
        parts.release = release(folder);
        parts.cache = cache;
        parts.network = &network;
        parts.output = NaturalVoice::Output::Collect;
        return std::make_unique<NaturalVoice>(std::move(parts));
    }

    [[nodiscard]] static bool settles(NaturalVoice &voice)
    {
        return test::waitUntil([&] { return voice.state() != NaturalVoice::State::Downloading; }, 20s);
    }

    // What the cache holds besides the unpacked model: nothing half-written is kept.
    [[nodiscard]] QStringList cacheEntries() const
    {
        return QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// A closed port on loopback: nothing answers there.
QUrl closedFolder()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/release/").arg(port));
}

// Each way the one-time download can go, and the Voice tab's status row in the state it ends in
// (and, where the row offers "Try again", in the state that button leads to).
TEST_F(NaturalVoiceTest, EachWayTheDownloadGoesEndsInItsStateAndRow)
{
    enum class Host { Whole, CutHalfway, WrongChecksum, None, RuntimeWontLoad };
    const struct Case {
        const char *name;
        Host host;
        NaturalVoice::State ends;
        const char *row;
        QString text;            // the row's words (a prefix for a failure's)
        bool retry;              // the row offers "Try again"
        NaturalVoice::State afterRetry;
    } cases[] = {
        {"served whole", Host::Whole, NaturalVoice::State::Ready, "ready",
         QString::fromUtf8(DictationSettings::kReady), false, NaturalVoice::State::Ready},
        {"cut halfway", Host::CutHalfway, NaturalVoice::State::Failed, "failed",
         QString::fromUtf8(DictationSettings::kFailed), true, NaturalVoice::State::Ready},
        {"wrong checksum", Host::WrongChecksum, NaturalVoice::State::Failed, "failed",
         QString::fromUtf8(DictationSettings::kFailed) + QStringLiteral("the downloaded file isn't the voice Mivel knows"),
         true, NaturalVoice::State::Failed},
        {"no host", Host::None, NaturalVoice::State::Failed, "failed", QString::fromUtf8(DictationSettings::kFailed),
         true, NaturalVoice::State::Failed},
        {"runtime won't load", Host::RuntimeWontLoad, NaturalVoice::State::Unsupported, "unsupported",
         QStringLiteral("libsherpa-onnx-c-api.so: cannot open shared object file"), false,
         NaturalVoice::State::Unsupported},
    };
    std::shared_ptr<test::HeardWords> heard = std::make_shared<test::HeardWords>();
    TranscriberThread transcriber{std::make_unique<test::FakeTranscriber>(heard)};
    Dictation dictation(DictationPorts{settings, transcriber, {}, nullptr, {}, {}, {}, {}});
    QQmlEngine engine;
    prepareUiKit(engine);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(cache).removeRecursively();
        host.ranges.clear();
        host.file = archive;
        const QUrl folder = c.host == Host::None ? closedFolder() : host.folder();
        if (c.host == Host::CutHalfway)
            host.cutAfter = archive.size() / 2;
        if (c.host == Host::WrongChecksum) {
            host.file = archive;
            host.file[archive.size() / 2] = char(host.file[archive.size() / 2] ^ 0x5a);
        }
        std::unique_ptr<NaturalVoice> voice = makeVoice(
            folder, c.host == Host::RuntimeWontLoad
                        ? std::optional<QString>(QStringLiteral("libsherpa-onnx-c-api.so: cannot open shared object file"))
                        : std::nullopt);
        VoiceTabPorts ports;
        ports.natural = voice.get();
        DictationSettings tab(settings, dictation, ports);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/mivel/voice/VoicePage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> page(component.createWithInitialProperties({{"voice", QVariant::fromValue<QObject *>(&tab)}}));
        ASSERT_TRUE(page);
        QObject *status = test::findIn(page.get(), QStringLiteral("naturalStatus"));
        QObject *text = test::findIn(page.get(), QStringLiteral("naturalStatusText"));
        QObject *again = test::findIn(page.get(), QStringLiteral("naturalTryAgain"));
        ASSERT_TRUE(status && text && again);
        // The row came on screen and started the download.
        EXPECT_EQ(voice->state(), NaturalVoice::State::Downloading);
        EXPECT_EQ(status->property("state").toString(), QStringLiteral("preparing"));
        EXPECT_EQ(text->property("text").toString(), QString::fromUtf8(DictationSettings::kPreparing));
        ASSERT_TRUE(settles(*voice));
        EXPECT_EQ(voice->state(), c.ends) << voice->stateText().toStdString();
        EXPECT_EQ(status->property("state").toString(), QLatin1String(c.row));
        EXPECT_TRUE(text->property("text").toString().startsWith(c.text)) << text->property("text").toString().toStdString();
        EXPECT_EQ(again->property("visible").toBool(), c.retry);
        if (c.ends == NaturalVoice::State::Ready) {
            EXPECT_EQ(runtime->opened().model, cache + QStringLiteral("/kokoro-multi-lang-v1_0/model.onnx"));
            EXPECT_EQ(test::findIn(page.get(), QStringLiteral("speakingWith"))->property("text").toString(),
                      QStringLiteral("Speaking with Heart."));
            EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/kokoro-multi-lang-v1_0/lexicon-zh.txt")))
                << "only what the voice needs is unpacked";
        } else {
            EXPECT_EQ(test::findIn(page.get(), QStringLiteral("speakingWith"))->property("text").toString(),
                      c.ends == NaturalVoice::State::Unsupported
                          ? QStringLiteral("The desktop's voice (espeak-ng) speaks instead.")
                          : QStringLiteral("Until then, the desktop's voice (espeak-ng) speaks."));
        }
        if (c.host == Host::RuntimeWontLoad) {
            EXPECT_EQ(host.requests(), 0) << "a computer the runtime can't run on fetches nothing";
        }
        if (c.host == Host::CutHalfway) {
            EXPECT_EQ(QFileInfo(cache + QLatin1Char('/') + host.name + QStringLiteral(".part")).size(), archive.size() / 2)
                << "the part is kept for the next try to resume";
        } else {
            EXPECT_FALSE(QFileInfo::exists(cache + QLatin1Char('/') + host.name + QStringLiteral(".part")))
                << "nothing half-written is kept";
        }
        if (c.host == Host::WrongChecksum) {
            EXPECT_TRUE(cacheEntries().isEmpty()) << cacheEntries().join(QLatin1Char(' ')).toStdString();
        }
        if (!c.retry)
            continue;
        host.ranges.clear();
        QStringList progress;
        QObject::connect(&tab, &DictationSettings::naturalChanged, &tab, [&] {
            if (!tab.naturalProgress().isEmpty() && !progress.contains(tab.naturalProgress()))
                progress << tab.naturalProgress();
        });
        QMetaObject::invokeMethod(again, "clicked");
        EXPECT_EQ(voice->state(), NaturalVoice::State::Downloading);
        ASSERT_TRUE(settles(*voice));
        EXPECT_EQ(voice->state(), c.afterRetry) << voice->stateText().toStdString();
        if (c.host == Host::CutHalfway) {
            ASSERT_EQ(host.ranges.size(), 1);
            EXPECT_EQ(host.ranges.first(), "bytes=" + QByteArray::number(archive.size() / 2) + '-')
                << "Try again resumes where the cut left off";
            EXPECT_EQ(status->property("state").toString(), QStringLiteral("ready"));
            EXPECT_EQ(cacheEntries(), QStringList{QStringLiteral("kokoro-multi-lang-v1_0")});
            ASSERT_FALSE(progress.isEmpty());
            const int kept = int(double(archive.size() / 2) / double(archive.size()) * 100);
            EXPECT_EQ(progress.first(), QStringLiteral("%1% downloaded").arg(kept)) << "the progress starts from the part kept";
        }
    }
}

// The Voice tab's picker: choosing Michael writes "am_michael" and plays the sample at once;
// Heart again writes "af_heart"; a voice chosen elsewhere shows when the row is read again.
TEST_F(NaturalVoiceTest, ChoosingAVoiceWritesItAndPlaysTheSample)
{
    std::shared_ptr<test::HeardWords> heard = std::make_shared<test::HeardWords>();
    TranscriberThread transcriber{std::make_unique<test::FakeTranscriber>(heard)};
    Dictation dictation(DictationPorts{settings, transcriber, {}, nullptr, {}, {}, {}, {}});
    FakeSystemVoice desktop;
    Speaker speaker(desktop, QStringLiteral("en"));
    VoiceTabPorts ports;
    ports.speaker = &speaker;
    ports.language = QStringLiteral("en");
    DictationSettings tab(settings, dictation, ports);
    EXPECT_EQ(DictationSettings::naturalVoiceTexts(),
              (QStringList{QStringLiteral("Heart · Warm, American"), QStringLiteral("Michael · Calm, American")}));
    EXPECT_EQ(tab.naturalVoiceIndex(), 0);
    tab.chooseNaturalVoice(1);
    EXPECT_EQ(settings.stringValue(QString::fromLatin1(kNaturalVoiceKey)), QStringLiteral("am_michael"));
    EXPECT_TRUE(speaker.speaking()) << "the sample plays at once";
    EXPECT_EQ(tab.naturalVoiceIndex(), 1);
    tab.chooseNaturalVoice(0);
    EXPECT_EQ(settings.stringValue(QString::fromLatin1(kNaturalVoiceKey)), QStringLiteral("af_heart"));
    QSignalSpy changed(&tab, &DictationSettings::changed);
    settings.setValue(QString::fromLatin1(kNaturalVoiceKey), QStringLiteral("am_michael"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(tab.naturalVoiceIndex(), 1);
    speaker.stop();
}

// Once fetched, the model is used from the cache: a new voice (the next launch) asks no host.
TEST_F(NaturalVoiceTest, AModelFetchedOnceIsUsedFromTheCacheAfterwards)
{
    {
        std::unique_ptr<NaturalVoice> first = makeVoice(host.folder());
        first->prepare();
        ASSERT_TRUE(settles(*first));
        ASSERT_EQ(first->state(), NaturalVoice::State::Ready);
    }
    EXPECT_EQ(host.requests(), 1);
    std::unique_ptr<NaturalVoice> next = makeVoice(closedFolder());
    next->prepare();
    EXPECT_TRUE(next->loadingFromCache());
    ASSERT_TRUE(settles(*next));
    EXPECT_EQ(next->state(), NaturalVoice::State::Ready);
    EXPECT_EQ(host.requests(), 1);
}

// A host offering a file of another size than the known archive's is refused before a byte is kept.
TEST_F(NaturalVoiceTest, AFileOfAnotherSizeIsRefusedBeforeAByteIsKept)
{
    host.file = archive + QByteArray(10, 'x');
    std::unique_ptr<NaturalVoice> voice = makeVoice(host.folder());
    voice->prepare();
    ASSERT_TRUE(settles(*voice));
    EXPECT_EQ(voice->state(), NaturalVoice::State::Failed);
    EXPECT_TRUE(voice->stateText().contains(QStringLiteral("not the voice Mivel knows"))) << voice->stateText().toStdString();
    EXPECT_TRUE(cacheEntries().isEmpty()) << cacheEntries().join(QLatin1Char(' ')).toStdString();
}

struct NaturalSpeakingTest : NaturalVoiceTest {
    FakeSystemVoice desktop;
    Speaker speaker{desktop, QStringLiteral("en")};
    QSignalSpy ends{&speaker, &Speaker::speakerFinished};
    std::unique_ptr<NaturalVoice> voice;

    void useVoice(const QUrl &folder)
    {
        voice = makeVoice(folder);
        speaker.useNaturalVoice(voice.get(), [this] { return static_cast<int>(NaturalVoice::currentVoice(settings)); });
    }
    void readyVoice()
    {
        useVoice(host.folder());
        voice->prepare();
        ASSERT_TRUE(settles(*voice));
        ASSERT_EQ(voice->state(), NaturalVoice::State::Ready);
    }
};

// Sentences are said in order by the chosen voice, one synthesis at a time ahead of the one
// playing, and the end is told once.
TEST_F(NaturalSpeakingTest, SentencesAreSaidInOrderWithTheChosenVoiceAndTheEndToldOnce)
{
    readyVoice();
    for (const auto &[stored, speakerId] : {std::pair{"", 3}, std::pair{"am_michael", 16}, std::pair{"af_heart", 3},
                                           std::pair{"anything", 3}}) {
        SCOPED_TRACE(stored);
        settings.setValue(QString::fromLatin1(kNaturalVoiceKey), QString::fromLatin1(stored));
        const qsizetype before = runtime->texts().size();
        const int endsBefore = int(ends.count());
        speaker.speak(QStringLiteral("The first sentence. A second one follows! Is there a third?"));
        EXPECT_TRUE(speaker.speaking());
        ASSERT_TRUE(test::waitUntil([&] { return ends.count() == endsBefore + 1; }, 10s));
        const QList<QByteArray> said = runtime->texts().mid(before);
        ASSERT_EQ(said.size(), 3);
        EXPECT_EQ(said.at(0), "The first sentence.");
        EXPECT_EQ(said.at(1), "A second one follows!");
        EXPECT_EQ(said.at(2), "Is there a third?");
        for (int id : runtime->speakers().mid(before))
            EXPECT_EQ(id, speakerId);
        EXPECT_FALSE(speaker.speaking());
        EXPECT_TRUE(speaker.endedOnItsOwn());
        EXPECT_TRUE(desktop.said.isEmpty()) << "the desktop's voice stays quiet";
        QCoreApplication::processEvents();
        EXPECT_EQ(ends.count(), endsBefore + 1);
    }
    // The spoken form is what is synthesized: numbers as words.
    speaker.speak(QStringLiteral("It costs 12 euros."));
    ASSERT_TRUE(test::waitUntil([&] { return !speaker.speaking(); }, 10s));
    EXPECT_FALSE(runtime->texts().last().contains("12")) << runtime->texts().last().toStdString();
}

// Stop ends the speech at once: nothing more is synthesized or played for it, and no end is told.
TEST_F(NaturalSpeakingTest, StopEndsTheSpeechAtOnceAndNoEndIsTold)
{
    readyVoice();
    int completions = 0;
    speaker.speak(QStringLiteral("One. Two. Three. Four. Five. Six."), false, [&] { ++completions; });
    ASSERT_TRUE(test::waitUntil([&] { return !runtime->texts().isEmpty(); }, 5s));
    const quint64 generation = voice->generation();
    speaker.stop();
    EXPECT_GT(voice->generation(), generation);
    EXPECT_EQ(completions, 1);
    const qsizetype synthesized = runtime->texts().size();
    const qsizetype heard = voice->collected().size();
    QTest::qWait(300);
    EXPECT_LE(runtime->texts().size(), synthesized + 1) << "at most the sentence under way when stopped";
    EXPECT_EQ(voice->collected().size(), heard) << "nothing more is played";
    EXPECT_LT(voice->collected().size(), 6);
    EXPECT_EQ(ends.count(), 0);
    EXPECT_FALSE(speaker.speaking());
    EXPECT_FALSE(speaker.endedOnItsOwn());
}

// While the neural voice downloads, failed or can't run here, the desktop's voice speaks; a
// model already fetched is waited for, and then speaks.
TEST_F(NaturalSpeakingTest, TheDesktopVoiceSpeaksUntilTheNeuralOneIsReady)
{
    // Failed: no host.
    useVoice(closedFolder());
    speaker.speak(QStringLiteral("Hello there."));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.current.has_value(); }, 5s));
    EXPECT_EQ(desktop.said.last().text, QStringLiteral("Hello there."));
    ASSERT_TRUE(settles(*voice));
    EXPECT_EQ(voice->state(), NaturalVoice::State::Failed);
    speaker.stop();

    // Downloading: the host holds its answer back until the speech has begun.
    QDir(cache).removeRecursively();
    useVoice(host.folder());
    speaker.speak(QStringLiteral("Second try."));
    EXPECT_EQ(voice->state(), NaturalVoice::State::Downloading);
    EXPECT_FALSE(voice->loadingFromCache());
    ASSERT_TRUE(test::waitUntil([&] { return desktop.current.has_value(); }, 5s));
    EXPECT_EQ(desktop.said.last().text, QStringLiteral("Second try."));
    ASSERT_TRUE(settles(*voice));
    ASSERT_EQ(voice->state(), NaturalVoice::State::Ready);
    speaker.stop();

    // Fetched before: the speech waits for the model to load and the neural voice says it.
    const qsizetype desktopSaid = desktop.said.size();
    useVoice(closedFolder());
    speaker.speak(QStringLiteral("Third time."));
    EXPECT_TRUE(voice->loadingFromCache());
    ASSERT_TRUE(test::waitUntil([&] { return ends.count() == 1; }, 10s));
    EXPECT_EQ(runtime->texts(), QList<QByteArray>{"Third time."});
    EXPECT_EQ(desktop.said.size(), desktopSaid);
}

// Played for real: on the sound server's default output, heard to its end, and a stop silences
// the stream at once.
TEST(NaturalVoicePlayback, ASpeechPlaysOnTheDefaultOutputAndStopSilencesIt)
{
    test::PulseServer server{{QStringLiteral("module-null-sink sink_name=speakers")}};
    ASSERT_TRUE(server.isRunning());
    qputenv("PULSE_SERVER", server.server());
    const auto playing = [&] {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("-s"), QString::fromUtf8(server.server()), QStringLiteral("list"),
                                              QStringLiteral("short"), QStringLiteral("sink-inputs")});
        pactl.waitForFinished(5000);
        return !pactl.readAllStandardOutput().trimmed().isEmpty();
    };
    QTemporaryDir home;
    const QString top = home.path() + QStringLiteral("/voice/kokoro-multi-lang-v1_0");
    QDir().mkpath(top);
    for (const char *name : {"model.onnx", "voices.bin", "tokens.txt", "lexicon-us-en.txt", ".complete"}) {
        QFile file(top + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QNetworkAccessManager network;
    NaturalVoice::Parts parts;
    auto runtime = std::make_unique<FakeNeuralSpeech>();
    runtime->samplesPerByte = 960; // 40 ms of sound a letter
    parts.runtime = std::move(runtime);
    parts.release = VoiceRelease::kokoro(closedFolder());
    parts.cache = home.path() + QStringLiteral("/voice");
    parts.network = &network;
    NaturalVoice voice(std::move(parts));
    voice.prepare();
    ASSERT_TRUE(test::waitUntil([&] { return voice.state() != NaturalVoice::State::Downloading; }, 10s));
    ASSERT_EQ(voice.state(), NaturalVoice::State::Ready);
    FakeSystemVoice desktop;
    Speaker speaker(desktop, QStringLiteral("en"));
    speaker.useNaturalVoice(&voice, [] { return 0; });
    QSignalSpy ends(&speaker, &Speaker::speakerFinished);

    // 2.3 seconds of sound in two sentences, heard to its end.
    QElapsedTimer heard;
    heard.start();
    speaker.speak(QStringLiteral("This first sentence plays for a while. And so does this one."));
    ASSERT_TRUE(test::waitUntil(playing, 5s)) << "a stream on the default output";
    ASSERT_TRUE(test::waitUntil([&] { return ends.count() == 1; }, 10s)) << speaker.problem().toStdString();
    EXPECT_GE(heard.elapsed(), 2000) << "the end comes when the sound has played";
    EXPECT_TRUE(speaker.endedOnItsOwn());
    EXPECT_TRUE(desktop.said.isEmpty());

    // Stopped while it plays (6 seconds of sound): the stream goes at once, no end is told.
    speaker.speak(QStringLiteral("A long sentence that would play for several seconds if nobody stopped it at all, "
                                 "going on and on about nothing in particular until the end."));
    ASSERT_TRUE(test::waitUntil(playing, 5s));
    speaker.stop();
    EXPECT_TRUE(test::waitUntil([&] { return !playing(); }, 1s)) << "the stream is gone";
    QTest::qWait(300);
    EXPECT_EQ(ends.count(), 1);
}

// The model reads English only: a reply in another language is read by the desktop's voice.
TEST_F(NaturalSpeakingTest, AReplyInAnotherLanguageIsReadByTheDesktopVoice)
{
    readyVoice();
    Speaker german(desktop, QStringLiteral("de"));
    german.useNaturalVoice(voice.get(), [] { return 0; });
    german.speak(QStringLiteral("Guten Morgen."));
    ASSERT_TRUE(test::waitUntil([&] { return desktop.current.has_value(); }, 5s));
    EXPECT_EQ(desktop.said.last().language, QStringLiteral("de"));
    EXPECT_TRUE(runtime->texts().isEmpty());
}

// A synthesis that fails part-way ends the speech as a failure, with why.
TEST_F(NaturalSpeakingTest, ASynthesisThatFailsEndsTheSpeechWithWhy)
{
    readyVoice();
    runtime->synthesisProblem = QStringLiteral("the model made no sound");
    speaker.speak(QStringLiteral("Say this."));
    ASSERT_TRUE(test::waitUntil([&] { return !speaker.speaking(); }, 5s));
    EXPECT_FALSE(speaker.endedOnItsOwn());
    EXPECT_EQ(ends.count(), 0);
    EXPECT_TRUE(speaker.problem().contains(QStringLiteral("the model made no sound"))) << speaker.problem().toStdString();
}

// The real runtime: what isn't a model is refused in the runtime's own words; without its library
// the voice can't run here.
TEST(SherpaRuntime, AFileThatIsNotAModelIsRefusedInTheRuntimesOwnWords)
{
    QTemporaryDir folder;
    const auto put = [&](const char *name, const QByteArray &bytes) {
        QFile file(folder.path() + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    NeuralSpeech::ModelFiles files{put("model.onnx", "this is not a model\n"), put("voices.bin", QByteArray(1024, '\0')),
                                   put("tokens.txt", "a 1\n"), put("lexicon-us-en.txt", "hello h\n")};
    SherpaSpeech runtime(QStringList{QStringLiteral(MIVEL_MODULE_DIR)});
    ASSERT_TRUE(runtime.load()) << runtime.load().error().toStdString();
    const std::expected<void, QString> opened = runtime.open(files);
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().contains(QStringLiteral("Protobuf parsing failed"))) << opened.error().toStdString();
    EXPECT_FALSE(opened.error().contains(QStringLiteral(".cc:"))) << "without the source location";
    EXPECT_FALSE(runtime.synthesize("Hello.", 0, 1.0f));

    // Through the voice: `failed`, with those words.
    QTemporaryDir home;
    const QString top = home.path() + QStringLiteral("/voice/kokoro-multi-lang-v1_0");
    QDir().mkpath(top);
    for (const QString &file : {files.model, files.voices, files.tokens, files.lexicon})
        QFile::copy(file, top + QLatin1Char('/') + QFileInfo(file).fileName());
    QFile marker(top + QStringLiteral("/.complete"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    QNetworkAccessManager network;
    NaturalVoice::Parts parts;
    parts.runtime = std::make_unique<SherpaSpeech>(QStringList{QStringLiteral(MIVEL_MODULE_DIR)});
    parts.release = VoiceRelease::kokoro(closedFolder());
    parts.cache = home.path() + QStringLiteral("/voice");
    parts.network = &network;
    NaturalVoice voice(std::move(parts));
    voice.prepare();
    ASSERT_TRUE(test::waitUntil([&] { return voice.state() != NaturalVoice::State::Downloading; }, 20s));
    EXPECT_EQ(voice.state(), NaturalVoice::State::Failed);
    EXPECT_TRUE(voice.stateText().contains(QStringLiteral("Protobuf parsing failed"))) << voice.stateText().toStdString();
}

TEST(SherpaRuntime, AMissingLibraryLeavesTheVoiceUnsupported)
{
    QTemporaryDir empty;
    QNetworkAccessManager network;
    test::ReleaseHost host;
    NaturalVoice::Parts parts;
    parts.runtime = std::make_unique<SherpaSpeech>(QStringList{empty.path()});
    parts.release = VoiceRelease::kokoro(host.folder());
    parts.cache = empty.path() + QStringLiteral("/voice");
    parts.network = &network;
    NaturalVoice voice(std::move(parts));
    voice.prepare();
    ASSERT_TRUE(test::waitUntil([&] { return voice.state() != NaturalVoice::State::Downloading; }, 10s));
    EXPECT_EQ(voice.state(), NaturalVoice::State::Unsupported);
    EXPECT_TRUE(voice.stateText().contains(QStringLiteral("libsherpa-onnx-c-api.so"))) << voice.stateText().toStdString();
    EXPECT_EQ(host.requests(), 0);
    voice.prepare(); // unsupported stays so, without a retry
    EXPECT_EQ(voice.state(), NaturalVoice::State::Unsupported);
}

TEST(ContentRange, OnlyAWholeRangeWithItsSizeIsTaken)
{
    const struct {
        const char *header;
        std::optional<std::array<qint64, 3>> range;
    } cases[] = {
        {"bytes 100-199/200", std::array<qint64, 3>{100, 199, 200}},
        {"bytes 0-0/1", std::array<qint64, 3>{0, 0, 1}},
        {" bytes 5-9/10 ", std::array<qint64, 3>{5, 9, 10}},
        {"bytes 100-199/*", std::nullopt},       // size unknown
        {"bytes */200", std::nullopt},           // unsatisfied range
        {"bytes 200-100/300", std::nullopt},     // backwards
        {"bytes 100-200/200", std::nullopt},     // past the end
        {"items 1-2/3", std::nullopt},
        {"bytes -1-2/3", std::nullopt},
        {"bytes 1-2/99999999999999999999", std::nullopt}, // too large to be a size
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        const std::optional<ContentRange> got = parseContentRange(QByteArrayView(c.header));
        ASSERT_EQ(got.has_value(), c.range.has_value());
        if (got) {
            EXPECT_EQ(got->first, (*c.range)[0]);
            EXPECT_EQ(got->last, (*c.range)[1]);
            EXPECT_EQ(got->total, (*c.range)[2]);
        }
    }
}

TEST(RuntimeMessage, TheLastLineWithoutItsSourceLocation)
{
    const struct {
        const char *written;
        const char *message;
    } cases[] = {
        {"/src/c-api.cc:GetConfig:1617 OfflineTtsConfig(...)\n\n/src/c-api.cc:Create:1638 Failed to create: Load "
         "model from x.onnx failed:Protobuf parsing failed.\n",
         "Failed to create: Load model from x.onnx failed:Protobuf parsing failed."},
        {"plain words\n", "plain words"},
        {"a:b: not a location\n", "a:b: not a location"},
        {"file.cc:12 only one colon\n", "file.cc:12 only one colon"},
        {"\n\n  \n", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(runtimeMessage(QByteArray(c.written)), QString::fromUtf8(c.message));
    }
}

} // namespace
} // namespace mivel
