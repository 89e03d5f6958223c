// The neural voice: how soon a read-aloud answer is heard, how fast it is made, and what it holds.
//
// - NaturalVoiceFirstSound/real: a 200-character answer of three sentences through the speaker
//   and the real runtime with the Kokoro model in MIVEL_NATURAL_MODEL (its unpacked release
//   folder); counters: first_sound_ms (from `speak` to the first sentence's sound, target 1,000
//   on a current laptop processor), rtf (synthesis time over the sound's length, for the whole
//   answer) and resident_mb with the model open. Skipped where no model is at hand (none can be
//   fetched in CI, and no registry package ships one).
// - NaturalVoiceFirstSound/double: the same answer through the runtime's double, which makes its
//   sound at once: what the voice's own path costs before the runtime is reached (the spoken form,
//   the sentences, the worker); target 100 ms.
// - NaturalRuntimeLoad: the resident memory the runtime's libraries add when loaded (no model).
#include "platform/fakeneuralspeech.h"
#include "platform/fakesystemvoice.h"
#include "platform/sherpaspeech.h"
#include "voice/naturalvoice.h"
#include "voice/speaker.h"

#include "benchmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

using namespace mivel;

// 200 characters, as an answer read aloud.
const QString kAnswer = QStringLiteral(
    "Your next meeting is with the design team at half past two in the small room. "
    "Lunch is free until then, and the rain should stop by one. Shall I move the call with Sam to tomorrow?");

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A cache folder holding `model` as if it had been fetched: the model's files linked in.
QString cacheWith(const QTemporaryDir &home, const QString &model)
{
    const VoiceRelease release = VoiceRelease::kokoro();
    const QString top = home.path() + QStringLiteral("/voice/") + release.top;
    QDir().mkpath(top);
    for (const QString &name : {release.model, release.voices, release.tokens, release.lexicon})
        QFile::link(model + QLatin1Char('/') + name, top + QLatin1Char('/') + name);
    QFile marker(top + QStringLiteral("/.complete"));
    (void)marker.open(QIODevice::WriteOnly);
    return home.path() + QStringLiteral("/voice");
}

void NaturalVoiceFirstSound(benchmark::State &state)
{
    const bool real = state.range(0) == 1;
    const QString model = qEnvironmentVariable("MIVEL_NATURAL_MODEL");
    if (real && (model.isEmpty() || !QFileInfo(model + QStringLiteral("/model.onnx")).isFile())) {
        state.SkipWithError("no Kokoro model here: set MIVEL_NATURAL_MODEL to its unpacked release folder");
        return;
    }
    QTemporaryDir home;
    QNetworkAccessManager network;
    NaturalVoice::Parts parts;
    if (real) {
        parts.runtime = std::make_unique<SherpaSpeech>(QStringList{QStringLiteral(MIVEL_MODULE_DIR)}, 4);
    } else {
        auto fake = std::make_unique<FakeNeuralSpeech>();
        fake->samplesPerByte = 1000;
        parts.runtime = std::move(fake);
    }
    parts.release = VoiceRelease::kokoro(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    parts.cache = real ? cacheWith(home, model) : cacheWith(home, [&] {
        const QString fakeModel = home.path() + QStringLiteral("/model");
        QDir().mkpath(fakeModel);
        const VoiceRelease release = VoiceRelease::kokoro();
        for (const QString &name : {release.model, release.voices, release.tokens, release.lexicon}) {
            QFile file(fakeModel + QLatin1Char('/') + name);
            (void)file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        return fakeModel;
    }());
    parts.network = &network;
    parts.output = NaturalVoice::Output::Collect;
    NaturalVoice voice(std::move(parts));
    voice.prepare();
    if (!waitFor([&] { return voice.state() != NaturalVoice::State::Downloading; }, 120000)
        || voice.state() != NaturalVoice::State::Ready) {
        bench::failRun(state, "the voice didn't get ready: " + voice.stateText().toStdString());
        return;
    }
    FakeSystemVoice desktop;
    Speaker speaker(desktop, QStringLiteral("en"));
    speaker.useNaturalVoice(&voice, [] { return 0; });
    double firstMs = 0, synthesisMs = 0, soundMs = 0;
    int runs = 0;
    for (auto _ : state) {
        const qsizetype before = voice.collected().size();
        QElapsedTimer timer;
        timer.start();
        speaker.speak(kAnswer);
        if (!waitFor([&] { return voice.collected().size() > before; }, 60000)) {
            bench::failRun(state, "no sound came");
            return;
        }
        firstMs += double(timer.nsecsElapsed()) / 1e6;
        if (!waitFor([&] { return !speaker.speaking(); }, 120000)) {
            bench::failRun(state, "the answer didn't end");
            return;
        }
        synthesisMs += double(timer.nsecsElapsed()) / 1e6;
        for (qsizetype i = before; i < voice.collected().size(); ++i) {
            const NeuralSpeech::Sound &sound = voice.collected().at(i);
            soundMs += 1000.0 * double(sound.samples.size()) / sound.sampleRate;
        }
        ++runs;
    }
    state.counters["first_sound_ms"] = firstMs / runs;
    bench::setTarget(state, "first_sound_ms", real ? 1000 : 100);
    if (real) {
        state.counters["rtf"] = synthesisMs / soundMs;
        state.counters["resident_mb"] = residentMegabytes();
    }
}
BENCHMARK(NaturalVoiceFirstSound)->Arg(0)->Arg(1)->ArgName("real")->Iterations(3)->Unit(benchmark::kMillisecond);

void NaturalRuntimeLoad(benchmark::State &state)
{
    for (auto _ : state) {
        const double before = residentMegabytes();
        SherpaSpeech runtime(QStringList{QStringLiteral(MIVEL_MODULE_DIR)});
        if (auto loaded = runtime.load(); !loaded) {
            bench::failRun(state, loaded.error().toStdString());
            return;
        }
        state.counters["resident_growth_mb"] = residentMegabytes() - before;
    }
}
BENCHMARK(NaturalRuntimeLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
