#include "voice/naturalvoice.h"

#include "app/futurewatch.h"
#include "app/log.h"
#include "app/settingsstore.h"
#include "voice/speakabletext.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace mivel {

namespace {

// 16-bit samples for the sound output, clipped to the range.
QByteArray pcm16(const std::vector<float> &samples)
{
    QByteArray out(qsizetype(samples.size() * 2), Qt::Uninitialized);
    auto *to = reinterpret_cast<qint16 *>(out.data());
    for (size_t i = 0; i < samples.size(); ++i)
        to[i] = static_cast<qint16>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

using Synthesized = std::expected<NeuralSpeech::Sound, QString>;

} // namespace

NaturalVoice::NaturalVoice(Parts parts, QObject *parent)
    : QObject(parent)
    , m_runtime(std::move(parts.runtime))
    , m_release(std::move(parts.release))
    , m_output(parts.output)
{
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
    if (parts.network)
        m_download = std::make_unique<ModelDownload>(m_release, parts.cache, *parts.network);
    if (m_download) {
        connect(m_download.get(), &ModelDownload::progress, this, [this](qint64 received, qint64 total) {
            const double share = total > 0 ? double(received) / double(total) : 0.0;
            if (share != m_progress) {
                m_progress = share;
                emit progressChanged();
            }
        });
        connect(m_download.get(), &ModelDownload::finished, this, &NaturalVoice::downloaded);
    }
}

NaturalVoice::~NaturalVoice()
{
    stop();
    if (m_download)
        m_download->cancel();
    m_worker.waitForDone();
}

void NaturalVoice::setState(State state, const QString &text)
{
    if (m_state == state && m_text == text)
        return;
    m_state = state;
    m_text = text;
    emit stateChanged();
}

void NaturalVoice::prepare()
{
    if (m_state != State::Idle && m_state != State::Failed)
        return;
    const quint64 run = ++m_preparing;
    m_fromCache = m_download && !m_download->installed().isEmpty();
    m_progress = 0;
    emit progressChanged();
    setState(State::Downloading);
    if (!m_runtime || !m_download) {
        setState(State::Unsupported, QStringLiteral("The neural voice isn't part of this build of Mivel."));
        return;
    }
    // The runtime first: a computer it can't run on needn't fetch the model.
    std::shared_ptr<NeuralSpeech> runtime = m_runtime;
    QFuture<std::expected<void, QString>> loaded = QtConcurrent::run(&m_worker, [runtime] { return runtime->load(); });
    whenFinished(this, loaded, [this, run](const std::expected<void, QString> &result) {
        if (run != m_preparing)
            return;
        if (!result) {
            logLine(QStringLiteral("neural voice unsupported: ") + result.error());
            setState(State::Unsupported, result.error());
            return;
        }
        m_download->start();
    });
}

void NaturalVoice::downloaded(const std::expected<QString, QString> &folder)
{
    if (m_state != State::Downloading)
        return;
    if (!folder) {
        logLine(QStringLiteral("neural voice download failed: ") + folder.error());
        setState(State::Failed, folder.error());
        return;
    }
    const quint64 run = m_preparing;
    std::shared_ptr<NeuralSpeech> runtime = m_runtime;
    const NeuralSpeech::ModelFiles files = m_release.files(*folder);
    QFuture<std::expected<void, QString>> opened
        = QtConcurrent::run(&m_worker, [runtime, files] { return runtime->open(files); });
    whenFinished(this, opened, [this, run](const std::expected<void, QString> &result) {
        if (run != m_preparing)
            return;
        if (!result) {
            logLine(QStringLiteral("neural voice model refused: ") + result.error());
            setState(State::Failed, result.error());
            return;
        }
        m_progress = 1;
        emit progressChanged();
        setState(State::Ready);
    });
}

void NaturalVoice::stop()
{
    ++m_generation;
    m_sentences.reset();
    stopSound();
}

void NaturalVoice::shutDown()
{
    stop();
    ++m_preparing;
    if (m_download)
        m_download->cancel();
    if (m_state == State::Downloading)
        setState(State::Idle);
    m_worker.waitForDone();
}

void NaturalVoice::stopSound()
{
    if (m_sink) {
        QAudioSink *sink = m_sink;
        m_sink = nullptr;
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }
    if (m_buffer) {
        m_buffer->deleteLater();
        m_buffer = nullptr;
    }
}

void NaturalVoice::speak(QStringList sentences, const QString &language, Voice voice, std::function<void()> onEnd,
                         std::function<void(const QString &)> onFailure)
{
    stop();
    if (m_state != State::Ready) {
        if (onFailure)
            onFailure(QStringLiteral("the neural voice isn't ready"));
        return;
    }
    Sentences said;
    said.left = std::move(sentences);
    said.language = language;
    said.speaker = speakerOf(voice);
    said.onEnd = std::move(onEnd);
    said.onFailure = std::move(onFailure);
    m_sentences = std::move(said);
    pump();
}

void NaturalVoice::pump()
{
    if (!m_sentences || m_sentences->synthesizing)
        return;
    if (m_sentences->left.isEmpty() || int(m_sentences->ready.size()) >= kAhead) {
        if (!m_sentences->playing)
            playNext();
        return;
    }
    const QString sentence = m_sentences->left.takeFirst();
    const QString language = m_sentences->language;
    const int speaker = m_sentences->speaker;
    const quint64 generation = m_generation;
    m_sentences->synthesizing = true;
    std::shared_ptr<NeuralSpeech> runtime = m_runtime;
    QFuture<Synthesized> made = QtConcurrent::run(&m_worker, [runtime, sentence, language, speaker]() -> Synthesized {
        const QString spoken = spokenForm(sentence, language);
        if (spoken.trimmed().isEmpty())
            return NeuralSpeech::Sound{};
        return runtime->synthesize(spoken.toUtf8(), speaker, 1.0f);
    });
    whenFinished(this, made, [this, generation](const Synthesized &sound) {
        if (generation != m_generation || !m_sentences)
            return;
        m_sentences->synthesizing = false;
        if (!sound) {
            failSpeaking(sound.error());
            return;
        }
        if (!sound->samples.empty())
            m_sentences->ready.push_back(*sound);
        if (!m_sentences->playing)
            playNext();
        pump();
    });
}

void NaturalVoice::playNext()
{
    if (!m_sentences)
        return;
    if (m_sentences->ready.empty()) {
        if (m_sentences->left.isEmpty() && !m_sentences->synthesizing) {
            std::function<void()> onEnd = std::move(m_sentences->onEnd);
            m_sentences.reset();
            ++m_generation;
            if (onEnd)
                onEnd();
        }
        return;
    }
    NeuralSpeech::Sound sound = std::move(m_sentences->ready.front());
    m_sentences->ready.pop_front();
    m_sentences->playing = true;
    if (m_output == Output::Collect) {
        m_collected << sound;
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(this, [this, generation] {
            if (generation == m_generation)
                played();
        }, Qt::QueuedConnection);
        pump();
        return;
    }
    QAudioFormat format;
    format.setSampleRate(sound.sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        failSpeaking(QStringLiteral("there is no sound output to play the voice on"));
        return;
    }
    stopSound();
    m_buffer = new QBuffer(this);
    m_buffer->setData(pcm16(sound.samples));
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, format, this);
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (!m_sink)
            return;
        if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
            failSpeaking(QStringLiteral("the sound output stopped playing the voice"));
            return;
        }
        if (state == QAudio::IdleState && m_buffer && m_buffer->atEnd())
            played();
    });
    m_sink->start(m_buffer);
    if (m_sink->error() != QAudio::NoError) {
        failSpeaking(QStringLiteral("the sound output couldn't play the voice"));
        return;
    }
    pump();
}

void NaturalVoice::played()
{
    if (!m_sentences)
        return;
    m_sentences->playing = false;
    if (m_output == Output::Speakers)
        stopSound();
    playNext();
    pump();
}

void NaturalVoice::failSpeaking(const QString &message)
{
    std::function<void(const QString &)> onFailure = m_sentences ? std::move(m_sentences->onFailure) : nullptr;
    stop();
    logLine(QStringLiteral("neural voice failed: ") + message);
    if (onFailure)
        onFailure(message);
}

NaturalVoice::Voice NaturalVoice::currentVoice(const SettingsStore &settings)
{
    return settings.stringValue(QString::fromLatin1(kNaturalVoiceKey)) == QLatin1String("am_michael") ? Voice::Michael
                                                                                                   : Voice::Heart;
}

QString NaturalVoice::storedText(Voice voice)
{
    return voice == Voice::Michael ? QStringLiteral("am_michael") : QStringLiteral("af_heart");
}

int NaturalVoice::speakerOf(Voice voice)
{
    // The speakers of Kokoro v1.0 in its voices file: af_heart is the fourth, am_michael the 17th.
    return voice == Voice::Michael ? 16 : 3;
}

QStringList NaturalVoice::sentences(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        const QString sentence = text.mid(start, end - start).trimmed();
        if (!sentence.isEmpty())
            out << sentence;
        start = end;
    }
    return out;
}

} // namespace mivel
