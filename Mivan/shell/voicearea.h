#pragma once

// Reading replies aloud as an area of the root: it makes the one system voice (espeak-ng) and the
// one `Speaker` over it, in the language of the user's locale. The root hands the speaker's
// speak, stop and speaking to the conversation area, so every answer's "Read it aloud" button
// (the panel, the chats window, the side chat) reads through it and Escape in the panel stops it.
// Speech stops when the app quits.

#include "app/area.h"

#include <memory>

namespace mivel {

class Speaker;
class SystemVoice;

class VoiceArea final : public Area
{
public:
    VoiceArea();
    ~VoiceArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("voice"); }
    void shutDown() override;

    [[nodiscard]] Speaker &speaker() const { return *m_speaker; }

private:
    std::unique_ptr<SystemVoice> m_voice;
    std::unique_ptr<Speaker> m_speaker;
};

} // namespace mivel
