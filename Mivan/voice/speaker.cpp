#include "voice/speaker.h"

#include "app/futurewatch.h"
#include "app/log.h"
#include "platform/systemvoice.h"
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
    if (const std::optional<QString> missing = m_voice.unavailable()) {
        endInFailure(*missing);
        return;
    }
    ++m_generation;
    m_chunks = std::move(chunks);
    sayNext();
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
