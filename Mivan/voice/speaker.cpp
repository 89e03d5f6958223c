#include "voice/speaker.h"

#include "app/futurewatch.h"
#include "app/log.h"
#include "platform/systemvoice.h"
#include "voice/naturalvoice.h"
#include "voice/speakabletext.h"

#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

Speaker::Speaker(SystemVoice &voice, QString language, QObject *parent)
    : QObject(parent)
    , m_voice(voice)
    , m_language(std::move(language))
{
    connect(&m_voice, &SystemVoice::spoken, this, &Speaker::said);
    connect(&m_voice, &SystemVoice::failed, this, &Speaker::failed);
}

Speaker::~Speaker()
{
    m_voice.disconnect(this);
    ++m_generation;
    m_voice.stop();
    if (m_natural) {
        m_natural->disconnect(this);
        m_natural->stop();
    }
}

void Speaker::speak(const QString &text, bool talkOver, std::function<void()> completion)
{
    Q_UNUSED(talkOver)
    const QString cleaned = speakableText(text);
    QStringList chunks = speechChunks(cleaned);
    if (chunks.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    stop();
    setProblem({});
    m_then = std::move(completion);
    setSpeaking(true);
    ++m_generation;
    // The neural voice's model reads English only.
    if (m_natural && m_language == QLatin1String("en")) {
        if (m_natural->state() == NaturalVoice::State::Ready) {
            speakNatural(chunks);
            return;
        }
        m_natural->prepare();
        if (m_natural->state() == NaturalVoice::State::Ready) {
            speakNatural(chunks);
            return;
        }
        if (m_natural->loadingFromCache()) {
            m_waiting = m_generation;
            m_waitingChunks = std::move(chunks);
            m_waitLimit->start(kNaturalWaitMs);
            return;
        }
    }
    speakSystem(std::move(chunks));
}

void Speaker::speakSystem(QStringList chunks)
{
    if (const std::optional<QString> missing = m_voice.unavailable()) {
        endInFailure(*missing);
        return;
    }
    m_chunks = std::move(chunks);
    sayNext();
}

void Speaker::speakNatural(const QStringList &chunks)
{
    QStringList sentences;
    for (const QString &chunk : chunks)
        sentences << NaturalVoice::sentences(chunk);
    const quint64 generation = m_generation;
    const auto voice = static_cast<NaturalVoice::Voice>(m_chosen ? m_chosen() : 0);
    m_natural->speak(
        sentences, m_language, voice,
        [this, generation] {
            if (generation == m_generation && m_speaking)
                finished();
        },
        [this, generation](const QString &message) {
            if (generation == m_generation && m_speaking)
                endInFailure(QStringLiteral("The neural voice failed: ") + message);
        });
}

void Speaker::naturalChanged()
{
    if (!m_waiting || m_natural->loadingFromCache())
        return;
    if (*m_waiting != m_generation) {
        m_waiting.reset();
        return;
    }
    m_waiting.reset();
    m_waitLimit->stop();
    QStringList chunks = std::move(m_waitingChunks);
    m_waitingChunks.clear();
    if (m_natural->state() == NaturalVoice::State::Ready)
        speakNatural(chunks);
    else
        speakSystem(std::move(chunks));
}

void Speaker::useNaturalVoice(NaturalVoice *voice, std::function<int()> chosen)
{
    if (m_natural)
        m_natural->disconnect(this);
    m_natural = voice;
    m_chosen = std::move(chosen);
    if (!m_waitLimit) {
        m_waitLimit = new QTimer(this);
        m_waitLimit->setSingleShot(true);
        connect(m_waitLimit, &QTimer::timeout, this, [this] {
            if (!m_waiting || *m_waiting != m_generation)
                return;
            m_waiting.reset();
            logLine(QStringLiteral("neural voice still loading: the desktop's voice speaks"));
            speakSystem(std::exchange(m_waitingChunks, {}));
        });
    }
    if (m_natural)
        connect(m_natural, &NaturalVoice::stateChanged, this, &Speaker::naturalChanged);
}

void Speaker::sayNext()
{
    if (m_chunks.isEmpty()) {
        finished();
        return;
    }
    const QString chunk = m_chunks.takeFirst();
    const quint64 generation = m_generation;
    const QString language = m_language;
    m_pending = generation;
    // The spoken form can take a while for a long chunk (and loads a grammar the first time).
    QFuture<QString> prepared = QtConcurrent::run([chunk, language] { return spokenForm(chunk, language); });
    whenFinished(this, prepared, [this, generation, language](const QString &spoken) {
        if (generation != m_generation || m_pending != generation)
            return;
        m_pending.reset();
        m_saying = ++m_chunkId;
        m_voice.say(*m_saying, spoken, language);
    });
}

void Speaker::said(quint64 chunk)
{
    if (m_saying != chunk)
        return;
    m_saying.reset();
    sayNext();
}

void Speaker::failed(quint64 chunk, const QString &message)
{
    if (m_saying != chunk)
        return;
    m_saying.reset();
    endInFailure(message);
}

void Speaker::finished()
{
    ++m_generation;
    setSpeaking(false);
    setEndedOnItsOwn(true);
    emit speakerFinished();
    runCompletion();
}

void Speaker::endInFailure(const QString &message)
{
    logLine(QStringLiteral("speech failed: ") + message);
    ++m_generation;
    m_chunks.clear();
    m_pending.reset();
    m_saying.reset();
    m_voice.stop();
    m_waiting.reset();
    m_waitingChunks.clear();
    if (m_natural)
        m_natural->stop();
    setProblem(message);
    setSpeaking(false);
    setEndedOnItsOwn(false);
    runCompletion();
}

void Speaker::stop()
{
    m_pending.reset();
    ++m_generation;
    m_chunks.clear();
    m_saying.reset();
    m_voice.stop();
    m_waiting.reset();
    m_waitingChunks.clear();
    if (m_waitLimit)
        m_waitLimit->stop();
    if (m_natural)
        m_natural->stop();
    setSpeaking(false);
    setEndedOnItsOwn(false);
    runCompletion();
}

void Speaker::runCompletion()
{
    std::function<void()> then = std::move(m_then);
    m_then = nullptr;
    if (then)
        then();
}

void Speaker::setSpeaking(bool on)
{
    if (m_speaking == on)
        return;
    m_speaking = on;
    emit speakingChanged();
}

void Speaker::setEndedOnItsOwn(bool on)
{
    if (m_endedOnItsOwn == on)
        return;
    m_endedOnItsOwn = on;
    emit endedOnItsOwnChanged();
}

void Speaker::setProblem(const QString &text)
{
    if (m_problem == text)
        return;
    m_problem = text;
    emit problemChanged();
}

} // namespace mivel
