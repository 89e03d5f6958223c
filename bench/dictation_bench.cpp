// Dictation with the real PocketSphinx model on speech flite says ("open my calendar and show me
// what is on tomorrow", about 3 s):
//
// - RealTimeFactor: recognizing the speech on one thread, fed in 2048-sample buffers as the
//   microphone gives them, then ending the utterance. Counter "rtf": processing time divided by
//   the speech's length. Target: under 0.3.
// - SpeechEndToSend: a dictated turn in a real chat after the user stopped talking: from the
//   moment the turn watch decides the user is done (the settle time has passed) to the request
//   reaching the chat's engine: the transcriber's last words, delivery and sending. Counters
//   "p50_ms", "p95_ms", "max_ms". The speech is handed over at the microphone's pace (2048
//   samples every 128 ms), so the transcriber has kept up when the user stops. Target: p95
//   under 2.5 s.
#include "agent/chattestsupport.h"
#include "voice/dictationdoubles.h"
#include "platform/wavaudio.h"
#include "voice/dictation.h"
#include "voice/dictationpcm.h"
#include "voice/transcriber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace mivel;

namespace {

const QString kSpeech = QStringLiteral("open my calendar and show me what is on tomorrow");

QVector<qint16> spoken()
{
    static const QVector<qint16> samples = [] {
        QTemporaryDir folder;
        const QString wav = folder.filePath(QStringLiteral("said.wav"));
        QProcess flite;
        flite.start(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("awb"), QStringLiteral("-t"), kSpeech,
                                              QStringLiteral("-o"), wav});
        flite.waitForFinished(30000);
        QFile file(wav);
        QVector<qint16> out;
        if (!file.open(QIODevice::ReadOnly))
            return out;
        const std::optional<WavAudio> audio = WavAudio::read(file.readAll());
        if (!audio)
            return out;
        PcmConverter converter({PcmFormat::Sample::Int16, audio->sampleRate, audio->channels});
        out = converter.push(audio->samples).samples;
        out += QVector<qint16>(8000, 0);
        return out;
    }();
    return samples;
}

void RealTimeFactor(benchmark::State &state)
{
    const QVector<qint16> samples = spoken();
    if (samples.isEmpty()) {
        state.SkipWithError("flite made no speech");
        return;
    }
    PocketsphinxTranscriber transcriber;
    if (!transcriber.load()) {
        state.SkipWithError("no speech model");
        return;
    }
    double busy = 0;
    int runs = 0;
    QString words;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        transcriber.begin();
        for (qsizetype at = 0; at < samples.size(); at += 2048)
            transcriber.feed(std::span(samples.constData() + at, size_t(std::min<qsizetype>(2048, samples.size() - at))));
        words = transcriber.end();
        busy += double(clock.nsecsElapsed()) / 1e9;
        ++runs;
    }
    const double seconds = double(samples.size()) / PcmConverter::kRate;
    state.counters["rtf"] = busy / runs / seconds;
    state.SetLabel(words.toStdString());
}
BENCHMARK(RealTimeFactor)->Unit(benchmark::kMillisecond)->Iterations(5);

void SpeechEndToSend(benchmark::State &state)
{
    const QVector<qint16> samples = spoken();
    if (samples.isEmpty()) {
        state.SkipWithError("flite made no speech");
        return;
    }
    test::ChatFixture fixture;
    auto engine = std::make_shared<test::ScriptedChatEngine>(QList<test::ScriptStep>{EngineEvent::text(QStringLiteral("ok"))});
    std::unique_ptr<Chat> chat = fixture.chat(engine);
    fixture.settings.setValue(QString::fromLatin1(kSpeakWhenKey), QStringLiteral("never"));
    TranscriberThread transcriber(std::make_unique<PocketsphinxTranscriber>());
    QPointer<test::FakeAudioInput> input;
    qint64 clock = 0;
    Dictation dictation(DictationPorts{fixture.settings, transcriber,
                                       [&]() -> std::unique_ptr<AudioInput> {
                                           auto made = std::make_unique<test::FakeAudioInput>();
                                           made->format = {PcmFormat::Sample::Int16, 16000, 1};
                                           input = made.get();
                                           return made;
                                       },
                                       nullptr, {}, [&] { return clock; }, {}, {}},
                        DictationTiming{.tick = std::chrono::hours(10), .hearingCheck = std::chrono::hours(10)});
    std::vector<double> ms;
    for (auto _ : state) {
        chat->reset(false);
        const qsizetype before = engine->record->requests.size();
        dictation.start(chat.get(), {});
        // The speech arrives as a microphone gives it: 2048 samples every 128 ms.
        QElapsedTimer pace;
        pace.start();
        for (qsizetype at = 0, n = 0; at < samples.size(); at += 2048, ++n) {
            test::runUntil([&] { return pace.elapsed() >= n * 128; }, std::chrono::seconds(5));
            Q_EMIT input->sound(samples.mid(at, 2048), 0.3f);
        }
        test::runUntil([&] { return !dictation.words().isEmpty(); }, std::chrono::seconds(30));
        QElapsedTimer since;
        clock += 10'000; // the settle time has passed
        since.start();
        dictation.watchTick(dictation.session());
        test::runUntil([&] { return engine->record->requests.size() > before; }, std::chrono::seconds(30));
        ms.push_back(double(since.nsecsElapsed()) / 1e6);
        test::runUntil([&] { return !chat->isRunning(); }, std::chrono::seconds(10));
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(SpeechEndToSend)->Unit(benchmark::kMillisecond)->Iterations(12);

} // namespace
