#include "shell/dictationsummon.h"

#include "agent/chat/chat.h"
#include "voice/dictation.h"
#include "voice/snaplistener.h"
#include "voice/speaker.h"
#include "voice/voicelog.h"

namespace mivel {

bool DictationSummon::listening() const
{
    return m_dictation.listening();
}

QString DictationSummon::heardWords() const
{
    return m_dictation.words();
}

void DictationSummon::setOnFirstWords(std::function<void()> hook)
{
    m_dictation.setOnFirstWords(std::move(hook));
}

void DictationSummon::setOnNothingSaid(std::function<void()> hook)
{
    m_dictation.setOnNothingSaid(std::move(hook));
}

QCoro::Task<void> DictationSummon::startDictation(DictationStart how)
{
    Chat *chat = m_chat ? m_chat() : nullptr;
    if (!chat)
        co_return;
    co_await m_dictation.start(chat, Dictation::Start{.held = how == DictationStart::Held,
                                                      .woke = how == DictationStart::Woke});
}

void DictationSummon::finishDictation()
{
    m_dictation.release();
}

void DictationSummon::stopDictation()
{
    m_dictation.stop();
}

void DictationSummon::speak(const QString &text, std::function<void()> done)
{
    if (!m_speaker) {
        m_rest.speak(text, std::move(done));
        return;
    }
    m_speaker->speak(text, false, std::move(done));
}

void DictationSummon::setSnapQuietUntil(const QDateTime &until)
{
    if (m_snap)
        m_snap->setQuietUntil(until);
}

void DictationSummon::pauseSnapListener()
{
    if (m_snap)
        m_snap->pause();
}

bool DictationSummon::snapListenerPaused() const
{
    return m_snap && m_snap->paused();
}

void DictationSummon::resumeSnapListener()
{
    if (m_snap)
        m_snap->resume();
}

void DictationSummon::log(const QString &line)
{
    voiceLog(line);
}

} // namespace mivel
