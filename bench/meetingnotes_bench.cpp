// Meeting notes over a long meeting, with the real PocketSphinx model on both sides: speech
// flite says (a sentence, then 3 s of silence, over and over) is played into a double of the
// microphone ("You") and of the call's sound ("Others") as fast as the recognizers take it (at
// most 20 s of sound waiting per side), so MIVEL_MEETING_MINUTES of meeting (120 unless set) pass
// faster than real time; the recorder writes its file and copies lines as the app does.
//
// Counters: "audio_min" (minutes of meeting fed per side), "speed" (meeting time over wall
// time), "rss_growth_mb" (resident memory when the last sound is fed, before the stop frees the
// recognizers, less after the first tenth of the meeting; target: under 20), "lines" and "lost" (sentences played that made no line; target 0),
// "dropped_s" (sound the recognizers skipped for falling behind; target 0).
#include "platform/fakesinkmonitor.h"
#include "platform/fakesoundinput.h"
#include "platform/wavaudio.h"
#include "voice/dictationpcm.h"
#include "voice/meetingnotes.h"
#include "voice/meetingrecognizer.h"
#include "voice/transcriber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

std::vector<qint16> sentence(const QString &text)
{
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("said.wav"));
    QProcess flite;
    flite.start(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("awb"), QStringLiteral("-t"), text,
                                          QStringLiteral("-o"), wav});
    flite.waitForFinished(30000);
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<WavAudio> audio = WavAudio::read(file.readAll());
    if (!audio)
        return {};
    PcmConverter converter({PcmFormat::Sample::Int16, audio->sampleRate, audio->channels});
    const QVector<qint16> samples = converter.push(audio->samples).samples;
    std::vector<qint16> out(samples.begin(), samples.end());
    out.insert(out.end(), 3 * 16000, qint16(0));
    return out;
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

void pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (timer.elapsed() < milliseconds);
}

void LongMeeting(benchmark::State &state)
{
    const int minutes = qEnvironmentVariableIsSet("MIVEL_MEETING_MINUTES") ? qEnvironmentVariableIntValue("MIVEL_MEETING_MINUTES") : 120;
    const std::vector<qint16> mine = sentence(QStringLiteral("open my calendar and show me what is on tomorrow"));
    const std::vector<qint16> theirs = sentence(QStringLiteral("we will ship the new version on friday"));
    if (mine.empty() || theirs.empty()) {
        state.SkipWithError("flite made no speech");
        return;
    }
    std::vector<float> mineFloats;
    for (const qint16 s : mine)
        mineFloats.push_back(float(s) / 32767.0f);
    for (auto _ : state) {
        QTemporaryDir data;
        FakeSoundInput *microphone = nullptr;
        FakeSinkMonitor *call = nullptr;
        MeetingNotes::Ports ports;
        ports.microphone = [&] {
            auto input = std::make_unique<FakeSoundInput>();
            microphone = input.get();
            return input;
        };
        ports.callSound = [&] {
            auto monitor = std::make_unique<FakeSinkMonitor>();
            call = monitor.get();
            return monitor;
        };
        ports.transcriber = [] { return std::make_unique<PocketsphinxTranscriber>(); };
        ports.folder = data.path();
        ports.microphoneWait = std::chrono::milliseconds(0);
        MeetingNotes notes(ports);
        qint64 remembered = 0;
        notes.useMemory({[] { return false; }, [&](const QDateTime &, const QString &, const QString &) { ++remembered; }});
        const auto started = QCoro::waitFor(notes.start(QStringLiteral("Long meeting")));
        if (!started) {
            state.SkipWithError(started.error().toStdString().c_str());
            return;
        }
        const qint64 total = qint64(minutes) * 60 * 16000;
        qint64 fed = 0;
        qint64 sentencesMine = 0, sentencesTheirs = 0;
        qint64 baseline = 0;
        QElapsedTimer wall;
        wall.start();
        while (fed < total) {
            microphone->play(mineFloats, 16000, 4096);
            call->play(theirs, 1600);
            ++sentencesMine;
            ++sentencesTheirs;
            fed += qint64(std::max(mine.size(), theirs.size()));
            // Let the recognizers catch up to within 20 s of sound before more comes.
            while (notes.waitingSamples() > 20 * 16000)
                pump(20);
            pump(0);
            if (baseline == 0 && fed >= total / 10)
                baseline = residentKb();
        }
        const double dropped = double(notes.droppedSamples()) / 16000.0;
        const qint64 atEnd = residentKb();
        const QString transcript = QCoro::waitFor(notes.stopNotes());
        const double seconds = double(wall.elapsed()) / 1000.0;
        qint64 you = 0, others = 0;
        for (const auto &line : notes.lines())
            (line.speaker == QLatin1String("You") ? you : others) += 1;
        state.counters["audio_min"] = double(fed) / 16000.0 / 60.0;
        state.counters["speed"] = double(fed) / 16000.0 / seconds;
        state.counters["rss_growth_mb"] = double(atEnd - baseline) / 1024.0;
        state.counters["lines"] = double(notes.lines().size());
        state.counters["lost"] = double(std::max<qint64>(0, sentencesMine - you) + std::max<qint64>(0, sentencesTheirs - others));
        state.counters["dropped_s"] = dropped;
        state.counters["memory_copies"] = double(remembered);
        state.counters["transcript_kb"] = double(transcript.size()) / 1024.0;
    }
}

} // namespace

BENCHMARK(LongMeeting)->Iterations(1)->Unit(benchmark::kSecond);
