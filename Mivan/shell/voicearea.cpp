#include "shell/voicearea.h"

#include "platform/espeakvoice.h"
#include "voice/speakabletext.h"
#include "voice/speaker.h"

#include <QLocale>

namespace mivel {

VoiceArea::VoiceArea()
    : m_voice(std::make_unique<EspeakVoice>())
    , m_speaker(std::make_unique<Speaker>(*m_voice, speechLanguage(QLocale::system().name())))
{
}

VoiceArea::~VoiceArea() = default;

void VoiceArea::shutDown()
{
    m_speaker->stop();
}

} // namespace mivel
