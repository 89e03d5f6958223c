// The transcriber against the real PocketSphinx with Debian's model, on speech that flite (CMU's
// own synthesizer, its "awb" voice) says into a WAVE file and that goes through the microphone's
// converter as a device's sound would, in device-sized buffers. (PocketSphinx's model hears
// espeak-ng's voice poorly: "open my calendar" comes back as "open the islanders".)
#include "voice/transcriber.h"

#include "platform/wavaudio.h"
#include "support/wait.h"
#include "voice/dictationaudio.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;

// 16 kHz mono samples of flite saying `text`.
QVector<qint16> spoken(const QString &text)
{
    QTemporaryDir folder;
    const QString wav = folder.filePath(QStringLiteral("said.wav"));
    QProcess flite;
    flite.start(QStringLiteral("flite"), {QStringLiteral("-voice"), QStringLiteral("awb"), QStringLiteral("-t"), text,
                                          QStringLiteral("-o"), wav});
    if (!flite.waitForFinished(30000) || flite.exitCode() != 0)
        return {};
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<WavAudio> audio = WavAudio::read(file.readAll());
    if (!audio || audio->bitsPerSample != 16)
        return {};
    PcmConverter converter({PcmFormat::Sample::Int16, audio->sampleRate, audio->channels});
    QVector<qint16> out;
    const int chunk = 2048 * audio->bytesPerFrame();
    for (qsizetype at = 0; at < audio->samples.size(); at += chunk)
        out += converter.push(audio->samples.mid(at, chunk)).samples;
    // Half a second of quiet after the words, as when the user stops talking.
    out += QVector<qint16>(8000, 0);
    return out;
}

QString recognize(Transcriber &transcriber, const QVector<qint16> &samples, QStringList *partials = nullptr)
{
    transcriber.begin();
    for (qsizetype at = 0; at < samples.size(); at += 2048) {
        const QString words = transcriber.feed(std::span(samples.constData() + at, size_t(std::min<qsizetype>(2048, samples.size() - at))));
        if (partials && !words.isEmpty() && (partials->isEmpty() || partials->last() != words))
            *partials << words;
    }
    return transcriber.end();
}

TEST(PocketsphinxTranscriber, RecognizesSpokenRequestsWordForWord)
{
    PocketsphinxTranscriber transcriber;
    ASSERT_TRUE(transcriber.load()) << "the pocketsphinx-en-us model is part of the test set-up";
    const QString requests[] = {QStringLiteral("what time is it"), QStringLiteral("open my calendar")};
    for (const QString &request : requests) {
        SCOPED_TRACE(request.toStdString());
        const QVector<qint16> samples = spoken(request);
        ASSERT_FALSE(samples.isEmpty()) << "flite is part of the test set-up";
        QStringList partials;
        EXPECT_EQ(recognize(transcriber, samples, &partials), request);
        // Words appear while the user still speaks: more than one partial text, growing.
        EXPECT_GE(partials.size(), 2) << partials.join(u'|').toStdString();
    }
}

TEST(PocketsphinxTranscriber, AMissingModelIsUnavailableInWordsThatSayWhatToInstall)
{
    QTemporaryDir empty;
    PocketsphinxTranscriber transcriber(empty.path());
    const auto loaded = transcriber.load();
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().contains(QStringLiteral("pocketsphinx-en-us")));
    // Nothing is recognized, and nothing crashes.
    transcriber.begin();
    EXPECT_TRUE(transcriber.feed(std::span<const qint16>()).isEmpty());
    EXPECT_TRUE(transcriber.end().isEmpty());
}

TEST(TranscriberThread, RecognizesOffTheMainThreadAndAnswersWithTheSessionsNumber)
{
    TranscriberThread thread(std::make_unique<PocketsphinxTranscriber>());
    QSignalSpy heard(&thread, &TranscriberThread::heard);
    QSignalSpy finished(&thread, &TranscriberThread::finished);
    const QVector<qint16> samples = spoken(QStringLiteral("what time is it"));
    ASSERT_FALSE(samples.isEmpty());
    // Sound handed over before the model has loaded waits for it.
    thread.begin(7);
    for (qsizetype at = 0; at < samples.size(); at += 2048)
        thread.feed(7, samples.mid(at, 2048));
    thread.feed(6, samples.mid(0, 2048)); // an older capture's sound is ignored
    thread.finish(7);
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }, 30s));
    EXPECT_EQ(thread.finishedSession(), 7);
    ASSERT_GE(heard.count(), 2);
    const QList<QVariant> last = heard.last();
    EXPECT_EQ(last.at(0).toInt(), 7);
    EXPECT_EQ(last.at(1).toString(), QStringLiteral("what time is it"));
    EXPECT_TRUE(last.at(2).toBool());
    for (const QList<QVariant> &signal : heard)
        EXPECT_EQ(signal.at(0).toInt(), 7);
}

} // namespace
} // namespace mivel
