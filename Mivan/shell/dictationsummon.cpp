#include "shell/dictationsummon.h"

#include "agent/chat/chat.h"
#include "voice/dictation.h"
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

void DictationSummon::log(const QString &line)
{
    voiceLog(line);
}

} // namespace mivel
